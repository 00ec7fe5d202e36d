#pragma once

#include <cstddef>
#include <cstdint>

// Opens one input as a package with an index cache beside it and reads every entry, checking that
// nothing is written outside the buffers handed out; a broken rule stops the process so the fuzzer
// reports it. Input: a little-endian u32 k, then k bytes of package (fewer when the input is
// shorter), then the index cache file's bytes. Returns 0, as libFuzzer expects.
int ZipReaderFuzzOne(const std::uint8_t* data, std::size_t size);
