#pragma once

// Shared by the spawning and round flow tests: a level world whose groups come from the scene's pool
// (as the round spawner's do), a named sticky line, a game manager with a face pool, and helpers that
// read rounds from text and describe records and live bodies for comparison.

#include "powder/Round/GameRound.h"
#include "powder/scenes/CollisionScene.h"
#include "testkit/game/RecordingFace.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace round_spawn_test
{

// A round file: the XML header, then the given elements inside <Round Seconds="30">.
std::string RoundText(const std::string& elements);
// A powder of n balls in a row 10 apart at height y (numbered from nFirstBall round-wide) with a spring
// between every neighbouring pair and a counter-clockwise element over every three in a row.
std::string RowPowderText(int nBalls, int nFirstBall, float y, const std::string& powderAttributes = "");
// The records of a round as text, every value in full; ball and powder numbers as stored.
std::string DescribeRecords(const CGameRound& round);

class RoundSpawnTest : public ::testing::Test
{
protected:
    static constexpr const char* kRailName = "Rail";

    void SetUp() override;
    void TearDown() override;

    CGameScene& Scene() { return world->Scene(); }
    // The round read from text; fails the test when the text is refused.
    std::unique_ptr<CGameRound> Read(const std::string& text);
    // Every group of the scene leaves play and the removed records go back to their pools.
    void ClearScene();
    // Takes the recording faces off their groups (faces cannot go back to a pool yet).
    void TakeOffFaces();
    int BallsUsed();
    int SpringsUsed();
    int ElementsUsed();

    // Declared first: the scene's groups may still hold voices when the scene goes.
    CRecordingSoundPlayer sounds;
    CRecordingFacePool faces;
    std::unique_ptr<CCollisionScene> world;
    // Made after the world: a scene made while a game manager runs would read the palette files.
    std::unique_ptr<CRecordingGameManager> manager;
    CLineObject* pRail = nullptr;
};

} // namespace round_spawn_test
