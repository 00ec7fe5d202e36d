// A collision line following a pivot animation read from a file, through the physics' interface.

#include "powder/Animation/AnimationSequence.h"
#include "powder/Animation/tests/AnimationTestSupport.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LayerFrame.h"
#include "powder/Physics/LineObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using animation_test::AnimationFiles;

namespace
{

constexpr float kStep = 1.0f / 60.0f;

// Two keys a quarter of the layer apart: the pivot rises by 270 level units (a quarter of 1080) in one
// second.
const char kRisingFile[] = "<AnimationSequence AnimationMode=\"2\" NumKeyFrames=\"2\">"
                           "<KeyFrame Time=\"0\" Qw=\"1\" Sx=\"1\" Sy=\"1\" Sz=\"1\" Tx=\"0.5\" Ty=\"0.5\"/>"
                           "<KeyFrame Time=\"1\" Qw=\"1\" Sx=\"1\" Sy=\"1\" Sz=\"1\" Tx=\"0.5\" Ty=\"0.25\"/>"
                           "</AnimationSequence>";

class LinePivot : public AnimationFiles
{
protected:
    void SetUp() override
    {
        AnimationFiles::SetUp();
        const D3DXVECTOR2 points[] = {{800.0f, 500.0f}, {1000.0f, 500.0f}};
        line.SetPoints(points, 2, 1.0f);
        line.RegisterSegments(grid);
        WriteFile("Rise.XML", kRisingFile);
    }

    void Start(bool bLoop)
    {
        auto sequence = std::make_unique<CAnimationSequence>();
        ASSERT_EQ(sequence->LoadXML("Rise.XML"), 1) << LogText();
        // The line object sets the mode from its own loop setting.
        sequence->SetPlayMode(bLoop ? IAnimationSequence::kPlayLoop : IAnimationSequence::kPlayOnce);
        line.m_bLoopAnim = bLoop ? 1 : 0;
        line.StartAnimation(sequence.release(), TLayerFrame());
        line.m_bAnimRunning = 1;
    }

    GridHolder grid{-50.0f, -50.0f, 1970.0f, 1130.0f, 200, 120};
    CLineObject line;
};

} // namespace

TEST_F(LinePivot, ANonLoopingLineRisesAndStopsAtTheLastKey)
{
    Start(false);
    int nSteps = 0;
    while (line.m_bAnimRunning && nSteps < 600)
    {
        line.UpdateAnimation(kStep, &grid);
        ++nSteps;
    }
    EXPECT_EQ(line.m_bAnimRunning, 0);
    EXPECT_NEAR(static_cast<float>(nSteps) * kStep, 1.0f + kStep, 1.5f * kStep);
    EXPECT_NEAR(line.m_pPoints[0].x, 800.0f, 1e-3f);
    EXPECT_NEAR(line.m_pPoints[0].y, 770.0f, 1e-3f);
    EXPECT_NEAR(line.m_pPoints[1].y, 770.0f, 1e-3f);
}

TEST_F(LinePivot, ALoopingLineComesBackToItsStart)
{
    Start(true);
    float fHighest = 0.0f;
    for (int step = 0; step < 90; ++step)
    {
        line.UpdateAnimation(kStep, &grid);
        fHighest = std::max(fHighest, line.m_pPoints[0].y);
    }
    EXPECT_EQ(line.m_bAnimRunning, 1);
    EXPECT_GT(fHighest, 765.0f) << "it reached the top";
    // 1.5 s into a one-second loop: about halfway up again.
    EXPECT_NEAR(line.m_pPoints[0].y, 500.0f + 135.0f, 15.0f);
}
