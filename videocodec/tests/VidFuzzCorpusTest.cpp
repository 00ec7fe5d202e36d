/*
 * Runs each regular file of the corpus directory through the fuzz entry point in sorted path order
 * and expects 0 from it, after checking that at least ten files were found.
 */
#include "videocodec/fuzz/VidOpenFuzz.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

// The fuzz target's seeds (encoder output, truncated and lying variants) replayed under the sanitizers.
TEST(VidFuzzCorpus, EverySeedReplays)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(RE_SOURCE_DIR "/videocodec/fuzz/corpus/zvd"))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 10u);
    for (const std::filesystem::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        // An empty vector's data() may be null, so an empty file is passed as the address of one
        // real byte with size 0.
        const std::uint8_t none = 0;
        EXPECT_EQ(0, VidOpenFuzzOne(bytes.empty() ? &none : bytes.data(), bytes.size())) << file;
    }
}

} // namespace
