// The confetti job on the worker pool beside the main thread: pieces emitted while it runs, streamers
// of pieces it removes or moves, the main thread kept off its records, and the job run in place when no
// worker takes it.

#include "SceneFixture.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ConfettiRibbon.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class ConfettiWindowTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene->m_nSubsteps = 8;
        scene->m_fStepTime = 1.0f / 480.0f;
    }
    void TearDown() override
    {
        scene->m_pParticles->WaitForConfettiUpdate();
        SceneTest::TearDown();
        if (bPool)
            GetThreadWorkManager().Shutdown();
    }
    void StartPool()
    {
        CThreadWorkManager& pool = GetThreadWorkManager();
        pool.OverrideProcessorCount(3);
        ASSERT_EQ(1, pool.Initialize(64));
        bPool = true;
    }

    CParticleSystem& Particles() { return *scene->m_pParticles; }
    const CBaseParticleType& Confetti() { return Particles().GetSlice(PARTICLE_CONFETTI); }

    // A piece whose colour numbers it; life below 0 makes it go in the next run.
    int Piece(std::uint32_t dwNumber, float fLife, std::uint32_t dwFlags = 0)
    {
        CBaseEmitter emitter;
        emitter.m_nType = PARTICLE_CONFETTI;
        emitter.m_fSize = 1.0f;
        emitter.m_fLife = fLife;
        emitter.m_Color = dwNumber;
        const int nIndex =
            emitter.EmitParticle(D3DXVECTOR3(), D3DXVECTOR3(), D3DXVECTOR3(0.0f, 0.0f, 1.0f), dwFlags);
        EXPECT_GE(nIndex, 0);
        // A streamer's piece gets a life of its own; the test decides.
        Particles().GetRecord(nIndex)->m_fLife = fLife;
        return nIndex;
    }

    std::vector<std::uint32_t> Numbers()
    {
        std::vector<std::uint32_t> numbers;
        for (std::uint32_t i = Confetti().m_nFirst; i < Confetti().m_nLiveEnd; ++i)
            numbers.push_back(Particles().GetRecord(static_cast<int>(i))->m_Color);
        return numbers;
    }

    bool bPool = false;
};

TEST_F(ConfettiWindowTest, PiecesEmittedDuringTheJobJoinBehindItsSurvivorsInOrder)
{
    StartPool();
    // Handed to the pool or, never handed over, run at the wait: the same pieces in the same order.
    for (bool bHandedOver : {true, false})
    {
        SCOPED_TRACE(bHandedOver ? "handed over" : "run at the wait");
        Particles().ClearParticles(PARTICLE_CONFETTI);
        // 2 and 5 are spent. The job removes 2 by moving the window's last piece, 5, into its place; 5
        // is not looked at again in that run and goes in the next.
        for (std::uint32_t n : {1u, 2u, 3u, 4u, 5u})
            Piece(n, n == 2 || n == 5 ? -1.0f : 5.0f);
        Particles().StartConfettiUpdate();
        EXPECT_TRUE(Particles().IsConfettiJobRunning());
        if (bHandedOver)
            Particles().HandConfettiJobToPool();
        for (std::uint32_t n : {10u, 11u, 12u})
            Piece(n, 5.0f);
        EXPECT_EQ(1, Particles().WaitForConfettiUpdate());
        EXPECT_FALSE(Particles().IsConfettiJobRunning());
        EXPECT_EQ((std::vector<std::uint32_t>{1u, 5u, 3u, 4u, 10u, 11u, 12u}), Numbers());
        EXPECT_EQ(0u, Confetti().m_bWindowOpen);
    }
}

// The scene's update starts the job and hands it to the pool once its physics runs; the pieces are
// the update's to read again after the wait.
TEST_F(ConfettiWindowTest, TheScenesUpdateHandsTheJobToThePool)
{
    StartPool();
    for (std::uint32_t n : {1u, 2u, 3u})
        Piece(n, n == 2 ? -1.0f : 5.0f);
    scene->Update();
    EXPECT_FALSE(Particles().m_bConfettiJobPending) << "handed over during the update";
    Particles().WaitForConfettiUpdate();
    EXPECT_FALSE(Particles().IsConfettiJobRunning());
    EXPECT_EQ((std::vector<std::uint32_t>{1u, 3u}), Numbers());
}

TEST_F(ConfettiWindowTest, StreamersOfRemovedPiecesGoAfterTheWaitAndMovedOnesFollow)
{
    StartPool();
    const int nFirst = Piece(1u, -1.0f, kConfettiRibbonFlag);
    Piece(2u, 5.0f);
    const int nLast = Piece(3u, 5.0f, kConfettiRibbonFlag);
    ASSERT_EQ(2, scene->m_Ribbons.GetSize());
    CConfettiRibbon* pMoved = ParticleRibbonOwner(Particles().GetRecord(nLast)->m_nOwner);
    ASSERT_NE(nullptr, pMoved);
    Particles().StartConfettiUpdate();
    Particles().HandConfettiJobToPool();
    EXPECT_EQ(2, scene->m_Ribbons.GetSize()) << "the list is the main thread's: untouched during the job";
    Particles().WaitForConfettiUpdate();
    ASSERT_EQ(1, scene->m_Ribbons.GetSize());
    EXPECT_EQ(pMoved, scene->m_Ribbons[0]);
    EXPECT_EQ(nFirst, pMoved->m_nParticle);
    EXPECT_EQ((std::vector<std::uint32_t>{3u, 2u}), Numbers());
}

TEST_F(ConfettiWindowTest, TheMainThreadKeepsOffTheJobsRecords)
{
    StartPool();
    const int nIndex = Piece(1u, 5.0f);
    Particles().StartConfettiUpdate();
    D3DXVECTOR3 vPos;
#ifndef NDEBUG
    EXPECT_RUNTIME_ASSERT(Particles().GetParticlePosition(PARTICLE_CONFETTI, nIndex, &vPos),
                          "main-thread access to a confetti record of the running job");
    EXPECT_RUNTIME_ASSERT(Particles().KillParticle(PARTICLE_CONFETTI, nIndex),
                          "main-thread access to a confetti record of the running job");
#else
    EXPECT_EQ(0, Particles().GetParticlePosition(PARTICLE_CONFETTI, nIndex, &vPos));
    Particles().KillParticle(PARTICLE_CONFETTI, nIndex);
#endif
    Particles().WaitForConfettiUpdate();
    EXPECT_EQ(1u, Confetti().LiveCount()) << "the refused removal removed nothing";
    EXPECT_EQ(1, Particles().GetParticlePosition(PARTICLE_CONFETTI, nIndex, &vPos));
}

TEST_F(ConfettiWindowTest, WithoutAWorkerTheJobRunsInPlace)
{
    // The pool is not started: no worker takes the job.
    for (std::uint32_t n : {1u, 2u, 3u})
        Piece(n, n == 1 ? -1.0f : 5.0f);
    Particles().StartConfettiUpdate();
    EXPECT_FALSE(Particles().IsConfettiJobRunning());
    EXPECT_EQ(0u, Confetti().m_bWindowOpen);
    EXPECT_EQ((std::vector<std::uint32_t>{3u, 2u}), Numbers());
    EXPECT_EQ(1, Particles().WaitForConfettiUpdate());
}

} // namespace
