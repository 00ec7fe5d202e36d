#pragma once

class CJellyFace;

// Where the faces of the bodies come from: the game manager's pool of faces, built with the visual
// effects. While none is installed (tests, tools, headless runs) no body gets a face.
class IFacePool
{
public:
    virtual ~IFacePool() = default;
    // A free face; null when the pool has none left.
    virtual CJellyFace* AllocateFace() = 0;
};
