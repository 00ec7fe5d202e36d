#pragma once

struct TParticle;

// The record buffer of the particle system. The scene installs the particle system itself (its own
// buffer, which the renderer draws from) in every scene, headless ones too; tests may install one
// that keeps only the records written.
class IParticleRecords
{
public:
    virtual ~IParticleRecords() = default;
    // The record at an index of the shared buffer (an index that a reservation returned).
    virtual TParticle& Record(int nIndex) = 0;
};
