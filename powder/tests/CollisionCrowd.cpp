/*
 * Builds a fixed crowd of colliding bodies and captures its state so that two runs can be compared
 * bit for bit. TakeCrowdSnapshot flattens balls, line links, pressures and group state into four
 * vectors in the scene's own order. HashCrowdSnapshot folds them into one number, and SameBits
 * compares two float vectors exactly. BuildCrowd uses no random numbers, so repeated calls on
 * fresh worlds ask for the same crowd.
 */
#include "powder/tests/CollisionCrowd.h"

#include <cstring>

namespace
{

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// Continues from the hash passed in, which lets several vectors be chained; an empty one leaves it
// unchanged. T must have no padding bytes, since their values would enter the hash.
template <typename T> std::uint64_t MixBytes(std::uint64_t hash, const std::vector<T>& values)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(values.data());
    for (std::size_t i = 0; i < values.size() * sizeof(T); ++i)
    {
        hash ^= p[i];
        hash *= kFnvPrime;
    }
    return hash;
}

} // namespace

TCrowdSnapshot TakeCrowdSnapshot(CCollisionScene& world)
{
    TCrowdSnapshot s;
    for (CBasicBall* pBall : world.Balls())
    {
        const CBasicBall& b = *pBall;
        // Twelve floats per ball, so the values of ball 2 start at index 24.
        for (float f :
             {b.m_vPos.x, b.m_vPos.y, b.m_vVel.x, b.m_vVel.y, b.m_vForce.x, b.m_vForce.y, b.m_vPrevPos.x,
              b.m_vPrevPos.y, b.m_fStickyParam, b.m_fStickyTime, b.m_vRestLocal.x, b.m_vRestLocal.y})
            s.balls.push_back(f);
        // Lines are stored as their index in the scene, because pointers would differ between
        // worlds holding the same state.
        s.links.push_back(world.Scene().m_LineObjects.Find(b.m_pStickyLine));
        s.links.push_back(world.Scene().m_LineObjects.Find(b.m_pRestLine));
    }
    for (float f : world.Scene().m_GroupPressure)
        s.pressure.push_back(f);
    for (CPowderGroup* pGroup : world.Scene().m_Groups)
    {
        std::uint32_t dwImpact = 0;
        // The float's bits are copied unchanged; a numeric conversion would turn both 0.4 and 0.6
        // into 0 and hide the difference.
        std::memcpy(&dwImpact, &pGroup->m_fImpactLevel, sizeof(dwImpact));
        s.counts.push_back(dwImpact);
        // Packs three flags of 0 or 1 into one word: line and slide contact without group contact
        // give 1 + 4 = 5.
        s.counts.push_back(static_cast<std::uint32_t>(
            pGroup->m_bLineContact | (pGroup->m_bGroupContact << 1) | (pGroup->m_bSlideContact << 2)));
        for (CPowderBall* pPowder : pGroup->m_Powders)
        {
            s.counts.push_back(pPowder->m_dwNumStuck);
            s.counts.push_back(pPowder->m_dwFlags);
        }
    }
    return s;
}

std::uint64_t HashCrowdSnapshot(const TCrowdSnapshot& snapshot)
{
    std::uint64_t hash = kFnvOffsetBasis;
    hash = MixBytes(hash, snapshot.balls);
    hash = MixBytes(hash, snapshot.links);
    hash = MixBytes(hash, snapshot.pressure);
    return MixBytes(hash, snapshot.counts);
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

void BuildCrowd(CCollisionScene& world)
{
    world.AddFloor(100.0f, 1800.0f, 100.0f);
    world.AddLine({D3DXVECTOR2(1700.0f, 400.0f), D3DXVECTOR2(1100.0f, 250.0f)}, CCollisionScene::kSlide);
    world.AddBox(300.0f, 300.0f, 700.0f, 320.0f);
    world.AddCeiling(200.0f, 1800.0f, 900.0f);
    for (int i = 0; i < 24; ++i)
    {
        // Columns are 60 apart, while heights repeat every 5 bodies and sideways speeds every 7,
        // so neighbours meet in varied ways. Body 5 is a bomb at (550, 450) moving at (80, -200).
        const float x = 250.0f + 60.0f * static_cast<float>(i);
        const float y = 450.0f + 37.0f * static_cast<float>(i % 5);
        const D3DXVECTOR2 v(static_cast<float>(i % 7) * 40.0f - 120.0f, i % 4 == 0 ? 900.0f : -200.0f);
        if (i % 3 == 0)
            world.AddDrobble(D3DXVECTOR2(x, y), v);
        else
            world.AddBomb(D3DXVECTOR2(x, y), v);
        if (i % 6 == 1)
            world.AddSingleBall(D3DXVECTOR2(x + 20.0f, 130.0f), JELLY_COIN);
    }
}
