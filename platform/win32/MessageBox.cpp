#include "platform/win32/MessageBox.h"

#include "platform/win32/MessageBoxScriptState.h"
#include "platform/win32/TextConversion.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The answer, or 0 when SDL could not show the box.
int ShowWithSdl(const std::string& text, const std::string& caption, UINT type)
{
    const bool withCancel = (type & 0xF) == MB_OKCANCEL;
    const Uint32 okFlags = withCancel ? Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT}
                                      : Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT} |
                                            Uint32{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT};
    const SDL_MessageBoxButtonData buttons[] = {
        {okFlags, IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
    };
    SDL_MessageBoxData data{};
    data.flags = SdlIconFlags(type);
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = withCancel ? 2 : 1;
    data.buttons = buttons;
    int pressed = -1;
    gBoxesShownOnDisplay.fetch_add(1, std::memory_order_relaxed);
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return 0;
    // Closing the window counts as the escape button.
    if (pressed < 0)
        return withCancel ? IDCANCEL : IDOK;
    return pressed;
}

// Without a display the box goes where a person will look for it afterwards.
int ShowWithoutDisplay(const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (std::FILE* log = std::fopen("debug.txt", "a"))
    {
        std::fprintf(log, "[%s] %s\n", caption.c_str(), text.c_str());
        std::fclose(log);
    }
    return IDOK;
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
    return ShowWithoutDisplay(utf8Text, utf8Caption);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const std::wstring wideText = Utf8ToWide(text ? text : "");
    const std::wstring wideCaption = Utf8ToWide(caption ? caption : "Error");
    return MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), type);
}

unsigned MessageBoxesShownOnDisplay()
{
    return gBoxesShownOnDisplay.load(std::memory_order_relaxed);
}
