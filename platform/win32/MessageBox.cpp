#include "platform/win32/MessageBox.h"

#include "platform/win32/MessageBoxScriptState.h"
#include "platform/win32/TextConversion.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool HasEnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

std::atomic<unsigned> gBoxesShownOnDisplay{0};

// Set by every test program (and inherited by the programs a test starts): a box is answered with its
// default button and logged, never put on screen, so an unattended run cannot wait for a click.
bool AnswersWithoutShowing()
{
    const char* value = std::getenv(kMessageBoxesVariable);
    return value && std::strcmp(value, "default") == 0;
}

bool DisplayPresent()
{
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"))
        if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
            return false;
    return HasEnvironmentValue("DISPLAY") || HasEnvironmentValue("WAYLAND_DISPLAY");
}

Uint32 SdlIconFlags(UINT type)
{
    switch (type & MB_ICONMASK)
    {
    case MB_ICONHAND:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
        return SDL_MESSAGEBOX_WARNING;
    case MB_ICONASTERISK:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return 0;
    }
}

// The buttons of the box's type, left to right; the escape key answers as UnseenAnswerOf.
std::vector<SDL_MessageBoxButtonData> SdlButtons(UINT type)
{
    const Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const Uint32 escape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {{enter, IDOK, "OK"}, {escape, IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{enter, IDYES, "Yes"}, {escape, IDNO, "No"}};
    case MB_YESNOCANCEL:
        return {{enter, IDYES, "Yes"}, {0, IDNO, "No"}, {escape, IDCANCEL, "Cancel"}};
    default:
        return {{enter | escape, IDOK, "OK"}};
    }
}

// The answer, or 0 when SDL could not show the box.
int ShowWithSdl(const std::string& text, const std::string& caption, UINT type)
{
    const std::vector<SDL_MessageBoxButtonData> buttons = SdlButtons(type);
    SDL_MessageBoxData data{};
    data.flags = SdlIconFlags(type);
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    gBoxesShownOnDisplay.fetch_add(1, std::memory_order_relaxed);
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return 0;
    // Closing the window counts as the escape button.
    if (pressed < 0)
        return UnseenAnswerOf(type);
    return pressed;
}

// Without a display the box goes where a person will look for it afterwards.
int ShowWithoutDisplay(const std::string& text, const std::string& caption, UINT type)
{
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (std::FILE* log = std::fopen("debug.txt", "a"))
    {
        std::fprintf(log, "[%s] %s\n", caption.c_str(), text.c_str());
        std::fclose(log);
    }
    return UnseenAnswerOf(type);
}
} // namespace

int MessageBoxW(HWND /*owner*/, LPCWSTR text, LPCWSTR caption, UINT type)
{
    if (std::optional<int> scripted = AnswerFromScript(text, caption, type))
        return *scripted;
    const std::string utf8Text = WideToUtf8(text ? text : L"");
    const std::string utf8Caption = WideToUtf8(caption ? caption : L"Error");
    if (!AnswersWithoutShowing() && DisplayPresent())
        if (int answer = ShowWithSdl(utf8Text, utf8Caption, type))
            return answer;
    return ShowWithoutDisplay(utf8Text, utf8Caption, type);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const std::wstring wideText = Utf8ToWide(text ? text : "");
    const std::wstring wideCaption = Utf8ToWide(caption ? caption : "Error");
    return MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), type);
}

int UnseenAnswerOf(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_YESNO:
        return IDNO;
    case MB_YESNOCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

unsigned MessageBoxesShownOnDisplay()
{
    return gBoxesShownOnDisplay.load(std::memory_order_relaxed);
}
