#pragma once

#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleRecords.h"

#include <map>

// A particle record buffer for tests: only the records written exist. Install it on the scene's
// particle system (m_pRecords) and take it off before it goes.
class CRecordingParticleRecords final : public IParticleRecords
{
public:
    TParticle& Record(int nIndex) override { return m_Records[nIndex]; }

    std::map<int, TParticle> m_Records;
};
