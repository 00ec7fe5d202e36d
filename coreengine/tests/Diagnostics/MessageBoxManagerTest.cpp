/*
 * Drives the message-box queue with a scripted platform layer, so boxes open and close without a
 * window. A message is queued by ShowMessage, brought on screen by one Update and finished by a
 * later one; GetMessageState reports each stage by id. Messages that wait run this cycle inside
 * ShowMessage itself, and fatal ones then quit, which the hook turns into an exception the tests
 * can catch.
 */
#include "coreengine/Diagnostics/MessageBoxManager.h"

#include "DiagnosticsTestSupport.h"
#include "ScriptedMsgBoxMgr.h"

#include <string>

namespace
{

using diagnostics_test::QuitRequested;
using diagnostics_test::ScopedQuitHook;
using diagnostics_test::ScriptedMsgBoxMgr;
using Mgr = CMessageBoxMgr;

constexpr char kFirst[] = "FIRST";
constexpr char kSecond[] = "SECOND";

class MessageBoxManagerTest : public ::testing::Test
{
protected:
    // Passes no button labels, so the box gets its default button. Returns 1 when the message was
    // accepted and 0 when it was refused.
    int Queue(const char* id, unsigned flags = Mgr::kFlagErrorIcon, const wchar_t* text = L"text")
    {
        return m_Mgr.ShowMessage(flags, id, text, L"Caption", 0, nullptr);
    }
    ScriptedMsgBoxMgr m_Mgr;
};

TEST_F(MessageBoxManagerTest, ShowsOneMessageAtATimeInQueueOrder)
{
    // One poll answers "still open", so the box needs three updates: show, poll while open, poll
    // and close.
    m_Mgr.SetOpenPolls(1);
    ASSERT_EQ(1, Queue(kFirst));
    ASSERT_EQ(1, Queue(kSecond));
    m_Mgr.Update();
    EXPECT_EQ(Mgr::kStateOnScreen, m_Mgr.GetMessageState(kFirst, 0));
    EXPECT_EQ(Mgr::kStateQueued, m_Mgr.GetMessageState(kSecond, 0));
    m_Mgr.Update(); // still open
    EXPECT_EQ(1u, m_Mgr.ShownBoxes().size());
    m_Mgr.Update(); // closes the first and brings up the second
    // The state holds the answer plus one above the shift: button 0 gives 2 + (1 << 3) = 10, the
    // number other tests compare with.
    EXPECT_EQ(Mgr::kStateFinished | (1 << Mgr::kStateAnswerShift), m_Mgr.GetMessageState(kFirst, 0));
    EXPECT_EQ(Mgr::kStateOnScreen, m_Mgr.GetMessageState(kSecond, 0));
    const auto shown = m_Mgr.ShownBoxes();
    ASSERT_EQ(2u, shown.size());
    // Both sides are char pointers, so this compares addresses, just as the manager does with ids.
    EXPECT_EQ(kFirst, shown[0].id);
    EXPECT_EQ(kSecond, shown[1].id);
}

TEST_F(MessageBoxManagerTest, PendingIdIsRefusedAndAFinishedOneIsReplaced)
{
    ASSERT_EQ(1, Queue(kFirst, Mgr::kFlagErrorIcon, L"one"));
    EXPECT_EQ(0, Queue(kFirst, Mgr::kFlagErrorIcon, L"two")) << "queued, not finished";
    m_Mgr.Update();
    EXPECT_EQ(0, Queue(kFirst, Mgr::kFlagErrorIcon, L"two")) << "on screen, not finished";
    // With no open polls scripted, the first poll after showing already closes the box.
    m_Mgr.Update();
    EXPECT_EQ(10, m_Mgr.GetMessageState(kFirst, 0)) << "finished with the first button";
    EXPECT_EQ(1, Queue(kFirst, Mgr::kFlagErrorIcon, L"three"));
    // The finished entry was replaced, not kept beside the new one.
    EXPECT_EQ(1, m_Mgr.GetQueueLength());
    EXPECT_EQ(Mgr::kStateQueued, m_Mgr.GetMessageState(kFirst, 0));
    m_Mgr.Update();
    EXPECT_EQ(L"three", m_Mgr.ShownBoxes().back().text);
}

TEST_F(MessageBoxManagerTest, IdsAreComparedByAddressNotByText)
{
    // Two named arrays have different addresses, while two equal string literals might be merged
    // into one.
    static constexpr char kOneSame[] = "SAME";
    static constexpr char kOtherSame[] = "SAME";
    ASSERT_NE(static_cast<const void*>(kOneSame), static_cast<const void*>(kOtherSame));
    EXPECT_EQ(1, Queue(kOneSame));
    EXPECT_EQ(1, Queue(kOtherSame));
    EXPECT_EQ(2, m_Mgr.GetQueueLength());
}

TEST_F(MessageBoxManagerTest, NullCaptionShowsTheTitleAndNoButtonsShowsOk)
{
    // A null caption falls back to the game's name, whereas the empty one below is kept. Null text
    // becomes empty text.
    ASSERT_EQ(1, m_Mgr.ShowMessage(Mgr::kFlagInfoIcon, kFirst, L"hello", nullptr, 0, nullptr));
    static constexpr const wchar_t* kLabels[] = {L"OK", L"DEBUG"};
    ASSERT_EQ(1, m_Mgr.ShowMessage(Mgr::kFlagInfoIcon, kSecond, nullptr, L"", 2, kLabels));
    // The first update shows the first box; the second closes it and shows the next.
    m_Mgr.Update();
    m_Mgr.Update();
    const auto shown = m_Mgr.ShownBoxes();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(L"Rozar Ezadeviz", shown[0].caption);
    EXPECT_EQ(std::vector<std::wstring>{L"OK"}, shown[0].labels);
    EXPECT_EQ(L"", shown[1].caption) << "an empty caption is a caption";
    EXPECT_EQ(L"", shown[1].text);
    EXPECT_EQ((std::vector<std::wstring>{L"OK", L"DEBUG"}), shown[1].labels);
}

TEST_F(MessageBoxManagerTest, TextIsCopiedSoTheCallerMayReuseItsBuffer)
{
    wchar_t buffer[] = L"original";
    ASSERT_EQ(1, Queue(kFirst, Mgr::kFlagErrorIcon, buffer));
    // Changed while the message is still queued, so a manager that kept the pointer would show
    // "Xriginal".
    buffer[0] = L'X';
    m_Mgr.Update();
    EXPECT_EQ(L"original", m_Mgr.ShownBoxes().at(0).text);
}

TEST_F(MessageBoxManagerTest, OutcomeIsRecordedInTheState)
{
    // Finished is 2 and the answer sits three bits up, plus one: button 2 gives 2 + (3 << 3) = 2 +
    // 24 = 26. A failed poll or a failed show gives the plain failed state, without any answer in
    // it.
    const struct
    {
        const char* name;
        ScriptedMsgBoxMgr::Outcome outcome;
        bool showFails;
        int expectedState;
    } cases[] = {
        {"first button", {0, 0}, false, 2 + 8},
        {"third button", {0, 2}, false, 2 + 24},
        {"cancelled", {Mgr::kPollFailed, 1}, false, Mgr::kStateFailed},
        {"platform could not show it", {0, 0}, true, Mgr::kStateFailed},
    };
    for (const auto& c : cases)
    {
        // A new manager for each row, so that no finished message or unused outcome carries over.
        ScriptedMsgBoxMgr mgr;
        mgr.QueueOutcome(c.outcome);
        if (c.showFails)
            mgr.FailNextShow();
        ASSERT_EQ(1, mgr.ShowMessage(Mgr::kFlagErrorIcon, kFirst, L"t", nullptr, 0, nullptr));
        // One update to show the box and one to poll it. If showing fails, the extra update must
        // leave the state as it is.
        mgr.Update();
        mgr.Update();
        EXPECT_EQ(c.expectedState, mgr.GetMessageState(kFirst, 0)) << c.name;
    }
}

TEST_F(MessageBoxManagerTest, RemovalOnlyOfFinishedMessages)
{
    ASSERT_EQ(1, Queue(kFirst));
    ASSERT_EQ(1, Queue(kSecond, Mgr::kFlagErrorIcon | Mgr::kFlagRemoveWhenFinished));
    EXPECT_EQ(0, m_Mgr.RemoveMessage(kFirst)) << "queued";
    // The second argument asks for removal after reading, and has no effect on a message that is
    // not finished.
    EXPECT_EQ(Mgr::kStateQueued, m_Mgr.GetMessageState(kFirst, 1)) << "remove asks only for finished ones";
    m_Mgr.Update();
    EXPECT_EQ(0, m_Mgr.RemoveMessage(kFirst)) << "on screen";
    // Closes the first box and shows the second; the update after it finishes the second, which
    // its flag then removes.
    m_Mgr.Update();
    m_Mgr.Update();
    EXPECT_EQ(Mgr::kNoSuchMessage, m_Mgr.GetMessageState(kSecond, 0)) << "removed when finished, as flagged";
    EXPECT_EQ(10, m_Mgr.GetMessageState(kFirst, 0));
    // Reads the state and removes the message in one call, so the next query no longer finds it.
    EXPECT_EQ(10, m_Mgr.GetMessageState(kFirst, 1)) << "the state before removal";
    EXPECT_EQ(Mgr::kNoSuchMessage, m_Mgr.GetMessageState(kFirst, 0));
    EXPECT_EQ(0, m_Mgr.RemoveMessage(kFirst));
    EXPECT_EQ(0, m_Mgr.GetQueueLength());
    // The id is the key for every later query, so a message without one is refused.
    EXPECT_EQ(0, m_Mgr.ShowMessage(0, nullptr, L"no id", nullptr, 0, nullptr));
}

TEST_F(MessageBoxManagerTest, WaitingMessageReturnsAfterCloseWithTheQueueEmptyAndTheIdFreeAgain)
{
    m_Mgr.SetOpenPolls(3);
    ASSERT_EQ(1, Queue(kFirst)); // earlier message: shown first, kept when finished
    constexpr unsigned kErrorBox = 0x46;
    // Nobody else calls Update here, so the waiting call must pump the queue itself. It first
    // works through the earlier box, then its own, and its message is gone on return.
    EXPECT_EQ(1, Queue(kSecond, kErrorBox));
    EXPECT_EQ(Mgr::kNoSuchMessage, m_Mgr.GetMessageState(kSecond, 0));
    EXPECT_EQ(10, m_Mgr.GetMessageState(kFirst, 0));
    EXPECT_EQ(1, m_Mgr.RemoveMessage(kFirst));
    EXPECT_EQ(0, m_Mgr.GetQueueLength());
    EXPECT_EQ(1, Queue(kSecond, kErrorBox)) << "the same id can be shown again";
    // The first message once and the second one twice.
    EXPECT_EQ(3u, m_Mgr.ShownBoxes().size());
}

TEST_F(MessageBoxManagerTest, WaitingWithoutTheRemoveFlagStillReturns)
{
    // Waiting for "exactly finished without an answer" would never end: a finished message always
    // carries its answer, and this one is never removed.
    ASSERT_EQ(1, Queue(kFirst, Mgr::kFlagErrorIcon | Mgr::kFlagWait));
    EXPECT_EQ(10, m_Mgr.GetMessageState(kFirst, 0));
    // A failed box has to end the wait as well, not just an answered one.
    m_Mgr.QueueOutcome({Mgr::kPollFailed, 1});
    ASSERT_EQ(1, Queue(kSecond, Mgr::kFlagErrorIcon | Mgr::kFlagWait));
    EXPECT_EQ(Mgr::kStateFailed, m_Mgr.GetMessageState(kSecond, 0));
}

// Builds on the log fixture because the quit writes a line to "debug.txt", which must land in the
// temporary folder.
class FatalMessageTest : public diagnostics_test::LogInTempDir
{
protected:
    // Shows and expects the quit; returns the exit code.
    unsigned ShowExpectingQuit(unsigned flags, const char* id)
    {
        // Lives only for this call, so the real exit is back in place once the exception has been
        // caught.
        ScopedQuitHook hook;
        try
        {
            m_Mgr.ShowMessage(flags, id, L"Corrupt data file, please reinstall the game", nullptr, 0,
                              nullptr);
        }
        catch (const QuitRequested& quit)
        {
            return quit.exitCode;
        }
        ADD_FAILURE() << "a fatal message returned";
        return 0;
    }
    ScriptedMsgBoxMgr m_Mgr;
};

TEST_F(FatalMessageTest, FatalWithoutTheWaitFlagStillWaitsThenQuits)
{
    m_Mgr.SetOpenPolls(2);
    EXPECT_EQ(1u, ShowExpectingQuit(Mgr::kFlagErrorIcon | Mgr::kFlagFatal, kMsgBoxIdFatal));
    ASSERT_EQ(1u, m_Mgr.ShownBoxes().size());
    // The caller did not pass the wait flag; the manager added it because the message is fatal.
    EXPECT_NE(0u, m_Mgr.ShownBoxes()[0].flags & Mgr::kFlagWait);
    EXPECT_EQ(10, m_Mgr.GetMessageState(kMsgBoxIdFatal, 0)) << "closed before the quit";
    EXPECT_NE(std::string::npos, LogText().find("): QuitToDashboard: Quitting to dashboard!\n"));
}

TEST_F(FatalMessageTest, FatalRefusedBecauseTheSameBoxIsPendingStillQuits)
{
    // Occupies the fatal id, so the fatal call below is refused as a duplicate. It must still not
    // return to its caller, and the pending box is shown before the quit.
    ASSERT_EQ(1, m_Mgr.ShowMessage(Mgr::kFlagErrorIcon, kMsgBoxIdFatal, L"first", nullptr, 0, nullptr));
    EXPECT_EQ(1u, ShowExpectingQuit(0x66, kMsgBoxIdFatal));
    ASSERT_EQ(1u, m_Mgr.ShownBoxes().size()) << "the pending box is shown, the refused one is not";
    EXPECT_EQ(L"first", m_Mgr.ShownBoxes()[0].text);
}

TEST_F(FatalMessageTest, CancelledFatalBoxStillQuits)
{
    // A fatal error may not be escaped by cancelling its box.
    m_Mgr.QueueOutcome({Mgr::kPollFailed, 1});
    EXPECT_EQ(1u, ShowExpectingQuit(0x66, kMsgBoxIdFatal));
    EXPECT_EQ(0, m_Mgr.GetQueueLength());
}

TEST_F(FatalMessageTest, FatalFlagWithoutTheErrorIconIsNotFatal)
{
    // Should the message be taken as fatal after all, the quit throws into the test instead of
    // ending the process.
    ScopedQuitHook hook;
    EXPECT_EQ(1, m_Mgr.ShowMessage(Mgr::kFlagFatal, kFirst, L"t", nullptr, 0, nullptr));
    EXPECT_EQ(Mgr::kStateQueued, m_Mgr.GetMessageState(kFirst, 0)) << "and does not wait";
}

} // namespace
