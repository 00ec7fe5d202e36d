#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as the rank file ("Ranks.XML") and checks that the list the rank bar searches is
// never empty and always ascending, and that every search answers with a listed rank, whatever the bytes. A
// broken rule stops the process so the fuzzer reports it. Returns 0, as libFuzzer expects.
int RanksFuzzOne(const std::uint8_t* data, std::size_t size);
