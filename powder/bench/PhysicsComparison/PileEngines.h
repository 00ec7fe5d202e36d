#pragma once

// One physics engine holding the pile workload. Each engine's adapter lives in its own file and is
// compiled only when that engine's library was found.

#include "powder/bench/PhysicsComparison/PileWorkload.h"

#include <memory>
#include <string>
#include <vector>

class IPileEngine
{
public:
    virtual ~IPileEngine() = default;
    // One substep of TPileWorkload::kStepTime.
    virtual void Step() = 0;
    // nSubsteps substeps that make one update.
    virtual void StepUpdate(int nSubsteps)
    {
        for (int i = 0; i < nSubsteps; ++i)
            Step();
    }
    virtual void ReadPositions(std::vector<TPileVec>& positions) = 0;
};

// Each returns null and says why in error when the engine cannot hold the workload as given.
// nWorkers 0: every pass on the calling thread; else on a pool of that many workers.
std::unique_ptr<IPileEngine> MakeOursPile(const TPileWorkload& work, int nWorkers, std::string& error);
std::unique_ptr<IPileEngine> MakeChipmunkPile(const TPileWorkload& work, std::string& error);
std::unique_ptr<IPileEngine> MakeBox2DPile(const TPileWorkload& work, std::string& error);
std::unique_ptr<IPileEngine> MakeBulletPile(const TPileWorkload& work, std::string& error);
