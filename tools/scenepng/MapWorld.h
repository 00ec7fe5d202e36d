#pragma once

#include "powder/Physics/scenes/NamedScene.h"

#include <memory>

// A named scene's world with the collision lines of a map: the scene takes the map's lines over,
// registered in its grid and animated in every step as the game does.
class CMapWorld
{
public:
    CMapWorld();
    CMapWorld(const CMapWorld&) = delete;
    CMapWorld& operator=(const CMapWorld&) = delete;

    // Loads the map file's lines (its numbered outlines and its LineObject elements); the number of
    // lines, 0 when the map gave none (the reasons are in "debug.txt").
    int LoadMap(const char* pszMapPath, const char* pszTexturesFolder);
    // Drops ring bodies in a row across the top of the level.
    void DropBodies(int nCount);

    CNamedScene& Scene() { return *m_pScene; }

private:
    std::unique_ptr<CNamedScene> m_pScene;
};
