#pragma once

#include <chrono>
#include <emmintrin.h>

// Polls `ready` with the processor's pause hint until it holds or `budget` has passed; returns
// whether it held. A hand-over between threads that arrives within microseconds is far cheaper
// caught this way than through a sleep and a wake-up in the kernel, which in a virtual machine can
// cost more than the work handed over.
template <typename Pred> bool SpinUntil(Pred ready, std::chrono::nanoseconds budget)
{
    // Reading the clock costs tens of pauses; checking it once per round keeps the polling tight.
    constexpr int kPollsPerClockRead = 16;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (;;)
    {
        for (int i = 0; i < kPollsPerClockRead; ++i)
        {
            if (ready())
                return true;
            _mm_pause();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return ready();
    }
}
