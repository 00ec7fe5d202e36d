// The background editor over three LED screens: selection, tones of the current round, copy and
// paste, content scale, the settings saved and loaded, and the question on leaving.

#include "editors/tests/EditorFixture.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageBoxScript.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/LEDScreen.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace editors_test
{
namespace
{
const D3DXVECTOR2 kMouse{600.0f, 500.0f};

// Back screens without meshes: the editor only reads and sets their values.
class CBareBackScreens final : public CBackScreens
{
public:
    explicit CBareBackScreens(int nScreens, int nRounds)
    {
        // Each screen gets one tone entry per round, because the editor writes tones into the
        // entry of the current round.
        for (int i = 0; i < nScreens; ++i)
        {
            auto* pScreen = new CLEDScreen();
            pScreen->m_RoundTones.Resize(nRounds);
            m_Screens.Add(pScreen);
        }
    }
};

class BackgroundEditor : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The screens must be in place before B is pressed, as the editor does not open without
        // them.
        Scene().m_pBackScreens = new CBareBackScreens(3, Scene().m_Rounds.GetSize());
        MoveTo(kMouse);
        Chord({'B'}, kMouse);
        ASSERT_EQ(1, m_Editor.m_bBackgroundEditorOn);
    }

    CBackScreens& Screens() { return *Scene().m_pBackScreens; }
    CLEDScreen& Screen(int i) { return *Screens().Screens()[i]; }

    void Wheel(int n, std::vector<int> keys = {}) { Step({kMouse, std::move(keys), false, false, false, n}); }
};

TEST_F(BackgroundEditor, ArrowsAndNumbersSelectWithAllScreensPastTheLast)
{
    EXPECT_EQ(3u, m_Editor.m_nSelectedScreen) << "entering selects all screens";
    struct TCase
    {
        std::vector<int> keys;
        std::uint32_t nFrom;
        std::uint32_t nTo;
    };
    // With three screens the indices 0 to 2 are single screens and 3 means all. The arrows go
    // round through 3, the digit 3 picks index 2, 5 names no screen and leaves the selection
    // alone, and 0 selects all.
    const TCase cases[] = {{{VK_RIGHT}, 2, 3}, {{VK_RIGHT}, 3, 0}, {{VK_LEFT}, 0, 3}, {{VK_LEFT}, 3, 2},
                           {{'5'}, 1, 1},      {{'3'}, 0, 2},      {{'0'}, 1, 3}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.keys[0] << " from " << c.nFrom);
        // The start is set directly, so no case depends on the one before it.
        m_Editor.m_nSelectedScreen = c.nFrom;
        Chord(c.keys, kMouse);
        EXPECT_EQ(c.nTo, m_Editor.m_nSelectedScreen);
    }
}

TEST_F(BackgroundEditor, TonesTurnRoundStayWithinBoundsAndChangeOnlyTheCurrentRound)
{
    struct TCase
    {
        int nKey;
        float fStartHue;
        float fDx;
        int nNotches;
        float fStartLightness;
        float fHue;
        float fLightness;
    };
    // A drag turns the hue by 0.72 degrees per unit, so 2 / 0.72 is a turn of 2 degrees: 359 goes
    // past 360 to 1, and 1 goes back past 0 to 359. The 300 notches push lightness far beyond
    // either end, where it must stop at 1 or 0.
    const TCase cases[] = {{'H', 359.0f, 2.0f / 0.72f, 0, 0.5f, 1.0f, 0.5f},
                           {'H', 1.0f, -2.0f / 0.72f, 0, 0.5f, 359.0f, 0.5f},
                           {'G', 100.0f, 0.0f, 300, 0.5f, 100.0f, 1.0f},
                           {'F', 100.0f, 0.0f, -300, 0.5f, 100.0f, 0.0f}};
    m_Editor.m_nSelectedScreen = 1;
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.nKey);
        const int nTone =
            c.nKey == 'H' ? SCREEN_TONE_HIGH : (c.nKey == 'G' ? SCREEN_TONE_MID : SCREEN_TONE_LOW);
        // Only the screen's live tone is set here and not the round's entry, so the later check on
        // m_RoundTones[0] can pass only if the editor wrote the value there.
        Screen(1).m_afTones[nTone][0] = c.fStartHue;
        Screen(1).m_afTones[nTone][1] = c.fStartLightness;
        const ScreenTone other = Screen(1).m_RoundTones[1];
        m_Editor.m_bBackgroundChanged = 0;
        // The first step puts the key down at the start point; the second moves with it held, and
        // only that distance counts as the drag.
        Step({kMouse, {c.nKey}});
        Step({kMouse + D3DXVECTOR2(c.fDx, 0.0f), {c.nKey}, false, false, false, c.nNotches});
        MoveTo(kMouse);
        EXPECT_NEAR(c.fHue, Screen(1).m_afTones[nTone][0], 1e-3f);
        EXPECT_NEAR(c.fLightness, Screen(1).m_afTones[nTone][1], 1e-5f);
        EXPECT_NEAR(c.fHue, Screen(1).m_RoundTones[0].afTones[nTone][0], 1e-3f)
            << "the current round's entry";
        EXPECT_EQ(other.afTones[nTone][0], Screen(1).m_RoundTones[1].afTones[nTone][0])
            << "other rounds keep theirs";
        EXPECT_EQ(1, m_Editor.m_bBackgroundChanged);
    }
}

TEST_F(BackgroundEditor, CopyingOneScreenIsNoChangeCopyingAllIsAndPasteFillsOnlyWhatWasCopied)
{
    m_Editor.m_nSelectedScreen = 0;
    Chord({VK_CONTROL, 'C'}, kMouse);
    EXPECT_EQ(0, m_Editor.m_bBackgroundChanged);
    // Makes the target differ from the copied screen, so that a paste without effect would be
    // noticed.
    Screen(2).m_afTones[0][0] = 42.0f;
    m_Editor.m_nSelectedScreen = 2;
    Chord({VK_CONTROL, 'V'}, kMouse);
    EXPECT_EQ(Screen(0).m_afTones[0][0], Screen(2).m_afTones[0][0]);
    EXPECT_EQ(1, m_Editor.m_bBackgroundChanged);

    m_Editor.m_bBackgroundChanged = 0;
    // The copy made above was of a single screen. With all screens selected it must not be pasted,
    // so the 77 set next has to survive.
    m_Editor.m_nSelectedScreen = 3;
    Screen(1).m_afTones[2][0] = 77.0f;
    Chord({VK_CONTROL, 'V'}, kMouse);
    EXPECT_EQ(77.0f, Screen(1).m_afTones[2][0]) << "nothing copied, nothing pasted";
    Chord({VK_CONTROL, 'C'}, kMouse);
    EXPECT_EQ(1, m_Editor.m_bBackgroundChanged);
    // Overwrites the copied hue; only the paste can bring 77 back.
    Screen(1).m_afTones[2][0] = 5.0f;
    Chord({VK_CONTROL, 'V'}, kMouse);
    EXPECT_EQ(77.0f, Screen(1).m_afTones[2][0]);
}

TEST_F(BackgroundEditor, ContentScaleStopsAtTheSmallestAndTheLEDSizeFollowsCtrlWheel)
{
    m_Editor.m_nSelectedScreen = 0;
    Screen(0).m_fContentScale = 0.1f;
    Screen(1).m_fContentScale = 0.1f;
    Wheel(-2, {VK_MENU});
    EXPECT_FLOAT_EQ(0.05f, Screen(0).m_fContentScale);
    EXPECT_FLOAT_EQ(0.1f, Screen(1).m_fContentScale) << "only the selected screen";
    const float fSize = Screens().m_fLEDSize;
    // The same wheel does different things by key: with Ctrl each notch adds 0.1 to the LED size,
    // and without a key, as below, each notch moves the depth by 0.025.
    Wheel(3, {VK_CONTROL});
    EXPECT_NEAR(fSize + 0.3f, Screens().m_fLEDSize, 1e-5f);
    const float fDepth = Screens().m_fCenterZ;
    Wheel(2);
    EXPECT_NEAR(fDepth + 0.05f, Screens().m_fCenterZ, 1e-6f);
}

TEST_F(BackgroundEditor, SavedSettingsComeBackWithCtrlLAndLeavingAfterASaveAsksNothing)
{
    // The script records message boxes, which is how the end of the test can tell that none was
    // shown.
    MessageBoxScript script;
    m_Editor.m_nSelectedScreen = 0;
    // W, the wheel and the H drag change three separate settings before the save. The glow and the
    // depth are then changed the other way, so Ctrl+L has to restore them from the file.
    Chord({'W'}, kMouse);
    Wheel(4);
    Step({kMouse, {'H'}});
    Step({kMouse + D3DXVECTOR2(30.0f, 20.0f), {'H'}});
    const float fHue = Screen(0).m_afTones[2][0];
    const float fDepth = Screens().m_fCenterZ;
    Chord({VK_CONTROL, 'S'}, kMouse);
    EXPECT_EQ(0, m_Editor.m_bBackgroundChanged);
    Chord({'W'}, kMouse);
    Wheel(-4);
    Step({kMouse + D3DXVECTOR2(-50.0f, 0.0f), {'H'}});
    Chord({VK_CONTROL, 'L'}, kMouse);
    EXPECT_EQ(1, Screens().m_bGlowOnly);
    EXPECT_NEAR(fDepth, Screens().m_fCenterZ, 1e-5f);
    EXPECT_NEAR(fHue, Screen(0).m_RoundTones[0].afTones[2][0], 1e-3f);
    Chord({'B'}, kMouse);
    EXPECT_EQ(0, m_Editor.m_bBackgroundEditorOn);
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(BackgroundEditor, LeavingWithChangesAsksAndCancelStays)
{
    MessageBoxScript script;
    // Saving first gives the answer No a known state to read back, with glow only off; the W that
    // follows is the one unsaved change.
    Chord({VK_CONTROL, 'S'}, kMouse);
    Chord({'W'}, kMouse);
    // Answers are set before the key that raises the question. Cancel keeps the editor open with
    // the change still pending, so the second B asks again, which makes two boxes in all.
    script.Answer(IDCANCEL);
    Chord({'B'}, kMouse);
    EXPECT_EQ(1, m_Editor.m_bBackgroundEditorOn);
    script.Answer(IDNO);
    Chord({'B'}, kMouse);
    EXPECT_EQ(0, m_Editor.m_bBackgroundEditorOn);
    EXPECT_EQ(0, Screens().m_bGlowOnly) << "No reads the settings again";
    ASSERT_EQ(2u, script.Shown().size());
    EXPECT_EQ(L"Background LED Screens settings have changed!", script.Shown()[0].caption);
}

// Uses the plain fixture, without the SetUp above that adds screens and opens the editor.
class NoBackScreens : public EditorTest
{
};

TEST_F(NoBackScreens, BDoesNothingWithoutScreens)
{
    ASSERT_EQ(nullptr, Scene().m_pBackScreens) << "play fills no back screens";
    Chord({'B'}, kMouse);
    EXPECT_EQ(0, m_Editor.m_bBackgroundEditorOn);
}

} // namespace
} // namespace editors_test
