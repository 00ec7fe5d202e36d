/*
 * Replays the stored clip seeds through the fuzz entry, then reads each seed again with ReadClip
 * and checks the outcome against a fixed list of file names. An empty reason string means the clip
 * was read and a non-empty one that it was refused, so a new undamaged seed must also be added to
 * that list.
 */
#include "powder/Clips/ClipReader.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/fuzz/ClipFileFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

const char kClipCorpus[] = RE_SOURCE_DIR "/powder/fuzz/corpus/clip";

TEST(ClipFileFuzzCorpus, ReplaysEverySeed)
{
    EXPECT_GT(fuzzcorpus::RunFuzzEntryOverCorpus(kClipCorpus, ClipFileFuzzOne), 5u);
}

// The whole seeds are read (and, by the fuzz body, written back to the same bytes); every other seed
// is damaged and refused.
TEST(ClipFileFuzzCorpus, TheWholeSeedsAreReadAndTheDamagedOnesRefused)
{
    const std::set<std::string> whole = {"cinematic_format.bin",  "empty.bin",
                                         "every_payload.bin",     "opening_only.bin",
                                         "snapshot_no_balls.bin", "snapshot_three_balls.bin"};
    int nRefused = 0;
    for (const std::filesystem::path& file : fuzzcorpus::CorpusFiles(kClipCorpus))
    {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        CEventRecorder recorder(0, 1);
        const std::string reason = ReadClip(bytes.data(), bytes.size(), 1, recorder);
        const bool bWhole = whole.count(file.filename().string()) != 0;
        EXPECT_EQ(bWhole, reason.empty()) << file.filename() << ": " << reason;
        nRefused += reason.empty() ? 0 : 1;
    }
    // Without this floor the test would still pass on a folder that had lost its damaged seeds, as
    // the loop only judges the files it finds.
    EXPECT_GE(nRefused, 10);
}

} // namespace
