#pragma once

#include <cstddef>

struct TParticle;

// The particle records a particle system leaves, kept for the next one, so that a level loaded after
// another does not clear the whole buffer (about 7 MB) again: only the records the last system wrote
// are cleared. Any thread may keep and take records.

// Records [nFirst, nEnd) a system may have written.
struct TParticleRecordRange
{
    std::size_t nFirst;
    std::size_t nEnd;
};

// nCount records, every byte zero: the kept ones when there are that many, else new ones (the kept
// ones are then left for a system of their size). Null when memory runs out.
TParticle* TakeZeroedParticleRecords(std::size_t nCount);

// Takes over nCount records that are zero outside the written ranges: clears those ranges and keeps
// the records for the next system in place of the ones kept before (those are freed).
void KeepParticleRecords(TParticle* pRecords, std::size_t nCount, const TParticleRecordRange* pWritten,
                         std::size_t nRanges);
