// Confetti streamers in a headless scene: the rope of 5-unit links behind the piece, the fading tail,
// the lift of a falling piece, a piece at rest, and streamers that go with their pieces.

#include "powder/Effects/ConfettiRibbon.h"
#include "SceneFixture.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Drives confetti streamers by hand and checks the trail, mesh and velocity they leave. Piece
// emits one confetti particle with a streamer, overrides its velocity and returns the streamer
// found through the particle's record. The tests then either call Update on that streamer directly
// and read the results, or kill a particle and check that streamers and particles still refer to
// each other.
class ConfettiRibbonTest : public SceneTest
{
protected:
    CParticleSystem& Particles() { return *scene->m_pParticles; }

    // A piece with a streamer at the position, moving with the velocity.
    CConfettiRibbon& Piece(const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVel, int* pIndex = nullptr)
    {
        CBaseEmitter emitter;
        emitter.m_nType = PARTICLE_CONFETTI;
        emitter.m_fSize = 2.0f;
        emitter.m_Color = 0xFF204080u;
        const int nIndex = emitter.EmitParticle(vPos, D3DXVECTOR3(1.0f, 0.0f, 0.0f),
                                                D3DXVECTOR3(0.0f, 0.0f, 1.0f), kConfettiRibbonFlag);
        // EXPECT rather than ASSERT: ASSERT's bare return does not compile in a function that
        // returns a reference.
        EXPECT_GE(nIndex, 0);
        // The emission speeds a streamer's piece up; the test sets its own motion.
        Particles().SetParticleVelocity(PARTICLE_CONFETTI, nIndex, &vVel);
        if (pIndex)
            *pIndex = nIndex;
        // The reference is borrowed: killing the piece also takes its streamer out of the scene's
        // list.
        return *ParticleRibbonOwner(Particles().GetRecord(nIndex)->m_nOwner);
    }

    static float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        const D3DXVECTOR3 d = a - b;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
};

TEST_F(ConfettiRibbonTest, TheTrailIsARopeOfFiveUnitLinksThatLeavesShortOnesAlone)
{
    const D3DXVECTOR3 vHead(100.0f, 100.0f, 0.0f);
    CConfettiRibbon& ribbon = Piece(vHead, D3DXVECTOR3());
    // The points are placed so that the order of the work shows. Point 1 is 12 from the head and
    // is pulled in to y 105. Point 2 starts 6.8 from the old point 1 but lies only 0.2 from the
    // moved one, so it stays. Point 3 is 20 from point 2 and ends 5 away, near y 110.2. Measuring
    // against the old positions would move point 2.
    ribbon.m_vTrail[1] = D3DXVECTOR3(100.0f, 112.0f, 0.0f);
    ribbon.m_vTrail[2] = D3DXVECTOR3(100.0f, 105.2f, 0.0f);
    ribbon.m_vTrail[3] = D3DXVECTOR3(100.0f, 125.2f, 0.0f);
    ribbon.Update();
    EXPECT_EQ(vHead, ribbon.m_vTrail[0]);
    EXPECT_EQ(D3DXVECTOR3(100.0f, 105.0f, 0.0f), ribbon.m_vTrail[1]) << "pulled to 5 units";
    EXPECT_EQ(D3DXVECTOR3(100.0f, 105.2f, 0.0f), ribbon.m_vTrail[2]) << "closer than 0.32: left where it is";
    EXPECT_NEAR(5.0f, Distance(ribbon.m_vTrail[3], ribbon.m_vTrail[2]), 1e-4f);
}

TEST_F(ConfettiRibbonTest, TheTailFadesOutSectionBySection)
{
    CConfettiRibbon& ribbon = Piece(D3DXVECTOR3(300.0f, 300.0f, 0.0f), D3DXVECTOR3(0.0f, 50.0f, 0.0f));
    ribbon.Update();
    const TRenderVertex* pVertices = ribbon.m_Mesh.GetVertices();
    ASSERT_NE(nullptr, pVertices);
    // Two vertices for each of 30 sections; section n owns vertices 2n and 2n + 1.
    ASSERT_EQ(60u, ribbon.m_Mesh.GetVertexCount());
    struct TCase
    {
        int nSection;
        std::uint32_t alpha;
    };
    // A straight fade over the 29 steps would give 246 at section 1; 237 is 255 times the square
    // of 28/29, truncated.
    for (const TCase& c : {TCase{0, 255}, TCase{1, 237}, TCase{29, 0}})
    {
        SCOPED_TRACE(c.nSection);
        for (int side = 0; side < 2; ++side)
        {
            const TRenderVertex& v = pVertices[2 * c.nSection + side];
            EXPECT_EQ(c.alpha, v.color >> 24);
            EXPECT_EQ(0x204080u, v.color & 0xFFFFFFu) << "the piece's colour";
        }
    }
    // The head is 4 units wide, the tail 3.
    EXPECT_NEAR(4.0f, std::hypot(pVertices[1].x - pVertices[0].x, pVertices[1].y - pVertices[0].y), 1e-4f);
    // Vertices 10 and 11 are the pair of section 5, so the narrower width is already reached
    // there.
    EXPECT_NEAR(3.0f, std::hypot(pVertices[11].x - pVertices[10].x, pVertices[11].y - pVertices[10].y),
                1e-4f);
}

TEST_F(ConfettiRibbonTest, AFallingPieceIsHeldBackAndAPieceAtRestIsLeftAsItIs)
{
    int nIndex = 0;
    CConfettiRibbon& falling =
        Piece(D3DXVECTOR3(500.0f, 500.0f, 0.0f), D3DXVECTOR3(0.0f, -100.0f, 0.0f), &nIndex);
    falling.Update();
    D3DXVECTOR3 vVel;
    ASSERT_EQ(1, Particles().GetParticleVelocity(PARTICLE_CONFETTI, nIndex, &vVel));
    // The normal turns about the fall and stays level: only the falling piece's 1 acts downward.
    EXPECT_FLOAT_EQ(-101.0f, vVel.y);
    EXPECT_EQ(0.0f, falling.m_vNormal.y);

    // This call overwrites nIndex, so the position and velocity read below belong to the resting
    // piece.
    CConfettiRibbon& resting = Piece(D3DXVECTOR3(600.0f, 500.0f, 0.0f), D3DXVECTOR3(), &nIndex);
    const D3DXVECTOR3 vNormal = resting.m_vNormal;
    for (int i = 0; i < 3; ++i)
        resting.Update();
    EXPECT_EQ(vNormal, resting.m_vNormal);
    D3DXVECTOR3 vPos;
    ASSERT_EQ(1, Particles().GetParticlePosition(PARTICLE_CONFETTI, nIndex, &vPos));
    ASSERT_EQ(1, Particles().GetParticleVelocity(PARTICLE_CONFETTI, nIndex, &vVel));
    EXPECT_EQ(D3DXVECTOR3(600.0f, 500.0f, 0.0f), vPos);
    EXPECT_EQ(D3DXVECTOR3(), vVel);
    const TRenderVertex* pVertices = resting.m_Mesh.GetVertices();
    // A piece at rest has no direction of motion, and dividing by its zero speed would put NaN or
    // infinity into the vertices.
    for (unsigned k = 0; k < resting.m_Mesh.GetVertexCount(); ++k)
    {
        EXPECT_TRUE(std::isfinite(pVertices[k].x) && std::isfinite(pVertices[k].y) &&
                    std::isfinite(pVertices[k].nx))
            << "vertex " << k;
    }
}

TEST_F(ConfettiRibbonTest, AStreamerGoesWithItsPieceAndAMovedPiecesStreamerFollowsIt)
{
    int nFirst = 0;
    int nLast = 0;
    Piece(D3DXVECTOR3(), D3DXVECTOR3(), &nFirst);
    CConfettiRibbon& last = Piece(D3DXVECTOR3(), D3DXVECTOR3(), &nLast);
    ASSERT_EQ(2, scene->m_Ribbons.GetSize());
    Particles().KillParticle(PARTICLE_CONFETTI, nFirst);
    ASSERT_EQ(1, scene->m_Ribbons.GetSize());
    EXPECT_EQ(&last, scene->m_Ribbons[0]);
    // The kill moves the last particle into the freed index, so nLast no longer names it. Both
    // directions of the link must follow: the streamer's particle index and the owner in the
    // particle's record.
    EXPECT_EQ(nFirst, last.m_nParticle) << "the last piece moved into the hole";
    EXPECT_EQ(&last, ParticleRibbonOwner(Particles().GetRecord(nFirst)->m_nOwner));
}

} // namespace
