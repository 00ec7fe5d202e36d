#pragma once

#include <cstddef>
#include <cstdint>

// Reads every "TutorialElement" of one input as a round file holds them, links them, writes them
// back and reads the result again, checking what must hold for any input; a broken rule stops the
// process so the fuzzer reports it. Returns 0, as libFuzzer expects.
int TutorialElementFuzzOne(const std::uint8_t* data, std::size_t size);
