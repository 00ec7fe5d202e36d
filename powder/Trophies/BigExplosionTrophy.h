#pragma once

#include "powder/Trophies/StuntTrophy.h"

#include <cstdint>

// Won by enough bomb explosions of at least its size class (Big any, Giant 1 and up, Huge 2 and up,
// Mammoth 3). The count is kept through a checkpoint and carries over a restart.
class CBigExplosionTrophy final : public CStuntTrophy
{
public:
    CBigExplosionTrophy(int nType, int nTarget);

    void FrameUpdate() override {}
    void SaveCheckpoint() override { m_nSavedExplosions = m_nExplosions; }
    void RestoreCheckpoint() override { m_nExplosions = m_nSavedExplosions; }
    void OnExplosion(int nSizeClass) override;

    std::uint32_t m_nExplosions = 0;
    std::uint32_t m_nSavedExplosions = 0;
};
