#pragma once

// The queue of message boxes the player must see outside the game's own menus. Callers queue a message
// under an identifier and may wait for it; the manager shows one message at a time through its
// platform layer, in queue order, polls it, records its outcome and removes finished messages when
// their flags ask for it. Any thread may queue, wait or pump Update; the queue has its own lock, which
// is never held while a platform box is open.
//
// Identifiers are compared by address, never by content: each caller passes its own constant text
// (kMsgBoxIdFatal and friends below, or a literal of its own).

#include <mutex>
#include <string>
#include <vector>

inline constexpr char kMsgBoxIdFatal[] = "FATAL";
inline constexpr char kMsgBoxIdError[] = "ERRORMB";
inline constexpr char kMsgBoxIdInfo[] = "INFOMB";
inline constexpr char kMsgBoxIdAssert[] = "ASSERT";

// Shown when a message has no caption of its own.
inline constexpr wchar_t kGameTitle[] = L"Rozar Ezadeviz";

class CMessageBoxMgr
{
public:
    // Message flags.
    static constexpr unsigned kFlagRemoveWhenFinished = 0x02;
    static constexpr unsigned kFlagErrorIcon = 0x04;
    static constexpr unsigned kFlagInfoIcon = 0x08;
    static constexpr unsigned kFlagWarningIcon = 0x10;
    static constexpr unsigned kFlagFatal = 0x20; // with kFlagErrorIcon: quit after the box
    static constexpr unsigned kFlagWait = 0x40;

    // Message states. A finished message carries (answer index + 1) << kStateAnswerShift.
    static constexpr int kStateQueued = 0;
    static constexpr int kStateOnScreen = 0x01;
    static constexpr int kStateFinished = 0x02;
    static constexpr int kStateFailed = 0x04;
    static constexpr int kStateAnswerShift = 3;
    static constexpr int kNoSuchMessage = -1;

    // PlatformPoll results besides 0 (closed with an answer).
    static constexpr int kPollStillOpen = 996;
    static constexpr int kPollFailed = 1627;

    struct TMessage
    {
        const char* id = nullptr;
        int state = kStateQueued;
        unsigned flags = 0;
        std::wstring text;
        bool hasCaption = false; // without one, the game's title is shown
        std::wstring caption;
        std::vector<std::wstring> buttonLabels; // empty: the single default button "OK"
    };

    CMessageBoxMgr() = default;
    virtual ~CMessageBoxMgr();
    CMessageBoxMgr(const CMessageBoxMgr&) = delete;
    CMessageBoxMgr& operator=(const CMessageBoxMgr&) = delete;

    // Queues a message; 1 when queued, 0 when a message with the same id is still pending. Text,
    // caption and labels are copied. With kFlagWait it returns once the message is finished or failed.
    // A fatal message (kFlagErrorIcon | kFlagFatal) always waits and then quits to the dashboard; when
    // another fatal message of the same id is pending, it waits for that one and quits.
    virtual int ShowMessage(unsigned flags, const char* id, const wchar_t* text, const wchar_t* caption,
                            int buttonCount, const wchar_t* const* buttonLabels);
    // The state of the message with that id, or kNoSuchMessage. With `remove` set, a finished or failed
    // message is removed (the state before removal is returned).
    virtual int GetMessageState(const char* id, int remove);
    // Polls the message on screen and brings the next queued one on screen.
    virtual void Update();
    // Removes a finished or failed message: 1, or 0 when there is none or it is still pending.
    virtual int RemoveMessage(const char* id);

    // Number of messages in the queue, in any state.
    int GetQueueLength();

protected:
    // Puts the message on screen; called without the queue lock, with the caption and labels already
    // resolved (title, default button). 0 on success; anything else fails the message.
    virtual int PlatformShow(const TMessage& message);
    // Polls the message on screen: kPollStillOpen while open; 0 when closed, with the chosen button's
    // index in *answer; any other value when the box failed or was cancelled.
    virtual int PlatformPoll(int* answer);

private:
    std::vector<TMessage>::iterator FindLocked(const char* id);
    void RemoveAtLocked(std::vector<TMessage>::iterator where);
    void PollOnScreenLocked();
    void FinishOnScreenLocked(int pollResult, int answer);
    int WaitUntilDone(const char* id, bool remove);

    std::mutex m_Lock;
    const char* m_pOnScreenId = nullptr;
    bool m_bPlatformBusy = false; // a PlatformShow call is in progress on some thread
    std::vector<TMessage> m_Queue;
};

// Shows messages with the platform's modal message box (MessageBoxW): the box blocks in PlatformShow
// and PlatformPoll reports its outcome. Only the OK button is offered.
class CWin32MsgBoxMgr : public CMessageBoxMgr
{
public:
    CWin32MsgBoxMgr() = default;
    ~CWin32MsgBoxMgr() override;

protected:
    int PlatformShow(const TMessage& message) override;
    int PlatformPoll(int* answer) override;

private:
    int m_nLastResult = 0;
};

// The process's one manager, built on first use and kept to the very end of the process.
CMessageBoxMgr* GetMessageBoxMgr();
