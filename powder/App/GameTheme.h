#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "powder/App/GameLevelData.h"

class CGameTheme;

// One stage of the catalogue: its folder "S%02d_*", its display name ("DisplayName.txt", else the
// folder's name), its base level description (its "LevelInfo.XML": MapName and Scale serve events
// without a description of their own) and its events "E%02d_*", numbered from 1 up to the first
// missing number. The content tree is read-only: nothing is written into it.
class CGameStage
{
public:
    // Loads the stage from "<worlds folder><theme folder>/<folder>/".
    CGameStage(CGameTheme* pTheme, const String& folder, const String& worldsFolder);
    ~CGameStage();
    CGameStage(const CGameStage&) = delete;
    CGameStage& operator=(const CGameStage&) = delete;

    String m_strFolder;
    String m_strDisplayName;
    int m_bLocked = 0;
    int m_bCompleted = 0;
    int m_bHasOpenEvents = 0;
    // Owned; in folder-number order.
    DynArray<CGameLevelData*> m_Events;
    CGameLevelData m_BaseLevelData;
    // The owning theme; not owned.
    CGameTheme* m_pTheme = nullptr;

private:
    void LoadEvents(const String& stagePath);
};

// One theme (world) of the catalogue: its folder "W0%c_*" and its stages.
class CGameTheme
{
public:
    explicit CGameTheme(const String& name);
    ~CGameTheme();
    CGameTheme(const CGameTheme&) = delete;
    CGameTheme& operator=(const CGameTheme&) = delete;

    // Scans "<worlds folder><folder>/S01_*", "S02_*" ... up to the first missing number.
    void LoadStages(const String& worldsFolder, const char* folder);

    int m_bCompleted = 0;
    int m_bLocked = 0;
    int m_bHasOpenEvents = 0;
    String m_strName;
    String m_strFolder;
    // Owned; in folder-number order.
    DynArray<CGameStage*> m_Stages;
};

// The name of the first folder matching "<base><prefix><number, two digits>_*", or null; the text
// lasts until the next search.
const char* FindNumberedFolder(const String& base, const char* prefix, int number);
