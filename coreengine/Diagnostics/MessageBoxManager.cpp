#include "coreengine/Diagnostics/MessageBoxManager.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "platform/win32/Timing.h"

#include <algorithm>

namespace
{
constexpr int kDoneBits = CMessageBoxMgr::kStateFinished | CMessageBoxMgr::kStateFailed;

bool IsDone(int state)
{
    return (state & kDoneBits) != 0;
}

std::vector<std::wstring> CopyLabels(int buttonCount, const wchar_t* const* buttonLabels)
{
    std::vector<std::wstring> labels;
    if (buttonCount <= 0 || !buttonLabels)
        return labels;
    for (int i = 0; i < buttonCount; ++i)
        labels.emplace_back(buttonLabels[i] ? buttonLabels[i] : L"");
    return labels;
}

// What the platform shows: the game's title when there is no caption, "OK" when there are no buttons.
CMessageBoxMgr::TMessage ResolvedForShowing(const CMessageBoxMgr::TMessage& queued)
{
    CMessageBoxMgr::TMessage shown = queued;
    if (!shown.hasCaption)
    {
        shown.caption = kGameTitle;
        shown.hasCaption = true;
    }
    if (shown.buttonLabels.empty())
        shown.buttonLabels.emplace_back(L"OK");
    return shown;
}
} // namespace

CMessageBoxMgr::~CMessageBoxMgr() = default;

int CMessageBoxMgr::ShowMessage(unsigned flags, const char* id, const wchar_t* text, const wchar_t* caption,
                                int buttonCount, const wchar_t* const* buttonLabels)
{
    const bool fatal = (flags & (kFlagErrorIcon | kFlagFatal)) == (kFlagErrorIcon | kFlagFatal);
    if (fatal)
        flags |= kFlagWait;
    bool queued = false;
    if (id)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto existing = FindLocked(id);
        if (existing == m_Queue.end() || IsDone(existing->state))
        {
            if (existing != m_Queue.end())
                RemoveAtLocked(existing);
            TMessage message;
            message.id = id;
            message.flags = flags;
            message.text = text ? text : L"";
            message.hasCaption = caption != nullptr;
            message.caption = caption ? caption : L"";
            message.buttonLabels = CopyLabels(buttonCount, buttonLabels);
            m_Queue.push_back(std::move(message));
            queued = true;
        }
    }
    if (queued && (flags & kFlagWait))
        WaitUntilDone(id, (flags & kFlagRemoveWhenFinished) != 0);
    if (fatal)
    {
        // A fatal error never lets the caller go on, even when the same box is already pending
        // (another thread's fatal error): let the player read that one, then end the process.
        if (!queued && id)
            WaitUntilDone(id, false);
        QuitToDashboard();
    }
    return queued ? 1 : 0;
}

int CMessageBoxMgr::WaitUntilDone(const char* id, bool remove)
{
    for (;;)
    {
        Update();
        const int state = GetMessageState(id, remove ? 1 : 0);
        // A finished message carries its answer bits, so "done" is any finished or failed state.
        if (state == kNoSuchMessage || IsDone(state))
            return state;
        Sleep(1);
    }
}

int CMessageBoxMgr::GetMessageState(const char* id, int remove)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto found = FindLocked(id);
    if (found == m_Queue.end())
        return kNoSuchMessage;
    const int state = found->state;
    if (remove && IsDone(state))
        RemoveAtLocked(found);
    return state;
}

void CMessageBoxMgr::Update()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // Another thread has a platform box open; it finishes the work when the box closes.
    if (m_bPlatformBusy)
        return;
    if (m_pOnScreenId)
    {
        PollOnScreenLocked();
        if (m_pOnScreenId)
            return;
    }
    auto next = std::find_if(m_Queue.begin(), m_Queue.end(),
                             [](const TMessage& message) { return message.state == kStateQueued; });
    if (next == m_Queue.end())
        return;
    next->state = kStateOnScreen;
    m_pOnScreenId = next->id;
    const TMessage shown = ResolvedForShowing(*next);
    m_bPlatformBusy = true;
    lock.unlock();
    const int result = PlatformShow(shown);
    lock.lock();
    m_bPlatformBusy = false;
    if (result != 0)
        FinishOnScreenLocked(kPollFailed, 0);
}

int CMessageBoxMgr::RemoveMessage(const char* id)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto found = FindLocked(id);
    if (found == m_Queue.end() || !IsDone(found->state))
        return 0;
    RemoveAtLocked(found);
    return 1;
}

int CMessageBoxMgr::GetQueueLength()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int>(m_Queue.size());
}

int CMessageBoxMgr::PlatformShow(const TMessage& /*message*/)
{
    return 0;
}

int CMessageBoxMgr::PlatformPoll(int* /*answer*/)
{
    return 0;
}

std::vector<CMessageBoxMgr::TMessage>::iterator CMessageBoxMgr::FindLocked(const char* id)
{
    return std::find_if(m_Queue.begin(), m_Queue.end(),
                        [id](const TMessage& message) { return message.id == id; });
}

void CMessageBoxMgr::RemoveAtLocked(std::vector<TMessage>::iterator where)
{
    m_Queue.erase(where);
    if (m_Queue.empty())
        std::vector<TMessage>().swap(m_Queue);
}

void CMessageBoxMgr::PollOnScreenLocked()
{
    int answer = 0;
    const int result = PlatformPoll(&answer);
    if (result == kPollStillOpen)
        return;
    FinishOnScreenLocked(result, answer);
}

void CMessageBoxMgr::FinishOnScreenLocked(int pollResult, int answer)
{
    auto onScreen = FindLocked(m_pOnScreenId);
    m_pOnScreenId = nullptr;
    if (onScreen == m_Queue.end())
        return;
    onScreen->state &= ~kStateOnScreen;
    if (pollResult == 0)
        onScreen->state |= kStateFinished | ((answer + 1) << kStateAnswerShift);
    else
        onScreen->state |= kStateFailed;
    if (onScreen->flags & kFlagRemoveWhenFinished)
        RemoveAtLocked(onScreen);
}
