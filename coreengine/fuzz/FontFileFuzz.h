#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a binary font file and, when it is accepted, measures and lays out the input as
// text in each encoding with the font; every accepted glyph must lie on a page the font has. A
// broken rule stops the process so the fuzzer reports it. Returns 0, as libFuzzer expects.
int FontFileFuzzOne(const std::uint8_t* data, std::size_t size);
