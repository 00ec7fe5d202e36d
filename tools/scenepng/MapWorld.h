#pragma once

#include "powder/Physics/scenes/NamedScene.h"

#include <memory>
#include <string>
#include <vector>

// A named scene's world with the collision lines of a map: the scene takes the map's lines over,
// registered in its grid and animated in every step as the game does.
class CMapWorld
{
public:
    CMapWorld();
    CMapWorld(const CMapWorld&) = delete;
    CMapWorld& operator=(const CMapWorld&) = delete;

    // Loads the map file's lines (its numbered outlines and its LineObject elements); the number of
    // lines. Every file of the map that did not load is named in Problems() with the reason.
    int LoadMap(const char* pszMapPath, const char* pszTexturesFolder);
    const std::vector<std::string>& Problems() const { return m_Problems; }
    // Drops ring bodies in a row across the top of the level.
    void DropBodies(int nCount);

    CNamedScene& Scene() { return *m_pScene; }

private:
    std::unique_ptr<CNamedScene> m_pScene;
    std::vector<std::string> m_Problems;
};
