// The colour bank: the current colour, repainting, live tuning of a player colour and the colour
// file written into the overlay and read back by the scene.

#include "editors/tests/EditorFixture.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameSettings.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace editors_test
{
namespace
{
const D3DXVECTOR2 kOpenAir{512.0f, 520.0f};

class EditorColors : public EditorTest
{
protected:
    // The base SetUp comes first because Scene() reaches through m_pLevel, which is created there.
    // The default palette is set before ComputePlayerColorForms runs, so each test starts from the
    // same colours.
    void SetUp() override
    {
        EditorTest::SetUp();
        Scene().SetDefaultPlayerColors();
        Scene().ComputePlayerColorForms();
        gGameSettings.ColorBlind = 0;
    }

    void TearDown() override
    {
        // ColorBlind is a global that outlives the fixture, so it is put back to 0 here as well as
        // in SetUp; a test that sets it cannot change the ones after it.
        gGameSettings.ColorBlind = 0;
        EditorTest::TearDown();
    }

    // The event's colour file in the overlay, whatever case its name has there.
    std::string ColorFileText() const
    {
        const std::filesystem::path folder = OverlayFile("").parent_path();
        // A folder that does not exist gives the same empty text as a missing file, and iterating
        // over it would throw. A test that expects no file needs both cases to read as empty.
        if (!std::filesystem::is_directory(folder))
            return {};
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            std::string name = entry.path().filename().string();
            // tolower is undefined for negative values other than EOF, hence the detour through
            // unsigned char.
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "colors.xml")
            {
                std::ifstream in(entry.path());
                return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            }
        }
        return {};
    }
};

TEST_F(EditorColors, CtrlHWritesTheDefaultPaletteAsBytes)
{
    Chord({VK_CONTROL, 'H'}, kOpenAir);
    const std::string text = ColorFileText();
    // Each channel is a decimal byte with the colour's index in its name: 200, 30, 0 is the
    // 0xC81E00 and 20, 70, 190 the 0x1446BE that other tests compare with.
    for (const char* pszAttribute :
         {"R0=\"200\"", "G0=\"30\"", "B0=\"0\"", "R1=\"20\"", "G1=\"70\"", "B1=\"190\"", "R2=\"80\"",
          "G2=\"140\"", "B2=\"20\"", "R3=\"255\"", "G3=\"170\"", "B3=\"20\""})
        EXPECT_NE(std::string::npos, text.find(pszAttribute)) << pszAttribute << " in " << text;
}

TEST_F(EditorColors, ATunedPaletteSavedIsWhatTheSceneReadsBack)
{
    m_Editor.m_nCurrentColor = 1;
    MoveTo(kOpenAir);
    Step({kOpenAir, {'H'}});
    Step({kOpenAir + D3DXVECTOR2(100.0f, 90.0f), {'H'}, false, false, false, -3});
    // This frame lets go of H, so the Ctrl+H below arrives as a new press and not as a key still
    // held from tuning.
    MoveTo(kOpenAir);
    const std::uint32_t dwTuned = Scene().m_Palette[1];
    EXPECT_NE(0xFF1446BEu, dwTuned);
    EXPECT_EQ(0xFF000000u, dwTuned & 0xFF000000u) << "alpha stays";
    Chord({VK_CONTROL, 'H'}, kOpenAir);
    // Back to the defaults first, so that the tuned colour can only come from the file.
    Scene().SetDefaultPlayerColors();
    Scene().LoadColors();
    EXPECT_EQ(dwTuned, Scene().m_Palette[1]);
    EXPECT_EQ(0xFFC81E00u, Scene().m_Palette[0]);
}

TEST_F(EditorColors, ColourBlindPlayWritesNoFile)
{
    gGameSettings.ColorBlind = 1;
    Chord({VK_CONTROL, 'H'}, kOpenAir);
    EXPECT_TRUE(ColorFileText().empty());
    // H held still tunes the colour.
    Step({kOpenAir + D3DXVECTOR2(40.0f, 0.0f), {'H'}});
    EXPECT_NE(0xFFC81E00u, Scene().m_Palette[0]);
}

TEST_F(EditorColors, HueTurnsRoundAndLightnessStopsAtItsBounds)
{
    struct TCase
    {
        float fDx;
        int nNotches;
        float fStartLightness;
        float fHueChange;
        float fEndLightness;
    };
    // Hue moves by half the mouse travel: 20 units turn 100 into 110, while 720 units make a full
    // 360 and end at 100 again. Thirty notches take lightness from 0 to 1, forty go no higher, and
    // five down from 0.1 stop at 0.
    const TCase cases[] = {{720.0f, 0, 0.5f, 0.0f, 0.5f},
                           {0.0f, 30, 0.0f, 0.0f, 1.0f},
                           {0.0f, 40, 0.0f, 0.0f, 1.0f},
                           {0.0f, -5, 0.1f, 0.0f, 0.0f},
                           {20.0f, 0, 0.5f, 10.0f, 0.5f}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fDx << " " << c.nNotches);
        Scene().m_afPaletteHSL[0][0] = 100.0f;
        Scene().m_afPaletteHSL[0][2] = c.fStartLightness;
        m_Editor.m_nCurrentColor = 0;
        // Releases H and brings the mouse back, so the next frame presses H with no travel and the
        // whole of fDx falls in the frame after it.
        MoveTo(kOpenAir);
        Step({kOpenAir, {'H'}});
        Step({kOpenAir + D3DXVECTOR2(c.fDx, 0.0f), {'H'}, false, false, false, c.nNotches});
        EXPECT_NEAR(100.0f + c.fHueChange, Scene().m_afPaletteHSL[0][0], 1e-3f);
        EXPECT_NEAR(c.fEndLightness, Scene().m_afPaletteHSL[0][2], 1e-5f);
    }
}

TEST_F(EditorColors, TheNumberKeysPaintTheGroupOrWithCtrlThePowderButNeverACoin)
{
    CPowderBall* pBomb = LoneBombAt(kOpenAir);
    ASSERT_NE(nullptr, pBomb);
    Chord({'2'}, pBomb->m_vCenter);
    EXPECT_EQ(1, m_Editor.m_nCurrentColor);
    EXPECT_EQ(1, pBomb->m_nColorID);
    Chord({VK_CONTROL, '3'}, pBomb->m_vCenter);
    EXPECT_EQ(2, pBomb->m_nColorID);
    // pBomb must not be used after this, as its group is gone.
    Scene().RemoveAllPowderGroups();
    Chord({VK_CONTROL, VK_F1}, kOpenAir);
    ASSERT_EQ(1, Scene().m_Groups.GetSize());
    CPowderBall* pCoin = Scene().m_Groups[0]->m_Powders[0];
    const int nCoinColour = pCoin->m_nColorID;
    Chord({'1'}, pCoin->m_vCenter);
    // The changed current colour shows that the key was handled, so the coin kept its own colour
    // despite a working key press.
    EXPECT_EQ(0, m_Editor.m_nCurrentColor);
    EXPECT_EQ(nCoinColour, pCoin->m_nColorID);
}

} // namespace
} // namespace editors_test
