/*
 * Keeps at most one block of zeroed particle records between owners, so that a request for the
 * same count skips the allocation and the clearing. KeepParticleRecords clears the written ranges
 * and swaps its block in; TakeZeroedParticleRecords swaps it out again. The mutex covers only the
 * swaps, while clearing and freeing happen outside it.
 */
#include "powder/Effects/ParticleRecordShelf.h"

#include "coreengine/Templates/AlignedMemory.h"
#include "powder/Effects/Particle.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace
{
struct TKeptRecords
{
    TParticle* pRecords = nullptr;
    std::size_t nCount = 0;
};

// The kept records, freed with the process.
class CKeptParticleRecords
{
public:
    ~CKeptParticleRecords() { AlignedFree(m_Kept.pRecords); }

    TKeptRecords Exchange(TKeptRecords records)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return std::exchange(m_Kept, records);
    }

    // The kept records when there are nCount of them; nothing otherwise.
    TKeptRecords TakeIfSized(std::size_t nCount)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Kept.pRecords || m_Kept.nCount != nCount)
            return {};
        // Leaves nothing kept, so the same block cannot be handed out twice.
        return std::exchange(m_Kept, TKeptRecords{});
    }

private:
    std::mutex m_Mutex;
    TKeptRecords m_Kept;
};

CKeptParticleRecords& KeptRecords()
{
    static CKeptParticleRecords kept;
    return kept;
}
} // namespace

TParticle* TakeZeroedParticleRecords(std::size_t nCount)
{
    if (TParticle* pKept = KeptRecords().TakeIfSized(nCount).pRecords)
        return pKept;
    const std::size_t bytes = nCount * sizeof(TParticle);
    auto* pRecords = static_cast<TParticle*>(AlignedAlloc(bytes));
    if (pRecords)
        std::memset(static_cast<void*>(pRecords), 0, bytes);
    return pRecords;
}

void KeepParticleRecords(TParticle* pRecords, std::size_t nCount, const TParticleRecordRange* pWritten,
                         std::size_t nRanges)
{
    if (!pRecords)
        return;
    for (std::size_t i = 0; i < nRanges; ++i)
    {
        // Ranges are cut to the block: with nCount 100, [90, 120) clears records 90 to 99, and a
        // range that is empty or starts at 100 clears nothing.
        const std::size_t nEnd = pWritten[i].nEnd < nCount ? pWritten[i].nEnd : nCount;
        if (pWritten[i].nFirst < nEnd)
            std::memset(static_cast<void*>(pRecords + pWritten[i].nFirst), 0,
                        (nEnd - pWritten[i].nFirst) * sizeof(TParticle));
    }
    AlignedFree(KeptRecords().Exchange({pRecords, nCount}).pRecords);
}
