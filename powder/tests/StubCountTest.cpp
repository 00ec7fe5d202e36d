#include "powder/NotBuiltYet.h"
#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Operations of the game that are declared but not built yet, and pictures of neighbours not drawn yet. Each
// change that builds some of them lowers this number; scripts/list-stubs.sh lists them.
constexpr int kExpectedStubCount = 0;

int CountStubsIn(const std::filesystem::path& file)
{
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (const std::string marker : {"NOT_BUILT_YET(\"", "NOT_DRAWN_YET(\""})
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
            ++n;
    return n;
}

// The same files the listing script reads: the game's sources, without its tests and the macro itself.
int CountStubsInTheGame()
{
    const std::filesystem::path root = std::filesystem::path(RE_SOURCE_DIR) / "powder";
    int n = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        const std::filesystem::path& path = entry.path();
        const std::string ext = path.extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        if (path.filename() == "NotBuiltYet.h" || path.filename() == "NotDrawnYet.h" ||
            path.string().find("/tests/") != std::string::npos)
            continue;
        n += CountStubsIn(path);
    }
    return n;
}

TEST(NotBuiltYet, StubCountMatchesTheRecordedCount)
{
    EXPECT_EQ(kExpectedStubCount, CountStubsInTheGame());
}

// The game reaches no stub any more; the marker itself must still stop the program by name.
TEST(NotBuiltYet, ReachingAStubReportsItsName)
{
    EXPECT_RUNTIME_ASSERT(NOT_BUILT_YET("CExample::Operation"), "CExample::Operation");
}

} // namespace
