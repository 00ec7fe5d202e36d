/*
 * Drives faces on jelly bodies step by step and checks their mouth states, fitting, storing, reuse
 * and effect on sticking. PlacedFaceTest starts each test with a face already fitted to a disc,
 * while the tests on plain FaceTest take or fit their own. Time passes for a face through
 * Update(), so a test sets up a condition, runs a number of steps and then reads the state.
 * Several tests overwrite ball counts, flags or pool contents, which have to be put back before
 * the fixture is torn down.
 */
#include "powder/tests/FaceFixture.h"

#include "powder/Physics/BasicBall.h"
#include "powder/Round/LoadInfo.h"

namespace
{
constexpr D3DXVECTOR2 kDiscCentre(400.0f, 300.0f);

// Shrinks the mouth's box to 1 by 1, which the fit check is expected to reject. It is applied
// again before each Update(), so a step fails whatever size the previous one left behind.
void Squeeze(CJellyClipOn& mouth)
{
    mouth.m_fWidth = 1.0f;
    mouth.m_fHeight = 1.0f;
}
} // namespace

class PlacedFaceTest : public FaceTest
{
protected:
    void SetUp() override
    {
        FaceTest::SetUp();
        group = Disc(kDiscCentre, 45.0f);
        group->UpdateCenterAndVelocity();
        face = FitFace(group);
        ASSERT_NE(nullptr, face);
        // The real count, kept because tests overwrite m_dwNumBalls with made-up ones.
        nBalls = group->m_dwNumBalls;
    }
    void TearDown() override
    {
        // Comes before the base teardown, so that the group is taken down with its real number of
        // balls.
        group->m_dwNumBalls = nBalls;
        FaceTest::TearDown();
    }

    CPowderGroup* group = nullptr;
    CJellyFace* face = nullptr;
    std::uint32_t nBalls = 0;
};

TEST_F(PlacedFaceTest, OnlyABodyOfSomeSizeSmiles)
{
    // Either measure is enough by itself: four powders with 18 balls smile, and so do three
    // powders with 19 balls. Three with 18 falls short on both.
    const struct
    {
        std::uint32_t nPowders;
        std::uint32_t nBalls;
        bool bSmiles;
    } cases[] = {{3, 18, false}, {4, 18, true}, {3, 19, true}};
    for (const auto& c : cases)
    {
        // An empty text lasting no time, followed by one step, brings the mouth back to idle, so
        // the smile of one case does not leak into the next.
        face->Say("", 0.0f);
        face->Update();
        ASSERT_EQ(kMouthIdle, face->GetMouthState());
        const std::uint32_t nPowders = group->m_dwNumPowders;
        group->m_dwNumPowders = c.nPowders;
        group->m_dwNumBalls = c.nBalls;
        face->Smile();
        // The made-up counts stand only while Smile() runs; the Update() of the next case works on
        // the real ones.
        group->m_dwNumBalls = nBalls;
        group->m_dwNumPowders = nPowders;
        EXPECT_EQ(c.bSmiles ? kMouthSmileIn : kMouthIdle, face->GetMouthState())
            << c.nPowders << " powder balls, " << c.nBalls << " balls";
    }
}

TEST_F(PlacedFaceTest, SayingReplacesASmileAndASmileWaitsForTheTalkToEnd)
{
    // Well over the 19 balls that are enough for a smile. TearDown() restores the real count.
    group->m_dwNumBalls = 40;
    face->Smile();
    ASSERT_EQ(kMouthSmileIn, face->GetMouthState());
    face->Say("Hello", 1.0f);
    EXPECT_EQ(kMouthTalking, face->GetMouthState());
    face->Smile();
    EXPECT_EQ(kMouthTalking, face->GetMouthState());
}

TEST_F(PlacedFaceTest, TalkingSpeaksByWeightsOfTheLowerCasedText)
{
    face->Say("Hi, ok!", 1.3f);
    EXPECT_STREQ("hi, ok!", face->GetTalkText().c_str());
    // 24 steps of 1/60 s: 0.4 s of 1.3 s, target 4 of the weights 1, 1, 3, 2, 1, 1, 4.
    for (int i = 0; i < 24; ++i)
        face->Update();
    // The weights add up to 13, and 0.4 / 1.3 of that is 4. The running sums are 1, 2, 5, 7, 8, 9
    // and 13, so 4 falls in the stretch of the comma, the third character.
    EXPECT_EQ(',', face->SpokenCharacter());
    // With the 24 steps before, this makes 84 steps or 1.4 s, just past the end of the talk.
    for (int i = 0; i < 60; ++i)
        face->Update();
    EXPECT_EQ(kMouthIdle, face->GetMouthState()) << "after 1.3 s the talk is over";
}

TEST_F(PlacedFaceTest, AFaceThatNeverCoversItsMouthIsRefittedOnceAndThenGivenUp)
{
    for (int nStep = 1; nStep <= 9; ++nStep)
    {
        Squeeze(*face->GetMouth());
        face->Update();
        // The ninth step is left out because the refit happens within it: afterwards the count is
        // 1 and the face is shown again.
        if (nStep < 9)
        {
            EXPECT_EQ(0, face->m_bShown) << "unseen while failing, step " << nStep;
            EXPECT_EQ(0, face->GetRefitCount()) << nStep;
        }
    }
    EXPECT_EQ(1, face->GetRefitCount()) << "fitted again at the ninth failing step";
    EXPECT_EQ(face, group->m_pFace);
    EXPECT_EQ(1, face->m_bShown);
    for (int nStep = 1; nStep <= 9; ++nStep)
    {
        // Has to hold before the mouth is touched, since a face that was given up and freed has no
        // mouth to squeeze.
        ASSERT_EQ(face, group->m_pFace) << nStep;
        Squeeze(*face->GetMouth());
        face->Update();
    }
    EXPECT_EQ(nullptr, group->m_pFace) << "given up at the ninth failing step after the refit";
}

TEST_F(PlacedFaceTest, AGoodFitStopsBeingChecked)
{
    for (int i = 0; i < 8; ++i)
        face->Update();
    // Eight steps ran but only five were counted: after five good checks in a row the fit is
    // accepted and no longer tested.
    EXPECT_EQ(5, face->GetGoodChecks());
    EXPECT_EQ(5, face->GetFitChecks());
    EXPECT_EQ(1, face->m_bShown);
}

TEST_F(PlacedFaceTest, ASpecialColourAsksForNarrowEyes)
{
    ASSERT_EQ(0, face->GetShownEyeKind());
    group->SetFlags(group->m_dwFlags | GROUP_FLAG_OVERRIDE_COLOR);
    face->Update();
    EXPECT_EQ(1, face->GetShownEyeKind());
    group->SetFlags(group->m_dwFlags & ~GROUP_FLAG_OVERRIDE_COLOR);
}

TEST_F(PlacedFaceTest, ACapturedFaceLoadsBackToItsPlacement)
{
    for (int i = 0; i < 3; ++i)
        face->Update();
    GroupLoadInfo info;
    info.Capture(*group);
    // Copied before the face is freed, because freeing resets the record's placement.
    const D3DXVECTOR2 centre = face->m_vCenter;
    const D3DXVECTOR2 direction = face->m_vDirection;
    manager.FreeFace(face);
    group->m_pFace = nullptr;

    CJellyFace* pLoaded = manager.AllocateFace();
    group->m_pFace = pLoaded;
    ASSERT_TRUE(pLoaded->Load(group, info.m_fFaceCenterX, info.m_fFaceCenterY, info.m_fFaceDirectionX,
                              info.m_fFaceDirectionY));
    pLoaded->Update();
    EXPECT_NEAR(centre.x, pLoaded->m_vCenter.x, 1e-3f);
    EXPECT_NEAR(centre.y, pLoaded->m_vCenter.y, 1e-3f);
    EXPECT_NEAR(direction.x, pLoaded->m_vDirection.x, 1e-5f);
    EXPECT_NEAR(direction.y, pLoaded->m_vDirection.y, 1e-5f);
    // Load() is given no separate size. It comes from the length of the stored direction, just as
    // a direction of (30, 0) gives size 30 in a later test.
    EXPECT_FLOAT_EQ(50.0f, pLoaded->m_fSize);
}

TEST_F(FaceTest, AFreedFaceTakenAgainBuildsFreshClipOns)
{
    CPowderGroup* pGroup = Disc(kDiscCentre, 45.0f);
    pGroup->UpdateCenterAndVelocity();
    CJellyFace* pFace = FitFace(pGroup);
    ASSERT_NE(nullptr, pFace);
    manager.FreeFace(pFace);
    pGroup->m_pFace = nullptr;
    // Freeing hands back the eyes and the mouth and drops the group, so the next fit has to take
    // new clip-ons.
    EXPECT_EQ(nullptr, pFace->m_pEyes);
    EXPECT_EQ(nullptr, pFace->GetMouth());
    EXPECT_EQ(nullptr, pFace->GetGroup());
    CJellyFace* pAgain = FitFace(pGroup);
    ASSERT_EQ(pFace, pAgain) << "first fit hands the same record out";
    EXPECT_NE(nullptr, pAgain->m_pEyes);
    EXPECT_NE(nullptr, pAgain->GetMouth());
}

// A face placed at another size (a stored round, a tool) and freed must not carry that size to its next
// body: the next fitting works at the game's size.
TEST_F(FaceTest, AFaceTakenAgainFitsAtTheGamesSizeNotItsLastBodys)
{
    CPowderGroup* pFirst = Disc(kDiscCentre, 45.0f);
    pFirst->UpdateCenterAndVelocity();
    CJellyFace* pFace = manager.AllocateFace();
    pFirst->m_pFace = pFace;
    const D3DXVECTOR2 vAt = pFirst->m_vCentre + D3DXVECTOR2(0.0f, 15.0f);
    ASSERT_TRUE(pFace->Load(pFirst, vAt.x, vAt.y, 30.0f, 0.0f));
    ASSERT_FLOAT_EQ(30.0f, pFace->m_fSize);
    manager.FreeFace(pFace);
    pFirst->m_pFace = nullptr;
    EXPECT_FLOAT_EQ(kJellyFaceSize, pFace->m_fSize);
    EXPECT_EQ(D3DXVECTOR2(0.0f, 0.0f), pFace->m_vDirection);

    CPowderGroup* pSecond = Disc(kDiscCentre + D3DXVECTOR2(300.0f, 0.0f), 45.0f);
    pSecond->UpdateCenterAndVelocity();
    CJellyFace* pAgain = FitFace(pSecond);
    // Without the same record the size checks below would prove nothing, as another one never had
    // the size of 30.
    ASSERT_EQ(pFace, pAgain) << "the pool hands the same record out";
    EXPECT_FLOAT_EQ(kJellyFaceSize, pAgain->GetFaceBox().m_fWidth);
    EXPECT_FLOAT_EQ(kJellyFaceSize, pAgain->m_fSize);
}

TEST_F(FaceTest, AFaceWithoutClipOnsIsNotPlaced)
{
    CPowderGroup* pGroup = Disc(kDiscCentre, 45.0f);
    pGroup->UpdateCenterAndVelocity();
    std::vector<CJellyClipOn*> taken;
    // Empties the clip-on pool, so that the fit finds nothing for eyes or mouth. The clip-ons are
    // given back at the end for later users of the pool.
    while (CJellyClipOn* pClipOn = AllocClipOn())
        taken.push_back(pClipOn);
    EXPECT_EQ(nullptr, FitFace(pGroup));
    EXPECT_EQ(nullptr, pGroup->m_pFace);
    for (CJellyClipOn* pClipOn : taken)
        FreeClipOn(pClipOn);
}

namespace
{
int StuckBalls(const CPowderGroup& group)
{
    int n = 0;
    for (std::uint32_t i = 0; i < group.m_dwNumBalls; ++i)
        n += group.m_Balls[static_cast<int>(i)]->IsStuck() ? 1 : 0;
    return n;
}
} // namespace

// The face steers the sticky rule: a Drobble sticks to a platform top only when it lands face up.
TEST_F(FaceTest, ADrobbleSticksToAPlatformTopOnlyWithItsFaceUp)
{
    world->AddFloor(0.0f, 1800.0f, 200.0f);
    // The sign of fDirection turns the face: 50 is upright with its centre 20 above the middle of
    // the disc, -50 is turned half round with its centre 20 below. Zero means that no face is
    // made.
    const struct
    {
        const char* pszFace;
        float fX;
        float fDirection;
    } cases[] = {{"face up", 300.0f, 50.0f}, {"upside down", 800.0f, -50.0f}, {"no face", 1300.0f, 0.0f}};
    CPowderGroup* apGroups[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        const auto& c = cases[i];
        const D3DXVECTOR2 centre(c.fX, 260.0f);
        apGroups[i] = Disc(centre, 45.0f);
        apGroups[i]->UpdateCenterAndVelocity();
        if (c.fDirection == 0.0f)
            continue;
        CJellyFace* pFace = manager.AllocateFace();
        apGroups[i]->m_pFace = pFace;
        const D3DXVECTOR2 top = centre + D3DXVECTOR2(0.0f, c.fDirection > 0.0f ? 20.0f : -20.0f);
        ASSERT_TRUE(pFace->Load(apGroups[i], top.x, top.y, c.fDirection, 0.0f)) << c.pszFace;
    }
    world->RunFor(1.5f);
    EXPECT_GT(StuckBalls(*apGroups[0]), 0) << cases[0].pszFace;
    EXPECT_EQ(0, StuckBalls(*apGroups[1])) << cases[1].pszFace;
    EXPECT_EQ(0, StuckBalls(*apGroups[2])) << cases[2].pszFace;
}
