#pragma once

#include "coreengine/ThreadWork/WorkItem.h"

#include <atomic>
#include <cstdint>

// One job cut into many small slices that the calling thread and whichever workers are free take one
// at a time from a shared counter, so a worker that comes late or is held up by the system takes
// fewer slices instead of holding up the job. There is one open job at a time. Workers find it
// without a queue: they watch the job's state word while they poll, and join with one
// compare-exchange; the caller waits only for the workers that joined, never for one that is asleep
// or busy elsewhere.
//
// The state word holds the job number (upper half), an open bit and the count of joined helpers, so a
// helper can only join the job it saw open: once the caller closes it, or opens the next one, the
// exchange fails.
class CSliceTeam
{
public:
    // Opens a job of nSlices slices; each slice k runs as pfnFunc(k, k + 1, pUser). False when another
    // job is open (the caller then runs the slices itself).
    bool Open(TRangeWorkFunc pfnFunc, uint32_t nSlices, void* pUser);
    // Takes and runs slices until none is left; the caller and every joined helper call it.
    void RunSlices() { TakeSlices(); }
    // Closes the job and waits for the helpers that joined to finish their slices.
    void Close();

    // A job is open that this helper, who last saw job nSeen, has not joined yet.
    bool HasWorkFor(uint32_t nSeen) const
    {
        const uint64_t nState = m_nState.load(std::memory_order_acquire);
        return (nState & kOpenBit) != 0 && JobOf(nState) != nSeen;
    }
    // Joins the open job, runs slices and leaves. nSeen becomes the job number it saw.
    void Help(uint32_t& nSeen);
    // Slices that helpers (not the callers) have run so far.
    uint64_t HelpedSlices() const { return m_nHelpedSlices.load(std::memory_order_relaxed); }

private:
    // Runs slices until none is left; returns how many it ran.
    uint32_t TakeSlices();

    static constexpr uint64_t kOpenBit = uint64_t{1} << 31;
    static constexpr uint64_t kJoinedMask = kOpenBit - 1;
    static uint32_t JobOf(uint64_t nState) { return static_cast<uint32_t>(nState >> 32); }

    alignas(64) std::atomic<uint64_t> m_nState{0};
    alignas(64) std::atomic<uint32_t> m_nNextSlice{0};
    alignas(64) std::atomic<uint32_t> m_nFinished{0};
    // Written by the caller before it opens the job, read by helpers after they joined.
    TRangeWorkFunc m_pfnFunc = nullptr;
    void* m_pUser = nullptr;
    uint32_t m_nSlices = 0;
    std::atomic<bool> m_bBusy{false};
    std::atomic<uint64_t> m_nHelpedSlices{0};
};
