// The message box: which button answers what with which sound, by key and by pointer, and a second
// opening while one is open (null device).
#include "platform/win32/VirtualKeys.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/tests/GUI/GUIFixture.h"

#include <gtest/gtest.h>

namespace
{
using gui_test::GUITest;

// Shared steps for the box tests. A test opens a box, feeds it updates through StepBox and then
// reads the answer; pointer tests must also draw the box before they aim at a button.
class GUIBoxTest : public GUITest
{
protected:
    // One update of the open box: its menu's step, then its input step, with the keys held.
    void StepBox(const std::vector<int>& keys = {})
    {
        BeginInput(keys);
        // The qualified call runs CBaseMenu's own step, whatever the menu's class overrides. Both
        // steps lie between BeginInput and EndInput, so they see the same key changes.
        Menu().m_pMessageBoxMenu->CBaseMenu::Update();
        Menu().UpdateMessageBox();
        EndInput();
    }
    // Draws the box once so its buttons have their places (the pointer's targets).
    void DrawBox()
    {
        // Step moves only the clocks and keys, so the fade has to be moved by hand after each one.
        for (int i = 0; i < 4; ++i)
        {
            Step();
            Menu().UpdateMessageBoxFade();
        }
        BeginFrame();
        Menu().DrawMessageBox(1.0f);
        EndFrame();
    }
    // Aims at the middle of the button's rectangle, cut to whole pixels.
    void PointAt(const CGUILayer* pButton, bool bDown)
    {
        float afMin[2] = {};
        float afMax[2] = {};
        pButton->GetScreenRect(afMin, afMax);
        Pointer(static_cast<int>((afMin[0] + afMax[0]) / 2.0f),
                static_cast<int>((afMin[1] + afMax[1]) / 2.0f), bDown);
    }
};

TEST_F(GUIBoxTest, EachButtonAnswersWithItsSound)
{
    enum class EHow
    {
        Return,
        Escape,
        LeftThenReturn,
        EscapeWithReturn,
    };
    const struct
    {
        std::uint32_t buttons;
        EHow how;
        int answer;
        int sound;
        const char* what;
    } cases[] = {
        {MSGBTN_YES | MSGBTN_NO, EHow::Return, 1, 185, "Yes is selected at opening"},
        {MSGBTN_YES | MSGBTN_NO, EHow::LeftThenReturn, 0, 186, "No"},
        {MSGBTN_YES | MSGBTN_NO, EHow::Escape, 0, 186, "Escape"},
        {MSGBTN_YES | MSGBTN_NO, EHow::EscapeWithReturn, 0, 186, "Escape with a confirmation in one step"},
        {MSGBTN_DISCARD | MSGBTN_BACK, EHow::Return, 1, 185, "Discard is the positive one"},
        {MSGBTN_OK, EHow::Return, 0, 185, "one button answers 0"},
        {MSGBTN_BACK, EHow::Escape, 0, 185, "one button answers 0"},
        {MSGBTN_THANKS, EHow::Return, 0, 185, "one button answers 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Menu().m_bCursorShown = 0;
        Menu().ShowMessageBox(u"A question", c.buttons);
        // Drops the sounds of the opening, so the counts below hold only those of the answer.
        m_Sounds.Clear();
        StepBox();
        if (c.how == EHow::LeftThenReturn)
        {
            // Left is pressed and let go in separate updates, which moves the selection from 1 to
            // 0 before Return confirms it.
            StepBox({VK_LEFT});
            StepBox();
        }
        const std::vector<int> keys = c.how == EHow::Escape ? std::vector<int>{VK_ESCAPE}
                                      : c.how == EHow::EscapeWithReturn
                                          ? std::vector<int>{VK_ESCAPE, VK_RETURN}
                                          : std::vector<int>{VK_RETURN};
        StepBox(keys);
        EXPECT_FALSE(Menu().m_bMessageBoxOpen);
        ASSERT_TRUE(Menu().IsMessageBoxAnswered());
        // Taking the answer also clears the answered flag, so the flag has to be checked before
        // this call and again after it.
        EXPECT_EQ(c.answer, Menu().TakeMessageBoxAnswer());
        EXPECT_FALSE(Menu().IsMessageBoxAnswered()) << "the answer is taken once";
        EXPECT_EQ(1, m_Sounds.CountOf(c.sound));
        if (c.how == EHow::EscapeWithReturn)
        {
            EXPECT_EQ(1, m_Sounds.CountOf(185)) << "both sounds play";
        }
        // Releases the keys while the box is closed; BeginInput sends a press only for a key that
        // was up.
        StepBox();
    }
}

TEST_F(GUIBoxTest, AClickOnAButtonAnswersByItsPlace)
{
    const struct
    {
        bool left;
        int answer;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases)
    {
        Menu().ShowYesNoBox(u"Click one");
        Menu().m_bCursorShown = 1;
        DrawBox();
        const CGUILayer* pButton = c.left ? Menu().m_pMessageButtonLeft : Menu().m_pMessageButtonRight;
        ASSERT_NE(nullptr, pButton);
        // The pointer arrives with the button up, presses, then lets go, one update each. The
        // answer is looked for only after the release, so the test does not fix which update gives
        // it.
        PointAt(pButton, false);
        StepBox();
        PointAt(pButton, true);
        StepBox();
        PointAt(pButton, false);
        StepBox();
        ASSERT_TRUE(Menu().IsMessageBoxAnswered()) << (c.left ? "left" : "right");
        EXPECT_EQ(c.answer, Menu().TakeMessageBoxAnswer());
    }
}

TEST_F(GUIBoxTest, ASecondOpeningIsSilentAndKeepsTheFade)
{
    Menu().ShowMessageBox(u"First", MSGBTN_OK);
    EXPECT_EQ(1, m_Sounds.CountOf(188));
    for (int i = 0; i < 3; ++i)
    {
        Step();
        Menu().UpdateMessageBoxFade();
    }
    const float fade = Menu().m_fMessageBoxFade;
    EXPECT_LT(fade, 1.0f);
    // Stands for an answer nobody has taken; the second opening must clear it.
    Menu().m_bMessageBoxAnswered = 1;
    Menu().ShowMessageBox(u"Second", MSGBTN_YES | MSGBTN_NO);
    EXPECT_EQ(1, m_Sounds.CountOf(188));
    EXPECT_EQ(fade, Menu().m_fMessageBoxFade);
    EXPECT_FALSE(Menu().IsMessageBoxAnswered());
    EXPECT_EQ(1, Menu().m_pMessageBoxMenu->m_nSelection) << "two buttons: the positive one";
    EXPECT_EQ(std::u16string(u"Second"), std::u16string(Menu().m_szMessageText));
}

TEST_F(GUIBoxTest, ALongTextIsCutToTheBoxOnACharacterBoundary)
{
    std::u16string text(600, u'x');
    // A character outside the basic plane straddles the last unit the box keeps.
    text[510] = 0xD83D;
    text[511] = 0xDE00;
    Menu().ShowMessageBox(text.c_str(), MSGBTN_OK);
    const std::u16string kept(Menu().m_szMessageText);
    // Units 0 to 510 would fit, but unit 510 is the first half of a pair. Keeping it would leave
    // half a character, so the text ends one unit earlier, at 510.
    EXPECT_EQ(510u, kept.size());
}

} // namespace
