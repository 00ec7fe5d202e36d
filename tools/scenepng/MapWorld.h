#pragma once

#include "powder/Physics/scenes/NamedScene.h"

#include <memory>
#include <string>
#include <vector>

class CLineObject;

// A named scene's world with the collision lines of a map: the scene owns the physics and the grid,
// the map's lines stay here, registered in the scene's grid and animated at the start of every step
// as the game does.
class CMapWorld
{
public:
    CMapWorld();
    ~CMapWorld();
    CMapWorld(const CMapWorld&) = delete;
    CMapWorld& operator=(const CMapWorld&) = delete;

    // Loads the map file's lines (its numbered outlines and its LineObject elements); the number of
    // lines. Every file of the map that did not load is named in Problems() with the reason.
    int LoadMap(const char* pszMapPath, const char* pszTexturesFolder);
    const std::vector<std::string>& Problems() const { return m_Problems; }
    // Drops ring bodies in a row across the top of the level.
    void DropBodies(int nCount);
    void Step();

    CNamedScene& Scene() { return *m_pScene; }
    const std::vector<std::unique_ptr<CLineObject>>& MapLines() const { return m_Lines; }

private:
    std::unique_ptr<CNamedScene> m_pScene;
    std::vector<std::unique_ptr<CLineObject>> m_Lines;
    std::vector<std::string> m_Problems;
};
