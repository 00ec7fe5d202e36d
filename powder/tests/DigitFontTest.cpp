// The digit font's glyph particles: where each glyph of a number starts, what the particle carries,
// and what is drawn when there is nothing to draw.

#include "powder/DigitFont.h"
#include "powder/App/GameManager.h"
#include "powder/DigitFontTable.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameScene.h"
#include "testkit/game/RecordingParticleEmission.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace
{

// Connects a manager, a scene and a particle system through the globals the font draws with. A
// recorder takes the place of the real emission, so tests can read each glyph's starting values
// without running particles.
class DigitFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.m_pScene = &scene;
        gGlobalGameManager = &manager;
        particles.m_pEmission = &emission;
        gGlobalParticleSystem = &particles;
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so no global is left pointing at them. The rise
        // reader is shared by all fonts and would otherwise carry over into the next test.
        gGlobalParticleSystem = nullptr;
        particles.m_pEmission = nullptr;
        gGlobalGameManager = nullptr;
        manager.m_pScene = nullptr;
        DigitFont::SetSpriteRiseReader(nullptr);
    }

    // The x of each recorded glyph in the order emitted, which is the order of the characters in
    // the text.
    std::vector<float> StartsX() const
    {
        std::vector<float> xs;
        for (const auto& shot : emission.m_Shots)
            xs.push_back(shot.vPos.x);
        return xs;
    }

    CGameManager manager;
    CGameScene scene;
    CParticleSystem particles;
    CRecordingParticleEmission emission;
    // The baked sheet: 256 x 1792 pixels.
    DigitFont font{static_cast<float>(kDigitSheetWidth), static_cast<float>(kDigitSheetHeight)};
};

TEST_F(DigitFontTest, GlyphsOfANumberOverlapByAThirdOfTheirHeight)
{
    const D3DXVECTOR3 velocity(1.0f, 2.0f, 3.0f);
    font.Draw(String("120"), D3DXVECTOR3(0.0f, 0.0f, 5.0f), velocity, 1.0f, 2.0f, 0, 0x80FF0000u);
    // A glyph's advance is its width ratio less 0.35, times the height of 10. For '1', (86 / 128 -
    // 0.35) * 10 = 3.21875; '2' adds 4.703125, which puts '0' at 7.921875.
    EXPECT_EQ((std::vector<float>{0.0f, 3.21875f, 7.921875f}), StartsX());
    const auto& one = emission.m_Shots[0];
    EXPECT_TRUE(one.bExact);
    EXPECT_EQ(PARTICLE_TEXT, static_cast<int>(one.emitter.m_nType));
    EXPECT_FLOAT_EQ(86.0f / 128.0f, one.vVel.z) << "the width ratio rides in the velocity's z";
    EXPECT_EQ(1.0f, one.vVel.x);
    EXPECT_EQ(2.0f, one.vVel.y);
    EXPECT_EQ(5.0f, one.vPos.z);
    // '1' is row 1 of the sheet: 86 of 256 pixels wide, rows 128..256 of 1792.
    EXPECT_FLOAT_EQ(0.0f, one.vAxis.x);
    EXPECT_FLOAT_EQ(128.0f / 1792.0f, one.vAxis.y);
    EXPECT_FLOAT_EQ(86.0f / 256.0f, one.vAxis.z);
    EXPECT_FLOAT_EQ(256.0f / 1792.0f, one.emitter.m_fWeight) << "v of the lower corner in the mass";
    EXPECT_EQ(10.0f, one.emitter.m_fSize);
    EXPECT_EQ(2.0f, one.emitter.m_fLife);
    EXPECT_EQ(0x80FF0000u, one.emitter.m_Color);
    EXPECT_EQ(0x80000000u, one.dwFlags) << "the colour's alpha in the flags";
}

TEST_F(DigitFontTest, CentringMovesLeftByHalfTheAdvanceAndDownByHalfTheHeight)
{
    font.Draw(String("120"), D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(), 1.0f, 2.0f, 1, 0xFF000000u);
    ASSERT_EQ(3u, emission.m_Shots.size());
    // The whole advance counts the last glyph too: 7.921875 + 5.875 = 13.796875, and half of that
    // is 6.8984375. The drop of 5 is half the height of 10.
    EXPECT_EQ(-6.8984375f, emission.m_Shots[0].vPos.x);
    EXPECT_EQ(-5.0f, emission.m_Shots[0].vPos.y);
    // The scoring's floating numbers are centred.
    emission.m_Shots.clear();
    // The interface's Draw has no centring argument, so the same text must land at the same x
    // without asking for it.
    static_cast<IFloatingDigits&>(font).Draw("120", D3DXVECTOR3(), D3DXVECTOR3(), 1.0f, 2.0f, 0xFF000000u);
    EXPECT_EQ(-6.8984375f, emission.m_Shots[0].vPos.x);
}

TEST_F(DigitFontTest, ALifeOfZeroDrawsTheGlyphsOnce)
{
    font.Draw(String("x3"), D3DXVECTOR3(), D3DXVECTOR3(), 1.0f, 0.0f, 0, 0x40FFFFFFu);
    ASSERT_EQ(2u, emission.m_Shots.size());
    // The top byte is the colour's alpha, 0x40. The added 2 appears for a life of zero; the number
    // drawn with a life of 2 has only its alpha here.
    for (const auto& shot : emission.m_Shots)
        EXPECT_EQ(0x40000002u, shot.dwFlags);
}

TEST_F(DigitFontTest, NothingToDrawEmitsNothing)
{
    struct TCase
    {
        const char* what;
        const char* text;
        bool scene;
    };
    // The last case has text that can be drawn, so only the missing scene can stop it.
    for (const TCase& c : {TCase{"empty text", "", true}, TCase{"no glyph in the sheet", "ab-+", true},
                           TCase{"no scene", "12", false}})
    {
        SCOPED_TRACE(c.what);
        emission.m_Shots.clear();
        manager.m_pScene = c.scene ? &scene : nullptr;
        EXPECT_EQ(-1, font.Draw(String(c.text), D3DXVECTOR3(), D3DXVECTOR3(), 1.0f, 1.0f, 1, 0xFFFFFFFFu));
        EXPECT_TRUE(emission.m_Shots.empty());
    }
    // Characters without a glyph take no room between the others.
    manager.m_pScene = &scene;
    emission.m_Shots.clear();
    font.Draw(String("1?2"), D3DXVECTOR3(), D3DXVECTOR3(), 1.0f, 1.0f, 0, 0xFFFFFFFFu);
    // '2' starts where it does in "120", straight after the advance of '1'.
    EXPECT_EQ((std::vector<float>{0.0f, 3.21875f}), StartsX());
}

// A temporary sprite as the glyphs riding on it see it.
class CFakeSprite final : public IParticleTimedOwner
{
public:
    float GetRemainingTime() const override { return fRemaining; }
    float GetFadeTime() const override { return fFade; }
    // Longer than the fade time at first, so the glyphs are not yet fading with the sprite. Tests
    // change it to move the sprite towards its end.
    float fRemaining = 2.0f;
    float fFade = 1.0f;
};

TEST_F(DigitFontTest, RidersOfASpriteLiveWithItRiseWithItAndLeaveTheEmitterFree)
{
    CFakeSprite sprite;
    DigitFont::SetSpriteRiseReader([](const IParticleTimedOwner*) { return 0.25f; });
    font.DrawToSprite(String("10"), D3DXVECTOR2(0.0f, 0.0f), 7.0f, &sprite, 1.0f, 0, 0xFF00FF00u);
    ASSERT_EQ(2u, emission.m_Shots.size());
    // On a sprite the glyphs overlap by 0.3 of the height instead of 0.35, so the second starts at
    // 3.71875.
    EXPECT_EQ((std::vector<float>{0.0f, (86.0f / 128.0f - 0.3f) * 10.0f}), StartsX());
    for (const auto& shot : emission.m_Shots)
    {
        EXPECT_EQ(static_cast<IParticleTimedOwner*>(&sprite), shot.emitter.m_pOwner);
        // No limit of their own: the time left is taken from the sprite while the particles
        // update.
        EXPECT_EQ(FLT_MAX, shot.emitter.m_fLife);
        EXPECT_EQ(0xFF000000u, shot.dwFlags) << "the colour's alpha, as free-flying numbers carry it";
        EXPECT_EQ(0.25f, shot.vVel.y);
        EXPECT_EQ(7.0f, shot.vPos.z);
    }
    // The font keeps one emitter for its draws. An owner left on it would tie later free-flying
    // numbers to this sprite.
    EXPECT_EQ(nullptr, font.m_pEmitter->m_pOwner);
    emission.m_Shots.clear();
    font.DrawToSprite(String("10"), D3DXVECTOR2(0.0f, 0.0f), 7.0f, nullptr, 1.0f, 0, 0xFF00FF00u);
    EXPECT_TRUE(emission.m_Shots.empty());
    // The sprite is a local, so it is let go before it is destroyed.
    ReleaseParticleTimedOwner(&sprite);
}

TEST_F(DigitFontTest, GlyphsOnASpriteTakeItsTimeAndFadeOutWhenItGoes)
{
    // Swaps the recorder for the particle system's own emission, because this test needs live
    // particles to update.
    particles.m_pEmission = &particles.GetEmission();
    scene.m_nSubsteps = 8;
    // Eight substeps of 1/480 s make one update last T, 1/60 s.
    scene.m_fStepTime = 1.0f / 480.0f;
    const float T = 1.0f / 60.0f;
    CFakeSprite sprite;
    font.DrawToSprite(String("10"), D3DXVECTOR2(0.0f, 0.0f), 7.0f, &sprite, 1.0f, 0, 0xFF00FF00u);
    CBaseParticleType& text = particles.GetSlice(PARTICLE_TEXT);
    ASSERT_EQ(2u, text.LiveCount());
    const TParticle& glyph = *particles.GetRecord(static_cast<int>(text.m_nFirst));
    auto Alpha = [&glyph] { return glyph.m_Color >> 24; };

    // Long before the sprite's end: its time, fading in over a tenth of a second.
    for (int i = 0; i < 7; ++i)
        text.Update();
    // The life is set from the sprite at each update and then loses one step, so after seven
    // updates it is 2 - T, not 2 - 7T. Seven updates last about 0.117 s, just past the fade-in of
    // 0.1 s, so the alpha is full.
    EXPECT_FLOAT_EQ(2.0f - T, glyph.m_fLife);
    EXPECT_EQ(255u, Alpha());
    // Within the sprite's fade time: as faded as the sprite.
    sprite.fRemaining = 0.5f;
    text.Update();
    // The alpha is the time left over the fade time of 1 s: (0.5 - 1/60) * 255 is about 123. The
    // tolerance of 1 covers rounding to a whole level.
    EXPECT_NEAR((0.5f - T) * 255.0f, static_cast<float>(Alpha()), 1.0f);
    // The sprite goes: the glyphs fade out over half a second on their own, then go.
    ReleaseParticleTimedOwner(&sprite);
    EXPECT_EQ(kNoParticleOwner, glyph.m_nOwner);
    EXPECT_EQ(0.5f, glyph.m_fLife);
    // Were the sprite still read, the glyph's life would jump to nearly 100.
    sprite.fRemaining = 100.0f;
    text.Update();
    EXPECT_FLOAT_EQ(0.5f - T, glyph.m_fLife) << "no longer the sprite's";
    // Half a second is 30 updates and one has already run. The limit of 40 leaves some room and
    // ends the loop even if a glyph never dies.
    for (int i = 0; i < 40 && text.LiveCount() > 0; ++i)
        text.Update();
    EXPECT_EQ(0u, text.LiveCount());
}

TEST(DigitFontSheet, AMissingSheetFallsBackToTheBakedSizeAndEveryGlyphIsInsideIt)
{
    const DigitFont font(nullptr);
    for (const TDigitGlyphRow& row : kDigitGlyphRows)
    {
        // Characters index the glyph tables, and a plain char may be negative.
        const auto c = static_cast<unsigned char>(row.character);
        EXPECT_TRUE(font.HasGlyph(c));
        EXPECT_GT(font.m_vGlyphMax[c][0], 0.0f);
        EXPECT_LE(font.m_vGlyphMax[c][0], 1.0f);
        EXPECT_LE(font.m_vGlyphMax[c][1], 1.0f);
        // Widths are stored relative to the row height of 128 pixels, the same ratio that travels
        // in a particle's velocity.
        EXPECT_FLOAT_EQ(static_cast<float>(row.width) / 128.0f, font.m_fGlyphWidth[c]);
    }
    // ':' is in the bottom row, so its lower edge is exactly the sheet's: 14 rows of 128 pixels
    // make 1792.
    EXPECT_FLOAT_EQ(1.0f, font.m_vGlyphMax[static_cast<unsigned char>(':')][1]);
}

} // namespace
