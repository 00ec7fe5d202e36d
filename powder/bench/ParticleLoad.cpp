/*
 * Makes single particle records for the benchmarks, with place, size and motion drawn at random.
 * Each maker starts from a default TParticle and sets the fields its kind needs, so an unset field
 * keeps its default. The draws come one after another from a shared generator, so adding or
 * reordering one changes the records that follow.
 */
#include "powder/bench/ParticleLoad.h"

#include "coreengine/math/Random.h"
#include "powder/Scene/GameScene.h"

#include <cmath>

namespace
{
float Unit()
{
    return DCR_GetRandomUnit();
}

D3DXVECTOR3 OverTheLevel(const CGameScene& scene)
{
    return D3DXVECTOR3(scene.m_fLeft + (scene.m_fRight - scene.m_fLeft) * Unit(),
                       scene.m_fBottom + (scene.m_fTop - scene.m_fBottom) * Unit(), 0.0f);
}
} // namespace

TParticle MakeConfettiPiece(const CGameScene& scene)
{
    TParticle p;
    p.m_vPos = OverTheLevel(scene);
    p.m_vPos.z = Unit() * 20.0f - 10.0f;
    p.m_fSize = 0.5f + 2.5f * Unit();
    // One draw decides rest or motion and a second sets the speed: with draws from 0 to 1, 0.05
    // gives 0, while 0.5 then 0.5 gives 350.
    const float fSpeed = Unit() < 0.1f ? 0.0f : 50.0f + 600.0f * Unit();
    const float a = 6.2831855f * Unit();
    p.m_vVel = D3DXVECTOR3(std::cos(a) * fSpeed, std::sin(a) * fSpeed, 0.0f);
    p.m_fWeight = 1.0f;
    const D3DXVECTOR3 s(Unit() - 0.5f, Unit() - 0.5f, Unit() - 0.5f);
    // The small term keeps the divisions finite when all three components are zero.
    const float fLength = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) + 1e-6f;
    p.m_vAxis = D3DXVECTOR3(s.x / fLength, s.y / fLength, s.z / fLength);
    p.m_fLife = 1000.0f;
    p.m_fAge = 2.0f * Unit();
    p.m_Color = 0xDCFFC040u;
    return p;
}

TParticle MakeDrop(const CGameScene& scene)
{
    TParticle p;
    p.m_vPos = OverTheLevel(scene);
    p.m_fSize = 3.0f + 6.0f * Unit();
    p.m_vVel = D3DXVECTOR3(200.0f * (Unit() - 0.5f), -300.0f * Unit(), 0.0f);
    p.m_fWeight = 1.0f + Unit();
    p.m_fLife = 1000.0f;
    p.m_dwFlags = 0x4u;
    p.m_Color = 0xFF60B0FFu;
    return p;
}

TParticle MakeStreak(const CGameScene& scene)
{
    TParticle p;
    p.m_vPos = OverTheLevel(scene);
    p.m_fSize = 5.0f + 10.0f * Unit();
    p.m_vVel = D3DXVECTOR3(1500.0f * (Unit() - 0.5f), 1500.0f * (Unit() - 0.5f), 0.0f);
    p.m_fWeight = 1.0f;
    p.m_fLife = 1000.0f;
    p.m_dwFlags = 0xC0000000u;
    p.m_Color = 0xFFFFE0A0u;
    return p;
}
