#pragma once

// Shared by the round file tests: a scene holding one named collision line of three segments, a fresh
// working folder, and helpers that read round files from text and write rounds to text.

#include "powder/Round/GameRound.h"
#include "powder/tests/SceneFixture.h"
#include "testkit/TempDir.h"

#include <memory>
#include <string>

namespace round_file_test
{

inline constexpr const char* kRailName = "Rail";
inline constexpr std::uint32_t kRailSegments = 3;

// A round file: the XML header, then the given elements inside <Round Seconds="30">.
std::string RoundText(const std::string& elements);
// A powder of n balls in a row (numbered from nFirstBall round-wide) with one spring between its
// first two balls.
std::string PowderText(int nBalls, int nFirstBall, const std::string& powderAttributes = "");
// A group of the given members.
std::string GroupText(const std::string& members, const std::string& inner = "");

class RoundFileTest : public SceneTest
{
protected:
    void SetUp() override;

    // The round read from the text; the problem stays in `problem`.
    std::unique_ptr<CGameRound> Read(const std::string& text);
    // The whole file as the round writer produces it.
    static std::string Write(const CGameRound& round);

    TRoundFileProblem problem;
    testkit::TempDir m_Dir;
    testkit::ScopedWorkingDir m_InDir{m_Dir.Path()};
};

} // namespace round_file_test
