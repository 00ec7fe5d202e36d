/*
 * Exercises the plain message functions down to the Win32 box call, whose answers and records come
 * from a script. Error, info and fatal messages block until their box is closed, while an assert
 * report is only logged and queued for a later Update. These functions share one manager for the
 * whole process, so each test has to leave its queue empty for the next.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Diagnostics/MessageBoxManager.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageBoxScript.h"

#include "DiagnosticsTestSupport.h"

#include <string>

namespace
{

using diagnostics_test::QuitRequested;
using diagnostics_test::ScopedQuitHook;
using Mgr = CMessageBoxMgr;

// Together 0x52000 (0x2000 + 0x10000 + 0x40000). The stop icon adds 0x10 and the information icon
// 0x40, which gives the 0x52010 and 0x52040 expected below.
constexpr UINT kAlwaysStyle = MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;

class MessageFunctionsTest : public diagnostics_test::LogInTempDir
{
protected:
    MessageBoxScript m_Script;
};

TEST_F(MessageFunctionsTest, ErrorMessageReturnsAfterTheBoxAndCanBeShownAgain)
{
    ShowErrorMessage("Texture Foo.dds not found");
    // An entry left here would still be in the shared manager when the next message, or the next
    // test, comes.
    EXPECT_EQ(0, GetMessageBoxMgr()->GetQueueLength());
    ShowErrorMessage("Map W01 not found");
    const auto shown = m_Script.Shown();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(L"Texture Foo.dds not found", shown[0].text);
    EXPECT_EQ(L"Rozar Ezadeviz", shown[0].caption);
    EXPECT_EQ(0x52010u, shown[0].type);
    EXPECT_EQ(L"Map W01 not found", shown[1].text);
}

TEST_F(MessageFunctionsTest, InfoMessageUsesTheInformationIcon)
{
    // The two UTF-8 bytes C3 A9 must arrive as the single wide character U+00E9.
    ShowInfoMessage("caf\xC3\xA9");
    const auto shown = m_Script.Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(0x52040u, shown[0].type);
    EXPECT_EQ(L"caf\u00e9", shown[0].text);
    EXPECT_EQ(0, GetMessageBoxMgr()->GetQueueLength());
}

TEST_F(MessageFunctionsTest, LongTextIsCutToWhatABoxTakes)
{
    ShowErrorMessage(std::string(5000, 'a').c_str());
    ASSERT_EQ(1u, m_Script.Shown().size());
    // Of 5000 characters 4095 are left; the message is shortened, not refused.
    EXPECT_EQ(4095u, m_Script.Shown()[0].text.size());
}

TEST_F(MessageFunctionsTest, FatalMessageShowsTheBoxThenQuitsWithAFailureCode)
{
    ScopedQuitHook hook;
    try
    {
        ShowFatalMessage("Corrupt data file, please reinstall the game");
        // Reached only if the call returns, which a fatal message must not do.
        ADD_FAILURE() << "ShowFatalMessage returned";
    }
    catch (const QuitRequested& quit)
    {
        EXPECT_EQ(static_cast<UINT>(kQuitToDashboardExitCode), quit.exitCode);
        // Zero would tell the parent process that the game ended normally.
        EXPECT_NE(0u, quit.exitCode);
    }
    const auto shown = m_Script.Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"Corrupt data file, please reinstall the game", shown[0].text);
    // The same style as an ordinary error box; only the quit afterwards differs.
    EXPECT_EQ(0x52010u, shown[0].type);
    EXPECT_EQ(0, GetMessageBoxMgr()->GetQueueLength());
    EXPECT_NE(std::string::npos, LogText().find("): QuitToDashboard: Quitting to dashboard!\n"));
}

TEST_F(MessageFunctionsTest, AssertReportIsLoggedAndQueuedWithoutWaiting)
{
    HandleAssert("pPack != nullptr", "Package.cpp", 120);
    EXPECT_EQ("Package.cpp(120): ASSERT: pPack != nullptr\n", LogText());
    CMessageBoxMgr* mgr = GetMessageBoxMgr();
    EXPECT_EQ(Mgr::kStateQueued, mgr->GetMessageState(kMsgBoxIdAssert, 0));
    // Still empty, because the report returns at once and leaves showing the box to the next
    // Update.
    EXPECT_TRUE(m_Script.Shown().empty());
    mgr->Update(); // the game's step brings it on screen
    mgr->Update();
    // Reads the answer and also removes the message, so the shared manager is left without it.
    EXPECT_EQ(10, mgr->GetMessageState(kMsgBoxIdAssert, 1));
    const auto shown = m_Script.Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"ASSERT ERROR", shown[0].caption);
    EXPECT_EQ(L"Package.cpp(120): ASSERT: pPack != nullptr\n", shown[0].text);
    EXPECT_EQ(kAlwaysStyle | MB_ICONSTOP, shown[0].type);
}

TEST_F(MessageFunctionsTest, ModalManagerMapsFlagsToBoxStylesAndCancelToFailure)
{
    // One icon per box: when both the error and the info flag are set, the error icon wins.
    // Without an icon flag only the common style remains.
    const struct
    {
        unsigned flags;
        UINT style;
    } cases[] = {
        {Mgr::kFlagErrorIcon, kAlwaysStyle | MB_ICONSTOP},
        {Mgr::kFlagInfoIcon, kAlwaysStyle | MB_ICONINFORMATION},
        {Mgr::kFlagWarningIcon, kAlwaysStyle | MB_ICONWARNING},
        {0, kAlwaysStyle},
        {Mgr::kFlagErrorIcon | Mgr::kFlagInfoIcon, kAlwaysStyle | MB_ICONSTOP},
    };
    CWin32MsgBoxMgr mgr;
    // Every round reuses one id, so each call has to be over with its box before the next one
    // starts.
    for (const auto& c : cases)
        EXPECT_EQ(1, mgr.ShowMessage(c.flags | 0x42, kMsgBoxIdError, L"t", nullptr, 0, nullptr));
    const auto shown = m_Script.Shown();
    ASSERT_EQ(std::size(cases), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(cases[i].style, shown[i].type) << "flags " << cases[i].flags;

    // Neither message below has the remove flag, so its failed state can still be read after the
    // wait.
    m_Script.Answer(IDCANCEL);
    EXPECT_EQ(
        1, mgr.ShowMessage(Mgr::kFlagErrorIcon | Mgr::kFlagWait, kMsgBoxIdError, L"t", nullptr, 0, nullptr));
    EXPECT_EQ(Mgr::kStateFailed, mgr.GetMessageState(kMsgBoxIdError, 0));
    // MessageBox returns 0 when it fails, so this must end as failed too, not as an answer.
    m_Script.Answer(0); // the platform could not show the box
    EXPECT_EQ(
        1, mgr.ShowMessage(Mgr::kFlagErrorIcon | Mgr::kFlagWait, kMsgBoxIdInfo, L"t", nullptr, 0, nullptr));
    EXPECT_EQ(Mgr::kStateFailed, mgr.GetMessageState(kMsgBoxIdInfo, 0));
}

} // namespace
