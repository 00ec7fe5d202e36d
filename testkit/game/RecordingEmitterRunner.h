#pragma once

#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/EmitterRunner.h"

#include <vector>

// An emitter runner for tests: keeps a copy of the emitter's settings at every run. Install it on the
// scene's particle system (m_pEmitterRunner) and take it off before it goes.
class CRecordingEmitterRunner final : public IEmitterRunner
{
public:
    void RunEmitter(CBaseEmitter& emitter) override { m_Runs.push_back(emitter); }

    std::vector<CBaseEmitter> m_Runs;
};
