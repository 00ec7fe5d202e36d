#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The pad walk through the front end, run by the game's program on the null device over the sample
// content: every menu state it enters is left again, the event among them (its intro, the pause, its
// end into the score screen), and walk.log lists the pictures.

namespace
{

const std::string kProgram = RE_GAME_PROGRAM;
// The scripted pad does not reach the game's key tables without a window, so the null device plays the
// walk on the keys the pad's buttons stand for (A Return, B Escape, the D-pad the arrows).
std::string OnTheKeys(const std::string& line)
{
    static const std::regex pad(R"(^pad (A|B|UP|DOWN|LEFT|RIGHT|START)( for \d+)?$)");
    std::smatch match;
    if (line == "pad-only" || line == "plug")
        return "";
    if (!std::regex_match(line, match, pad))
        return line;
    const std::string button = match[1];
    const std::string key =
        button == "A" ? "RETURN" : (button == "B" || button == "START" ? "ESCAPE" : button);
    return "key " + key + std::string(match[2]);
}

std::string WalkOnTheKeys()
{
    std::ifstream in(std::string(RE_SOURCE_DIR) + "/content/Scripts/frontend-walk-pad.txt");
    std::ostringstream out;
    for (std::string line; std::getline(in, line);)
        out << OnTheKeys(line) << '\n';
    return out.str();
}

struct TStateChange
{
    int nFrom;
    int nTo;
};

std::vector<TStateChange> StateChangesIn(const std::string& log)
{
    static const std::regex change(R"(GameMenu::SetState: menu state (\d+) -> (\d+))");
    std::vector<TStateChange> changes;
    for (std::sregex_iterator it(log.begin(), log.end(), change), end; it != end; ++it)
        changes.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
    return changes;
}

TEST(FrontEndWalk, TheWalkReachesAndLeavesEveryMenuStateOfTheFrontEnd)
{
    testkit::TempDir folder;
    testkit::ScopedWorkingDir workingDir{folder.Path()};
    std::filesystem::create_directory_symlink(RE_BUILT_DATA_DIR, folder.Path() / "Data");
    const std::string script = WalkOnTheKeys();
    ASSERT_FALSE(script.empty()) << "the walk script is missing";
    std::ofstream(folder.Path() / "walk.txt") << script;

    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("RE_AUDIO_OUTPUT", "null", 1);
    setenv("RE_D3D9_BACKEND", "null", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder.Path() / "cache").c_str(), 1);
    setenv("RE_INPUT_SCRIPT", (folder.Path() / "walk.txt").c_str(), 1);
    setenv("REZ_DEVELOPER_KEYS", "1", 1);
    setenv("RE_TEST_SCREENSHOTS", (folder.Path() / "shots").c_str(), 1);
    const testkit::ProgramRun run = testkit::RunProgram({kProgram});
    for (const char* name : {"ASAN_OPTIONS", "SDL_VIDEODRIVER", "RE_INPUT_SCRIPT", "RE_D3D9_BACKEND",
                             "REZ_DEVELOPER_KEYS", "RE_TEST_SCREENSHOTS"})
        unsetenv(name);
    EXPECT_EQ(0, run.exitCode) << run.err;

    const std::vector<TStateChange> changes =
        StateChangesIn(testkit::ReadWholeFile(folder.Path() / "debug.txt"));
    std::set<int> entered;
    std::set<int> left;
    for (const TStateChange& change : changes)
    {
        entered.insert(change.nTo);
        left.insert(change.nFrom);
    }
    // The menus lead to DrobbleTV through the leaderboards (5); nothing enters state 4 any more. The end
    // screen (19) is the last state of the run.
    for (int state : {3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 18, 21})
    {
        EXPECT_TRUE(entered.count(state)) << "state " << state << " never reached";
        EXPECT_TRUE(left.count(state)) << "state " << state << " never left";
    }
    const std::string log = testkit::ReadWholeFile(folder.Path() / "shots" / "walk.log");
    EXPECT_NE(std::string::npos, log.find("state-16 state 16")) << "walk.log:\n" << log;
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(19, changes.back().nTo);
}

} // namespace
