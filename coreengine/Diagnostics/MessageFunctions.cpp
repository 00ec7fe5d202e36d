#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Diagnostics/MessageBoxManager.h"
#include "platform/win32/DebugOutput.h"
#include "platform/win32/TextConversion.h"

#include <cstdio>
#include <string>

namespace
{
constexpr std::size_t kMaxMessageChars = 4096;

// The text as wide characters, cut to what a message box takes.
std::wstring MessageText(const char* text)
{
    std::wstring wide = Utf8ToWide(text ? text : "");
    if (wide.size() > kMaxMessageChars - 1)
        wide.resize(kMaxMessageChars - 1);
    return wide;
}

void ShowAndWait(unsigned flags, const char* id, const char* text)
{
    const std::wstring wide = MessageText(text);
    GetMessageBoxMgr()->ShowMessage(flags, id, wide.c_str(), kGameTitle, 0, nullptr);
}
} // namespace

void ShowFatalMessage(const char* text)
{
    constexpr unsigned kFlags = CMessageBoxMgr::kFlagRemoveWhenFinished | CMessageBoxMgr::kFlagErrorIcon |
                                CMessageBoxMgr::kFlagFatal | CMessageBoxMgr::kFlagWait;
    ShowAndWait(kFlags, kMsgBoxIdFatal, text);
    // The manager quits after a fatal box; this only makes the promise visible to the compiler.
    QuitToDashboard();
}

void ShowErrorMessage(const char* text)
{
    constexpr unsigned kFlags =
        CMessageBoxMgr::kFlagRemoveWhenFinished | CMessageBoxMgr::kFlagErrorIcon | CMessageBoxMgr::kFlagWait;
    ShowAndWait(kFlags, kMsgBoxIdError, text);
}

void ShowInfoMessage(const char* text)
{
    constexpr unsigned kFlags =
        CMessageBoxMgr::kFlagRemoveWhenFinished | CMessageBoxMgr::kFlagInfoIcon | CMessageBoxMgr::kFlagWait;
    ShowAndWait(kFlags, kMsgBoxIdInfo, text);
}

void HandleAssert(const char* expression, const char* file, int line)
{
    char report[4096] = {};
    std::snprintf(report, sizeof(report), "%s(%d): ASSERT: %s\n", file ? file : "", line,
                  expression ? expression : "");
    OutputDebugStringA(report);
    WriteDebugText(report);
    if (IsDebuggerPresent())
    {
        DebugBreak();
        return;
    }
    static constexpr const wchar_t* kButtons[] = {L"OK", L"DEBUG"};
    const std::wstring wide = MessageText(report);
    GetMessageBoxMgr()->ShowMessage(CMessageBoxMgr::kFlagErrorIcon, kMsgBoxIdAssert, wide.c_str(),
                                    L"ASSERT ERROR", 2, kButtons);
}
