/*
 * Holds smaller steps of the scene's update: trophies, the groups' previous centres, and the
 * particle statistics of the powders, together with the drawing of floating score digits.
 * CollectParticleStatistics clears the sums in the powder records, lets the particle system refill
 * them and then turns them into means and burst counts per colour. That order matters, since a sum
 * not cleared first would carry over from the update before.
 */
#include "powder/App/GameManager.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/FloatingDigits.h"
#include "powder/Trophies/TrophyList.h"

namespace
{
constexpr float kDigitsDepth = 20.0f;
constexpr float kDigitsRise = 20.0f;
constexpr float kDigitsGlyphSize = 2.5f;
constexpr float kDigitsLife = 1.5f;

void ClearParticleStatistics(CPowderBall& powder)
{
    powder.m_nParticleCount = 0;
    powder.m_bParticleFlag = 0;
    powder.m_vParticleSum = D3DXVECTOR2(0.0f, 0.0f);
}

template <typename F> void ForEachPowderRecord(CBlockPool<CPowderBall>& pool, F&& visit)
{
    // Walks the pool's used runs and not m_Powders, so every used record is visited, whether or
    // not the scene's list names it.
    for (const auto* pRun = pool.GetUsedRuns(); pRun; pRun = pRun->pNext)
    {
        CPowderBall* pFirst = pool.GetData() + pool.RunStart(pRun);
        for (int i = 0; i < pRun->nLength; ++i)
            visit(pFirst[i]);
    }
}
} // namespace

void CGameScene::UpdateTrophies()
{
    if (gGlobalGameManager && gGlobalGameManager->m_pTrophyList)
        gGlobalGameManager->m_pTrophyList->FrameUpdateAll();
}

void CGameScene::RememberGroupCentres()
{
    for (CPowderGroup* pGroup : m_Groups)
        pGroup->m_vPrevCentre = pGroup->m_vCentre;
}

void CGameScene::CollectParticleStatistics()
{
    // A pool without storage has no records to walk, but the particles are still updated and the
    // totals still formed.
    const bool bRecords = m_PowderPool.GetData() != nullptr;
    if (bRecords)
        ForEachPowderRecord(m_PowderPool, ClearParticleStatistics);
    NoteUpdateStep(ESceneUpdateStep::PowderParticleStatsCleared);
    // The particles report into the bodies they belong to between the clearing and the gathering.
    if (m_pParticles)
        m_pParticles->Update();
    NoteUpdateStep(ESceneUpdateStep::Particles);
    if (bRecords)
        ForEachPowderRecord(m_PowderPool,
                            [this](CPowderBall& powder)
                            {
                                // A colour outside 0 to kSceneColorCounts - 1 is left out of the
                                // burst counts; its powder still gets its mean.
                                const int nColor = powder.m_nColorID;
                                if (nColor >= 0 && nColor < kSceneColorCounts)
                                    m_anBurstParticles[nColor] += powder.m_nParticleCount;
                                // A body without particles keeps its zero sums: no mean of nothing.
                                if (powder.m_nParticleCount > 0)
                                    powder.m_vParticleSum /= static_cast<float>(powder.m_nParticleCount);
                            });
    // The total is formed anew, but the counts per colour are only added to above, so they rely on
    // ClearBurstParticleCounts having zeroed them earlier in the update.
    m_nBurstParticles = 0;
    for (int nCount : m_anBurstParticles)
        m_nBurstParticles += nCount;
    NoteUpdateStep(ESceneUpdateStep::ParticleCounts);
    if (!m_Groups.IsEmpty())
    {
        for (CPowderBall* pPowder : m_Powders)
            pPowder->m_bParticleFlag = 1;
    }
    NoteUpdateStep(ESceneUpdateStep::PowderParticleFlags);
}

void CGameScene::DrawFloatingDigits(const String& text, const D3DXVECTOR2& vPosition, float fScale,
                                    std::uint32_t dwColor)
{
    // Without a digits drawer the text is dropped. A scale of 1.62 gives a glyph size of 4.05.
    if (IFloatingDigits* pDigits = GetFloatingDigits())
        pDigits->Draw(text, D3DXVECTOR3(vPosition.x, vPosition.y, kDigitsDepth),
                      D3DXVECTOR3(0.0f, kDigitsRise, 0.0f), kDigitsGlyphSize * fScale, kDigitsLife, dwColor);
}
