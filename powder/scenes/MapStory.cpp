/*
 * Steps a scripted happening on a map and collects timed lines of text about it. The constructor
 * loads the map's lines into the scene and gathers load problems; each Step then advances the
 * world and hands over to the derived story's Direct, which notes events and calls End when it is
 * done. A time limit ends a story that does not do so itself. MakeMapStory creates the stories by
 * name.
 */
#include "powder/scenes/MapStory.h"

#include "coreengine/math/Random.h"
#include "powder/Lines/MapLines.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/scenes/PositionHash.h"
#include "powder/scenes/BombChain.h"
#include "powder/scenes/DrobbleLife.h"
#include "powder/scenes/MergePair.h"

#include <cstdio>

namespace
{
// A story that has not ended by then never will (a body stuck somewhere).
constexpr float kLongestStory = 30.0f;
} // namespace

CMapStory::CMapStory(const char* pszMapPath) : m_World(CCollisionScene::kGameFrames)
{
    DCR_ResetAlternateSeeds();
    CGameScene& scene = Scene();
    scene.m_pStuntFeed = &m_Stunts;
    TLineLoadContext context;
    context.m_MapFolder = MapFolderOf(pszMapPath);
    context.m_ReportProblem = [this](const std::string& problem) { m_Problems.push_back(problem); };
    m_nLines = AddMapLinesToScene(scene, pszMapPath, context);
}

CMapStory::~CMapStory()
{
    Scene().m_pStuntFeed = nullptr;
}

bool CMapStory::Step()
{
    // Once over, the world stands still, so the final state can still be inspected.
    if (m_bOver)
        return false;
    m_World.Step();
    Direct();
    // Tested after Direct, so a story that ends itself in this very step keeps its own closing
    // line.
    if (!m_bOver && SceneTime() > kLongestStory)
        End("the story did not end in time");
    return !m_bOver;
}

void CMapStory::Note(const std::string& text)
{
    char szTime[32];
    std::snprintf(szTime, sizeof(szTime), "t=%.4f ", static_cast<double>(SceneTime()));
    m_Notes.push_back(szTime + text);
}

void CMapStory::End(const std::string& text)
{
    Note(text);
    m_bOver = true;
}

std::string CMapStory::PoolCounts()
{
    CGameScene& scene = Scene();
    // Groups that left wait in the scene's list until it gives them back at a safe point: this is one.
    scene.FlushRemovedGroups();
    const CPowderPhysics& physics = *scene.m_pPhysics;
    char szCounts[160];
    // CMergePairStory compares two of these texts for equality, so the same counts must give
    // exactly the same text.
    std::snprintf(szCounts, sizeof(szCounts), "balls %d springs %d elements %d powders %d groups %d",
                  physics.m_BallPool.GetUsedCount(), physics.m_SpringPool.GetUsedCount(),
                  physics.m_ElementPool.GetUsedCount(), scene.m_PowderPool.GetUsedCount(),
                  scene.m_GroupPool.GetUsedCount());
    return szCounts;
}

std::vector<std::string> CMapStory::TakeNotes()
{
    std::vector<std::string> notes;
    // The swap leaves m_Notes empty, so the next call returns only newer lines.
    notes.swap(m_Notes);
    return notes;
}

std::uint64_t CMapStory::PositionHash()
{
    return HashBallPositions(*Scene().m_pPhysics);
}

const std::vector<std::string_view>& MapStoryNames()
{
    // Kept by hand in step with the names MakeMapStory compares; a new story has to be added in
    // both places.
    static const std::vector<std::string_view> names = {"DrobbleLife", "MergePair", "BombChain"};
    return names;
}

std::unique_ptr<CMapStory> MakeMapStory(std::string_view name, const char* pszMapPath)
{
    if (name == "DrobbleLife")
        return std::make_unique<CDrobbleLifeStory>(pszMapPath);
    if (name == "MergePair")
        return std::make_unique<CMergePairStory>(pszMapPath);
    if (name == "BombChain")
        return std::make_unique<CBombChainStory>(pszMapPath);
    return nullptr;
}
