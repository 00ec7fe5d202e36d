#pragma once

struct TParticle;

// The record buffer of the particle system. The particle renderer installs it on the particle system
// with the records it draws; headless scenes have none, so what is reserved there is counted in its
// slice and written nowhere.
class IParticleRecords
{
public:
    virtual ~IParticleRecords() = default;
    // The record at an index of the shared buffer (an index that a reservation returned).
    virtual TParticle& Record(int nIndex) = 0;
};
