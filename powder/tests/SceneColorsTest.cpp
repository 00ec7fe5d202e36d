/*
 * Checks how LoadColors turns the packed player palette into float ARGB and HSL forms and hands
 * its colours to bodies and balls. The palette is already filled when the scene has been created;
 * calling LoadColors again applies a changed game mode or newly registered balls. A ball reaches
 * its colour through the index held by its body.
 */
#include "SceneFixture.h"

#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameMode.h"

#include <gtest/gtest.h>

namespace
{

TEST_F(SceneTest, PlayerColoursHaveTheirHslForms)
{
    // 0xFFC81E00 is (200, 30, 0): hue 9 degrees, full saturation, lightness 100/255.
    EXPECT_NEAR(9.0f, scene->m_afPaletteHSL[0][0], 1e-3f);
    // The smallest channel is 0, which gives full saturation. Hue is 60 * 30 / 200 = 9 degrees and
    // lightness (200 + 0) / 2 = 100 of 255.
    EXPECT_NEAR(1.0f, scene->m_afPaletteHSL[0][1], 1e-5f);
    EXPECT_NEAR(100.0f / 255.0f, scene->m_afPaletteHSL[0][2], 1e-5f);
    // Alpha comes first in this form, so red is at index 1.
    EXPECT_FLOAT_EQ(1.0f, scene->m_afPaletteARGB[0][0]);
    EXPECT_FLOAT_EQ(200.0f / 255.0f, scene->m_afPaletteARGB[0][1]);
}

TEST_F(SceneTest, ThirdPlayerColourIsBlackInModeForty)
{
    scene->m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    scene->LoadColors();
    EXPECT_EQ(0xFF000000u, scene->m_Palette[2]);
    EXPECT_FLOAT_EQ(0.0f, scene->m_afPaletteHSL[2][2]);
    // Loading again in another mode has to bring the usual colour back, so the black must not
    // stick.
    scene->m_nGameMode = GAME_MODE_FREESTYLE;
    scene->LoadColors();
    EXPECT_EQ(0xFF508C14u, scene->m_Palette[2]);
}

TEST_F(SceneTest, RegisteredBallsTakeThePaletteColourOfTheirBody)
{
    struct Case
    {
        int nColorID;
        std::uint32_t dwExpected;
    };
    // Indices from round files are not trusted: outside the palette a body keeps its colour.
    const Case cases[] = {
        {0, 0xFFC81E00u}, {1, 0xFF1446BEu}, {3, 0xFFFFAA14u}, {4, 0x12345678u}, {-1, 0x12345678u}};
    for (const Case& c : cases)
    {
        CPowderBall* pPowder = NewPowder();
        pPowder->m_nColorID = c.nColorID;
        // Body and ball start with a colour that is not in the palette, so one left alone can be
        // told from one that was painted.
        pPowder->m_dwColor = 0x12345678u;
        CBasicBall* pBall = scene->m_pPhysics->CreateBall(D3DXVECTOR2(0, 0), 2.5f, 1.0f);
        pBall->m_pPowder = pPowder;
        pBall->m_dwColor = 0x12345678u;
        scene->AddBasicBall(pBall);

        scene->LoadColors();
        EXPECT_EQ(c.dwExpected, pPowder->m_dwColor) << "colour index " << c.nColorID;
        EXPECT_EQ(c.dwExpected, pBall->m_dwColor) << "colour index " << c.nColorID;
    }
}

TEST_F(SceneTest, LooseBallsWithoutABodyAreLeftAlone)
{
    CBasicBall* pBall = scene->m_pPhysics->CreateBall(D3DXVECTOR2(0, 0), 2.5f, 1.0f);
    pBall->m_dwColor = 0xFF00FF00u;
    // With no body there is no colour index to look up, so the ball has to be passed over.
    scene->AddBasicBall(pBall);
    scene->LoadColors();
    EXPECT_EQ(0xFF00FF00u, pBall->m_dwColor);
}

} // namespace
