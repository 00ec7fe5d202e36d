#pragma once

#include "coreengine/Templates/BlockPool.h"

class CJellyFace;
class IClipOnPool;

// Where the faces of the bodies come from: the game manager's pool of faces. While none is installed
// (tests that record faces, tools that want none) no body gets a face.
class IFacePool
{
public:
    virtual ~IFacePool() = default;
    // A free face; null when the pool has none left.
    virtual CJellyFace* AllocateFace() = 0;
};

// The game's faces: records of the game manager's block pool, handed out one at a time. While it lives
// the game's clip-on pool is installed too (faces are made of clip-ons); what was installed before
// comes back when it goes, and the clip-on records go with it.
class CPooledFaces final : public IFacePool
{
public:
    explicit CPooledFaces(CBlockPool<CJellyFace>& pool);
    ~CPooledFaces() override;
    CPooledFaces(const CPooledFaces&) = delete;
    CPooledFaces& operator=(const CPooledFaces&) = delete;

    CJellyFace* AllocateFace() override;
    // Takes one face, makes its clip-ons and videos once, and gives it back (the start-up warm-up).
    void WarmUp();

private:
    CBlockPool<CJellyFace>& m_Pool;
    IClipOnPool* m_pPreviousClipOns = nullptr;
};
