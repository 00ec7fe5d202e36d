// The level world's particle steps beside the particle system's own: the streamers, the liquid's
// flag at a round's end, and the liquid-against-ball step.
#include "powder/Effects/ConfettiRibbon.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr std::uint32_t kDropNoBalls = 0x2u;
} // namespace

// Each streamer reads and writes its piece: the update runs only while no confetti job holds them.
void CGameScene::UpdateRibbons()
{
    if (m_pParticles)
        m_pParticles->WaitForConfettiUpdate();
    for (int i = 0; i < m_Ribbons.GetSize(); ++i)
        m_Ribbons[i]->Update();
}

// The drops of a round that ends no longer meet the balls.
void CGameScene::FlagLiquidParticles()
{
    if (!m_pParticles)
        return;
    const CBaseParticleType& liquid = m_pParticles->GetSlice(PARTICLE_LIQUID);
    for (std::uint32_t i = liquid.m_nFirst; i < liquid.m_nLiveEnd; ++i)
    {
        if (TParticle* p = m_pParticles->GetRecord(static_cast<int>(i)))
            p->m_dwFlags |= kDropNoBalls;
    }
}

// The drops meet the balls of their cell in the liquid's own update, so this step of the update has
// nothing left to do; it keeps its place in the order.
void CGameScene::CollideLiquidWithBalls(int bEditor)
{
    (void)bEditor;
}
