#pragma once

#include <chrono>

// How long one worker polls for its next job before it sleeps, learnt from how long it actually
// waited. Polling only pays when the next job comes within the poll; when jobs come further apart
// (a long serial stretch between two hand-overs, or an idle pool) the poll is wasted processor time,
// and on a busy machine it also costs the worker its priority with the scheduler, so the wake-up
// that follows is served later. The budget therefore grows while waits stay within the longest
// poll and shrinks while they do not.
class CWorkerPollBudget
{
public:
    static constexpr std::chrono::nanoseconds kLongest = std::chrono::microseconds(100);

    std::chrono::nanoseconds Current() const { return m_Current; }
    // Takes in how long the worker waited for its last signal, polling and sleeping together.
    void Learn(std::chrono::nanoseconds waited);

private:
    std::chrono::nanoseconds m_Current = kLongest;
};
