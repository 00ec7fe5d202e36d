#pragma once

#include "coreengine/Templates/BlockPool.h"
#include "powder/Effects/JellyClipOn.h"

inline constexpr int kClipOnPoolSize = 512;

// The game's clip-on records: 512 constructed records, made on the first allocation and given back
// (with every render object they own) by Release.
class CClipOnBlockPool final : public IClipOnPool
{
public:
    CClipOnBlockPool() = default;
    ~CClipOnBlockPool() override { Release(); }
    CClipOnBlockPool(const CClipOnBlockPool&) = delete;
    CClipOnBlockPool& operator=(const CClipOnBlockPool&) = delete;

    CJellyClipOn* Alloc() override;
    // Records that are not the pool's are left alone.
    void Free(CJellyClipOn* pClipOn) override;
    void Release() { m_Records.Release(); }
    int GetUsedCount() const { return m_Records.GetUsedCount(); }

private:
    CBlockPool<CJellyClipOn> m_Records;
};

// The one pool the game installs.
extern CClipOnBlockPool gClipOnPool;
