#include "coreengine/Diagnostics/MessageBoxManager.h"

#include "platform/win32/MessageBox.h"

namespace
{
UINT StyleFor(unsigned flags)
{
    UINT style = MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;
    if (flags & CMessageBoxMgr::kFlagErrorIcon)
        style |= MB_ICONSTOP;
    else if (flags & CMessageBoxMgr::kFlagInfoIcon)
        style |= MB_ICONINFORMATION;
    else if (flags & CMessageBoxMgr::kFlagWarningIcon)
        style |= MB_ICONWARNING;
    return style;
}
} // namespace

CWin32MsgBoxMgr::~CWin32MsgBoxMgr() = default;

int CWin32MsgBoxMgr::PlatformShow(const TMessage& message)
{
    // Blocks until the player closes the box; PlatformPoll reports the outcome.
    m_nLastResult =
        MessageBoxW(nullptr, message.text.c_str(), message.caption.c_str(), StyleFor(message.flags));
    return 0;
}

int CWin32MsgBoxMgr::PlatformPoll(int* answer)
{
    *answer = 0;
    if (m_nLastResult == IDCANCEL)
    {
        *answer = 1;
        return kPollFailed;
    }
    // A box the platform could not show is a failure, not an answer.
    if (m_nLastResult == 0)
        return kPollFailed;
    return 0;
}

CMessageBoxMgr* GetMessageBoxMgr()
{
    // Never destroyed: a fatal error may still be reported while static destructors run.
    static CWin32MsgBoxMgr* manager = new CWin32MsgBoxMgr;
    return manager;
}
