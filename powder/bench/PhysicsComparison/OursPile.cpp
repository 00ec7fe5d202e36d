// The game's own step: the collision scene's substep (gravity, springs, area elements, the scene's
// collision pass, integration) over bodies built by the scene from the workload's bars. The scene
// builds its bodies itself, so the adapter checks that what it built is the workload, ball for ball
// and spring for spring, before anything is timed.
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Bodies/JellyType.h"
#include "powder/bench/PhysicsComparison/PileEngines.h"
#include "powder/bench/PinnedPool.h"
#include "powder/scenes/CollisionScene.h"

#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace
{

constexpr float kTolerance = 1e-4f;

// One pool per worker count, started on first use as the game starts its pool.
CThreadWorkManager& RunningPool(int nWorkers)
{
    static std::map<int, std::unique_ptr<CThreadWorkManager>> pools;
    std::unique_ptr<CThreadWorkManager>& pPool = pools[nWorkers];
    if (!pPool)
    {
        pPool = std::make_unique<CThreadWorkManager>();
        StartPinnedPool(*pPool, nWorkers);
    }
    return *pPool;
}

bool Near(float a, float b)
{
    return std::fabs(a - b) <= kTolerance * std::fmax(1.0f, std::fabs(b));
}

class OursPile final : public IPileEngine
{
public:
    OursPile(const TPileWorkload& work, int nWorkers)
    {
        for (const TPileSegment& s : work.segments)
            m_World.AddLine({D3DXVECTOR2(s.from.x, s.from.y), D3DXVECTOR2(s.to.x, s.to.y)});
        for (const TPileBody& body : work.bodies)
        {
            m_World.AddGridBody(D3DXVECTOR2(body.centre.x, body.centre.y), JELLY_BOMB,
                                TPileWorkload::kBarRows, TPileWorkload::kBarColumns);
        }
        // A pool that was never started takes no work, so the pass stays on this thread.
        m_World.Pass().SetWorkManager(nWorkers > 0 ? &RunningPool(nWorkers) : &m_Idle);
    }

    std::string Mismatch(const TPileWorkload& work)
    {
        if (std::string error = BallMismatch(work); !error.empty())
            return error;
        return SpringMismatch(work);
    }

    void Step() override { m_World.Step(); }
    // The eight substeps of one update, stepped as the game steps them (workers held for the update).
    void StepUpdate(int nSubsteps) override { m_World.Run(nSubsteps); }

    void ReadPositions(std::vector<TPileVec>& positions) override
    {
        const DynArray<CBasicBall*>& balls = m_World.Balls();
        positions.resize(static_cast<std::size_t>(balls.GetSize()));
        for (int i = 0; i < balls.GetSize(); ++i)
            positions[static_cast<std::size_t>(i)] = {balls[i]->m_vPos.x, balls[i]->m_vPos.y};
    }

private:
    std::string BallMismatch(const TPileWorkload& work)
    {
        DynArray<CBasicBall*>& balls = m_World.Balls();
        if (static_cast<std::size_t>(balls.GetSize()) != work.balls.size())
            return "ours built a different number of balls";
        for (int i = 0; i < balls.GetSize(); ++i)
        {
            const CBasicBall& ball = *balls[i];
            const TPileBall& want = work.balls[static_cast<std::size_t>(i)];
            if (!Near(ball.m_vPos.x, want.pos.x) || !Near(ball.m_vPos.y, want.pos.y) ||
                !Near(ball.m_fRadius, want.fRadius) || !Near(ball.m_fMass, want.fMass))
                return "ours built ball " + std::to_string(i) + " differently";
        }
        return {};
    }

    std::string SpringMismatch(const TPileWorkload& work)
    {
        DynArray<CBasicBall*>& balls = m_World.Balls();
        std::unordered_map<const CBasicBall*, int> index;
        for (int i = 0; i < balls.GetSize(); ++i)
            index[balls[i]] = i;
        const DynArray<CBallSpring*>& springs = m_World.Scene().m_pPhysics->m_Springs;
        if (static_cast<std::size_t>(springs.GetSize()) != work.springs.size())
            return "ours built a different number of springs";
        // The world keeps its springs in solver (colour) order, not in the order they were built: each
        // is matched by its two balls.
        std::multimap<std::pair<int, int>, const TPileSpring*> wanted;
        for (const TPileSpring& want : work.springs)
            wanted.emplace(std::make_pair(want.nBall0, want.nBall1), &want);
        for (int i = 0; i < springs.GetSize(); ++i)
        {
            const CBallSpring& spring = *springs[i];
            auto [first, end] = wanted.equal_range({index[spring.m_pBall0], index[spring.m_pBall1]});
            while (first != end &&
                   !(Near(spring.m_fRestLength, first->second->fRestLength) &&
                     Near(spring.m_fK, first->second->fK) && Near(spring.m_fD, first->second->fD)))
                ++first;
            if (first == end)
                return "ours built spring " + std::to_string(i) + " differently";
            wanted.erase(first);
        }
        return {};
    }

    CThreadWorkManager m_Idle;
    CCollisionScene m_World;
};

} // namespace

std::unique_ptr<IPileEngine> MakeOursPile(const TPileWorkload& work, int nWorkers, std::string& error)
{
    auto pPile = std::make_unique<OursPile>(work, nWorkers);
    error = pPile->Mismatch(work);
    if (!error.empty())
        return nullptr;
    return pPile;
}
