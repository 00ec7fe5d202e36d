/*
 * Builds a playable scene from an event folder in three steps: the level description, the map's
 * lines, then the rounds. A failure in the description or the map ends the load before the next
 * step, and the reasons are added to the caller's list. The scene is filled in place, so a failed
 * load can leave it partly set up.
 */
#include "tools/rounds/EventLevel.h"

#include "powder/App/GameLevelData.h"
#include "powder/Lines/MapLines.h"
#include "powder/Scene/GameMode.h"

namespace
{
bool IsGameMode(int nMode)
{
    return nMode == GAME_MODE_TRAINING || nMode == GAME_MODE_MASTER_SHOTS || nMode == GAME_MODE_FREESTYLE ||
           nMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ || nMode == GAME_MODE_COMBO_RUSH ||
           nMode == GAME_MODE_PRO_QUALIFICATION;
}
} // namespace

// An empty folder stays empty, since a lone "/" would name the root; "a/b" becomes "a/b/".
std::string WithSeparator(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder;
    return folder + "/";
}

CEventLevel::CEventLevel() : m_World(CCollisionScene::kGameFrames) {}

bool CEventLevel::Load(const std::string& eventFolder, const std::string& mapPath,
                       std::vector<std::string>& problems)
{
    m_Folder = WithSeparator(eventFolder);
    std::string error;
    if (!ReadLevelInfo(m_Folder + "LevelInfo.XML", m_Info, error))
    {
        problems.push_back(error);
        return false;
    }
    CGameScene& scene = Scene();
    scene.m_pLevelData->m_fScale = m_Info.fScale;
    scene.m_pLevelData->m_fSpeed = m_Info.fSpeed;
    scene.m_pLevelData->m_dwLevelCRC32 = m_Info.dwLevelCRC32;
    // A target type outside the listed modes plays as freestyle; m_Info keeps the number as read.
    scene.m_nGameMode = IsGameMode(m_Info.nTargetType) ? m_Info.nTargetType : GAME_MODE_FREESTYLE;

    const std::string map = mapPath.empty() ? "Data/Maps/" + m_Info.mapName : mapPath;
    TLineLoadContext context;
    context.m_MapFolder = MapFolderOf(map.c_str());
    context.m_ReportProblem = [&problems](const std::string& problem) { problems.push_back(problem); };
    // The caller's list may already hold entries, so failure is judged by its growth, not by its
    // being non-empty.
    const std::size_t nBefore = problems.size();
    // The general message is added only when no particular reason was reported. A map that gave
    // lines but also reported a problem still fails below.
    if (AddMapLinesToScene(scene, map.c_str(), context) == 0 && problems.size() == nBefore)
        problems.push_back(map + ": the map gives no lines");
    if (problems.size() != nBefore)
        return false;

    const TLevelRoundsResult result = LoadLevelRounds(String(m_Folder.c_str()), 1);
    // Every damaged round file is reported, not just the first.
    for (const TRoundFileProblem& problem : result.m_Damaged)
        problems.push_back(problem.Describe());
    return result.m_Damaged.empty();
}

std::uint32_t CEventLevel::ComputedLevelCRC()
{
    // The scene's calculation stores its result in the level description: the stored value is kept.
    CGameLevelData& level = *Scene().m_pLevelData;
    const std::uint32_t dwStored = level.m_dwLevelCRC32;
    Scene().CalculateLevelCRC();
    const std::uint32_t dwComputed = level.m_dwLevelCRC32;
    level.m_dwLevelCRC32 = dwStored;
    return dwComputed;
}
