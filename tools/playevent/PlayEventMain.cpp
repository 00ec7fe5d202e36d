// re-playevent: the sample rounds event played headless by a scripted player, from the first round to
// the score menu and a restart, then the attempt's whole-level recording replayed update by update.
// With --commit the player's real profile takes the result over the online service; with --watch it
// replays a board row's shared clip instead.

#include "PlayEventOnline.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/scenes/RoundsEventPlay.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace
{
// Three minutes of play per attempt: the event ends well before.
constexpr int kLongestUpdates = 60 * 180;

int Usage()
{
    std::fprintf(stderr, "usage: re-playevent [THEME/STAGE/EVENT] [--commit | --watch RANK]\n"
                         "  run from the folder that holds Data/; the event defaults to "
                         "W01_Sample/S01_Basics/E07_Rounds\n"
                         "  --commit  the result goes to the player's profile and the online service\n"
                         "  --watch   replays the shared clip of the event board's row at RANK\n");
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

namespace
{
int Watch(const THeadlessLevelOptions& options, int nRank)
{
    COnlineSession session;
    std::string error;
    std::vector<std::string> lines;
    const bool bDone = session.Start(error) && WatchBoardClip(session, options, nRank, lines, error);
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    if (!bDone)
        std::fprintf(stderr, "re-playevent: %s\n", error.c_str());
    return bDone ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    THeadlessLevelOptions options;
    // The play shows what a player would see: the hints the rounds give come from the game's services.
    options.bGameRoundServices = true;
    bool bCommit = false;
    int nWatchRank = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--commit")
            bCommit = true;
        else if (arg == "--watch" && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            nWatchRank = std::atoi(argv[++i]);
        else if (arg.rfind("--", 0) == 0 || i > 1 + (bCommit ? 1 : 0))
            return Usage();
        else
            options.eventPath = arg;
    }
    if (bCommit && nWatchRank > 0)
        return Usage();
    if (nWatchRank > 0)
        return Watch(options, nWatchRank);

    COnlineSession session;
    std::unique_ptr<CCommitObserver> pCommit;
    std::string error;
    if (bCommit)
    {
        if (!session.Start(error))
        {
            std::fprintf(stderr, "re-playevent: %s\n", error.c_str());
            return 1;
        }
        pCommit = std::make_unique<CCommitObserver>(session);
    }
    TRoundsEventPlay play;
    if (!PlayRoundsEvent(options, kLongestUpdates, play, error, pCommit.get()))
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
    if (pCommit)
    {
        for (const std::string& line : pCommit->lines)
            std::printf("%s\n", line.c_str());
        if (!pCommit->bFlushed)
            return 1;
    }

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
    for (const auto& [pszWhat, faces] : {std::pair{"attempt", play.faces}, std::pair{"replay", replay.faces}})
    {
        std::printf("%s faces: %d placed, %d refitted, %d given up\n", pszWhat, faces.nPlaced,
                    faces.nRefitted, faces.nGivenUp);
    }
    const bool bSound = play.bRestartCleared && nFirst < 0 && replay.bDesync == 0;
    return bSound ? 0 : 1;
}
