/*
 * Builds the catalogue of stages and events from numbered folders. LoadStages makes one stage per
 * folder, and each stage's constructor loads its base description, its display name and then its
 * events. Themes own their stages and stages own their events, so deleting a theme frees the whole
 * tree below it.
 */
#include "powder/App/GameTheme.h"

#include "coreengine/FileIO/EngineFiles.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "powder/App/NumberedFolders.h"

const char* FindNumberedFolder(const String& base, const char* prefix, int number)
{
    String pattern;
    // Prefix "S" and number 3 give a pattern ending in "S03_*".
    pattern.Format("%s%s%02d_*", base.c_str(), prefix, number);
    return FindFirstGameFolder(pattern.c_str());
}

CGameStage::CGameStage(CGameTheme* pTheme, const String& folder, const String& worldsFolder)
    : m_strFolder(folder), m_pTheme(pTheme)
{
    const String stagePath = worldsFolder + pTheme->m_strFolder + "/" + folder + "/";
    const String basePath = stagePath + "LevelInfo.XML";
    if (FileExists(basePath.c_str()))
        m_BaseLevelData.Load(basePath);
    // The install is read-only: a stage without a display name shows its folder's name.
    if (!LoadNameFile((stagePath + "DisplayName.txt").c_str(), m_strDisplayName))
        m_strDisplayName = folder;
    // Runs after the base description is loaded, because events without their own copy its scale
    // and map name.
    LoadEvents(stagePath);
}

// An event without its own description plays the stage's map at the stage's scale; the description
// is made in memory only.
void CGameStage::LoadEvents(const String& stagePath)
{
    CNumberedFolders folders(stagePath, "E");
    for (int n = 1;; ++n)
    {
        // The first gap ends the scan: with E01, E02 and E04 present, only two events are loaded.
        const char* found = folders.Find(n);
        if (!found)
            break;
        auto* event = new CGameLevelData();
        event->m_strFolder = found;
        const String eventFolder = stagePath + event->m_strFolder + "/";
        const String path = eventFolder + "LevelInfo.XML";
        if (FileExists(path.c_str()))
            event->Load(path);
        else
        {
            // Only the scale and map come from the stage; the rounds are counted in the event's
            // own folder.
            event->m_fScale = m_BaseLevelData.m_fScale;
            event->m_strMapName = m_BaseLevelData.m_strMapName;
            event->m_nRoundCount = CGameLevelData::CountRounds(eventFolder);
        }
        m_Events.Add(event);
    }
}

CGameStage::~CGameStage()
{
    m_pTheme = nullptr;
    for (int i = 0; i < m_Events.GetSize(); ++i)
        delete m_Events[i];
    m_Events.RemoveAll();
}

CGameTheme::CGameTheme(const String& name) : m_strName(name) {}

CGameTheme::~CGameTheme()
{
    for (int i = 0; i < m_Stages.GetSize(); ++i)
        delete m_Stages[i];
    m_Stages.RemoveAll();
}

void CGameTheme::LoadStages(const String& worldsFolder, const char* folder)
{
    // Must be set before the stages are made, as each builds its path from the theme's folder.
    m_strFolder = folder;
    const String base = worldsFolder + m_strFolder + "/";
    CNumberedFolders folders(base, "S");
    for (int n = 1;; ++n)
    {
        const char* found = folders.Find(n);
        if (!found)
            break;
        // The stage keeps this pointer, so the theme must stay at its address while its stages
        // live.
        m_Stages.Add(new CGameStage(this, found, worldsFolder));
    }
}
