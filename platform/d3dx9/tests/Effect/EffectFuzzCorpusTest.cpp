#include "platform/d3dx9/fuzz/EffectFuzz.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

// Replays every seed of the fuzz target under the sanitizers of the ordinary test run.
std::size_t ReplayCorpus(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files)
    {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        static const std::uint8_t kNothing = 0; // libFuzzer never passes a null pointer
        EffectFuzzOne(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    }
    return files.size();
}

TEST(EffectFuzzCorpus, Replays)
{
    EXPECT_GE(ReplayCorpus(RE_SOURCE_DIR "/platform/d3dx9/fuzz/corpus/effect"), 8u);
}

} // namespace
