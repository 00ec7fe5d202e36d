// re-rounds: what an event's round files hold, their CRCs and the level CRC; and a round played
// headless with pictures of its groups flying in.

#include "tools/rounds/EventLevel.h"
#include "tools/rounds/RoundsOptions.h"
#include "tools/rounds/RoundsPlay.h"
#include "tools/rounds/RoundsReport.h"
#include "tools/rounds/SettingsFileReport.h"

#include "powder/Round/GameRound.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One LED settings or colour file: its line, or why it was refused.
int ReportSettingsFile(const std::string& path, EEditorFileKind kind)
{
    std::string line;
    std::string error;
    const bool bRead = kind == EEditorFileKind::kLEDSettings ? DescribeLEDSettingsFile(path, line, error)
                                                             : DescribeColorsFile(path, line, error);
    if (!bRead)
    {
        std::fprintf(stderr, "re-rounds: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

// One round or bank file (or the event's LED settings or colours): its line, or why it was refused.
int ReportRoundFile(const std::string& path)
{
    const EEditorFileKind kind = KindOfEditorFile(path);
    if (kind != EEditorFileKind::kRoundOrBank)
        return ReportSettingsFile(path, kind);
    CGameRound* pRound = nullptr;
    TRoundFileProblem problem;
    if (!LoadRoundFile(String(path.c_str()), &pRound, &problem))
    {
        std::fprintf(stderr, "re-rounds: %s\n",
                     problem.IsSet() ? problem.Describe().c_str() : (path + ": no such file").c_str());
        return 1;
    }
    const std::unique_ptr<CGameRound> round(pRound);
    std::printf("%s\n", DescribeRound(*round, std::filesystem::path(path).filename().string()).c_str());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    TRoundsOptions options;
    std::string error;
    if (!ParseRoundsOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
    {
        std::fprintf(stderr, "re-rounds: %s\n%s", error.c_str(), RoundsUsage().c_str());
        return 2;
    }
    CLevelWithoutClips companions;
    if (!options.filePath.empty())
        return ReportRoundFile(options.filePath);
    CEventLevel level;
    std::vector<std::string> problems;
    if (!level.Load(options.eventFolder, options.mapPath, problems))
    {
        for (const std::string& problem : problems)
            std::fprintf(stderr, "re-rounds: %s\n", problem.c_str());
        return 1;
    }
    for (const std::string& line : DescribeLevel(level))
        std::printf("%s\n", line.c_str());
    if (!options.bPlay)
        return 0;
    std::vector<std::string> notes;
    std::vector<std::string> pictures;
    const bool bPlayed = PlayRound(level, options.play, notes, pictures, error);
    for (const std::string& note : notes)
        std::printf("%s\n", note.c_str());
    if (!pictures.empty())
        std::printf("%zu pictures, %s to %s\n", pictures.size(), pictures.front().c_str(),
                    pictures.back().c_str());
    if (!bPlayed)
    {
        std::fprintf(stderr, "re-rounds: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
