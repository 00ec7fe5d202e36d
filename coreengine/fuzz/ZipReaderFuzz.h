#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Opens one input as a package with an index cache beside it and reads every entry, checking that
// nothing is written outside the buffers handed out; a broken rule stops the process so the fuzzer
// reports it. Input: a little-endian u32 k, then k bytes of package (fewer when the input is
// shorter), then the index cache file's bytes. Returns 0, as libFuzzer expects.
int ZipReaderFuzzOne(const std::uint8_t* data, std::size_t size);

// What reading one input gave, for tests that judge more than the rules above.
struct ZipFuzzEntry
{
    enum class Outcome
    {
        kRead,     // `bytes` holds the entry
        kRefused,  // the extraction failed; `lastError` is what it left
        kSizeOnly, // too large to extract here: only its size was asked
    };
    std::string name;
    std::uint32_t size = 0;
    Outcome outcome = Outcome::kSizeOnly;
    std::string bytes;
    unsigned long lastError = 0;
};
struct ZipFuzzResult
{
    std::string packagePath;
    bool opened = false;
    std::vector<ZipFuzzEntry> entries;
};
// The same as ZipReaderFuzzOne, reporting what happened.
ZipFuzzResult ZipReaderFuzzRead(const std::uint8_t* data, std::size_t size);
