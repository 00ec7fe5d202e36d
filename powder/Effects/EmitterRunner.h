#pragma once

class CBaseEmitter;

// Runs an emitter's continuous emission for one step. The scene installs the particle system's own
// (CParticleEmitterRunner, the emitter's Update) when it makes the system; tests may install a
// recording one. Without one emitters are aimed but emit nothing.
class IEmitterRunner
{
public:
    virtual ~IEmitterRunner() = default;
    virtual void RunEmitter(CBaseEmitter& emitter) = 0;
};
