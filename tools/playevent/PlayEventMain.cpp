// re-playevent: the sample rounds event played headless by a scripted player, from the first round to
// the score menu and a restart, then the attempt's whole-level recording replayed update by update.

#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/JellyFace.h"
#include "powder/scenes/RoundsEventPlay.h"

#include <cstdio>
#include <string>
#include <utility>

namespace
{
// Two minutes of play: the event ends well before.
constexpr int kLongestUpdates = 60 * 120;

int Usage()
{
    std::fprintf(stderr, "usage: re-playevent [THEME/STAGE/EVENT]\n"
                         "  run from the folder that holds Data/; the event defaults to "
                         "W01_Sample/S01_Basics/E07_Rounds\n");
    return 2;
}

// The first update whose hashes differ, or -1.
int FirstDifference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        if (a[i] != b[i])
            return static_cast<int>(i);
    }
    return a.size() == b.size() ? -1 : static_cast<int>(n);
}
} // namespace

int main(int argc, char** argv)
{
    THeadlessLevelOptions options;
    if (argc > 2)
        return Usage();
    if (argc == 2)
        options.eventPath = argv[1];

    TRoundsEventPlay play;
    std::string error;
    FaceTally() = TFaceTally();
    if (!PlayRoundsEvent(options, kLongestUpdates, play, error))
    {
        for (const std::string& line : play.lines)
            std::printf("%s\n", line.c_str());
        std::fprintf(stderr, "re-playevent: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& line : play.lines)
        std::printf("%s\n", line.c_str());
    std::printf("attempt: %d updates, %.2f s simulated\n", play.nUpdates,
                static_cast<double>(play.fSimulatedSeconds));

    const TFaceTally attemptFaces = FaceTally();
    FaceTally() = TFaceTally();
    TRoundsEventReplay replay;
    if (!ReplayRoundsEvent(options, std::move(play.pClip), play.nUpdates, replay, error))
    {
        std::fprintf(stderr, "re-playevent: the replay failed: %s\n", error.c_str());
        return 1;
    }
    int nEqual = 0;
    for (std::size_t i = 0; i < replay.hashes.size() && i < play.hashes.size(); ++i)
        nEqual += replay.hashes[i] == play.hashes[i] ? 1 : 0;
    const int nFirst = FirstDifference(play.hashes, replay.hashes);
    const std::string first = nFirst < 0 ? "none" : "update " + std::to_string(nFirst);
    std::printf("replay: %d updates, %d hashes equal, first difference %s, desync %u\n",
                static_cast<int>(replay.hashes.size()), nEqual, first.c_str(), replay.bDesync);
    // Drops and confetti come from the free random generator: they fly differently in the replay, and
    // the bodies must not notice.
    for (const auto& [pszWhat, tally] :
         {std::pair{"attempt", play.particles}, std::pair{"replay", replay.particles}})
    {
        std::printf("%s particles: %u drops and %u confetti emitted, at most %u and %u alive at once\n",
                    pszWhat, tally.nDrops, tally.nConfetti, tally.nMostDrops, tally.nMostConfetti);
    }
    // The faces steer the sticky rule: the replay places, refits and gives them up alike.
    for (const auto& [pszWhat, faces] :
         {std::pair{"attempt", attemptFaces}, std::pair{"replay", FaceTally()}})
    {
        std::printf("%s faces: %d placed, %d refitted, %d given up\n", pszWhat, faces.nPlaced,
                    faces.nRefitted, faces.nGivenUp);
    }
    const bool bSound = play.bRestartCleared && nFirst < 0 && replay.bDesync == 0;
    return bSound ? 0 : 1;
}
