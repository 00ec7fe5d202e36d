#pragma once

// Runs a fuzz entry (the body of a libFuzzer target) over every file of a corpus folder, so the
// ordinary test run replays each target's seeds under the sanitizers without clang's fuzzer runtime.
//
//   TEST(XMLFuzzCorpus, Replays)
//   {
//       EXPECT_GT(fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/coreengine/fuzz/corpus/xml",
//       XmlParserFuzzOne), 0u);
//   }

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fuzzcorpus
{

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

// The regular files of the folder in name order; none when the folder is missing.
inline std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        if (entry.is_regular_file())
        {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Calls `entry` once with the bytes of every file and returns how many files were run.
inline std::size_t RunFuzzEntryOverCorpus(const std::filesystem::path& folder, FuzzEntry entry)
{
    const std::vector<std::filesystem::path> files = CorpusFiles(folder);
    for (const std::filesystem::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        // libFuzzer never passes a null pointer, even for an empty input.
        static const std::uint8_t kNothing = 0;
        entry(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    }
    return files.size();
}

} // namespace fuzzcorpus
