#pragma once

class CBaseEmitter;

// Runs an emitter's continuous emission for one step. The particle renderer installs one on the
// particle system; without it (headless scenes) emitters are aimed but emit nothing.
class IEmitterRunner
{
public:
    virtual ~IEmitterRunner() = default;
    virtual void RunEmitter(CBaseEmitter& emitter) = 0;
};
