#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads one input as the file the outside text editor left behind and checks that what comes back is
// UTF-8 within the round file's limit, that reading it again changes nothing, and that a sound text
// within the limit comes back as it was (up to a zero byte). A broken rule stops the process so the
// fuzzer reports it. Returns 0, as libFuzzer expects.
int ExchangeTextFuzzOne(const std::uint8_t* data, std::size_t size);

// The UTF-16 units of a UTF-8 text, each character counted as the game's decoder reads it.
int Utf16UnitsOf(const std::string& text);
