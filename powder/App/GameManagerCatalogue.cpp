/*
 * Builds the catalogue of themes, their stages and their events from the world folders, and gives
 * access to the current entry of each level. LoadCatalogue drops the old records, loads the
 * themes, then walks every event to number it and look up its leaderboard, and finally selects the
 * earlier position again. The getters build on one another from theme to stage to event, and an
 * index out of range at any level gives null.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/Packages.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/UserInformation.h"
#include "powder/Scene/GameScene.h"

namespace
{

constexpr char kSource[] = "GameManager";
constexpr char kThemeDigits[] = {'1', '2', '3'};

// Events of a stage are numbered 1, 2, ... in order; an unnumbered event gets -1 and takes no number.
void NumberEvents(CGameStage& stage)
{
    int counter = 0;
    for (int e = 0; e < stage.m_Events.GetSize(); ++e)
    {
        CGameLevelData& event = *stage.m_Events[e];
        // The counter rises only for numbered events: numbered, unnumbered, numbered gives 1, -1,
        // 2.
        event.m_nEventNumber = event.m_nTargetType == CGameLevelData::kUnnumberedEvent ? -1 : ++counter;
    }
}

} // namespace

// A missing theme digit is passed over; the themes found keep their order.
void CGameManager::LoadThemes()
{
    for (char digit : kThemeDigits)
    {
        String pattern;
        // Digit '2' gives the worlds folder followed by "W02_*"; only the first matching folder is
        // used.
        pattern.Format("%sW0%c_*", m_strWorldsFolder.c_str(), digit);
        const char* found = FindFirstGameFolder(pattern.c_str());
        if (!found)
            continue;
        auto* theme = new CGameTheme(found);
        // An index in m_Themes is not the folder's digit: if W01 is missing, the W02 theme takes
        // index 0.
        m_Themes.Add(theme);
        theme->LoadStages(m_strWorldsFolder, theme->m_strName.c_str());
    }
}

void CGameManager::LoadCatalogue()
{
    // Cleared before DeleteCatalogue, so the scene keeps no pointer to level data of the old
    // catalogue.
    if (m_pScene)
        m_pScene->m_pLevelData = nullptr;
    DeleteCatalogue();
    LoadThemes();
    // An empty catalogue before left its indices at -1: the new one starts at its beginning.
    const int theme = m_nCurrentTheme < 0 ? 0 : m_nCurrentTheme;
    const int stage = m_nCurrentStage < 0 ? 0 : m_nCurrentStage;
    const int event = m_nCurrentEvent < 0 ? 0 : m_nCurrentEvent;
    int events = 0;
    for (int t = 0; t < m_Themes.GetSize(); ++t)
    {
        // The user information is moved along with the loops, so its selection matches t, s and e
        // when FindLeaderboardInfo runs. Without user information the walk still numbers the
        // events.
        if (m_pUserInformation)
            m_pUserInformation->SelectTheme(t);
        for (int s = 0; s < m_Themes[t]->m_Stages.GetSize(); ++s)
        {
            CGameStage& stageRecord = *m_Themes[t]->m_Stages[s];
            if (m_pUserInformation)
                m_pUserInformation->SelectStage(s);
            NumberEvents(stageRecord);
            for (int e = 0; e < stageRecord.m_Events.GetSize(); ++e)
            {
                if (m_pUserInformation)
                    m_pUserInformation->SelectLevel(e);
                FindLeaderboardInfo(t, s, e);
                ++events;
            }
            // Themes and stages are logged counting from 1, while the indices count from 0.
            DebugLogAt("CGameManager::LoadCatalogue", kSource, __LINE__, "theme %d %s stage %d %s: %d events",
                       t + 1, m_Themes[t]->m_strName.c_str(), s + 1, stageRecord.m_strFolder.c_str(),
                       stageRecord.m_Events.GetSize());
        }
    }
    DebugLogAt("CGameManager::LoadCatalogue", kSource, __LINE__, "catalogue: %d themes, %d events",
               m_Themes.GetSize(), events);
    if (m_pUserInformation)
        m_pUserInformation->RecountStars();

    // A stage index has meaning only within its theme, and an event index only within its stage,
    // so the selection goes from the outside in.
    SelectTheme(theme);
    SelectStage(stage);
    SelectEvent(event);
}

CGameTheme* CGameManager::GetCurrentTheme() const
{
    // With three themes, indices 0 to 2 are valid; -1 or 3 gives null.
    return m_nCurrentTheme >= 0 && m_nCurrentTheme < m_Themes.GetSize() ? m_Themes[m_nCurrentTheme] : nullptr;
}

CGameStage* CGameManager::GetCurrentStage() const
{
    const CGameTheme* theme = GetCurrentTheme();
    // The null test has to come first, since the last test reads the theme's stages.
    if (!theme || m_nCurrentStage < 0 || m_nCurrentStage >= theme->m_Stages.GetSize())
        return nullptr;
    return theme->m_Stages[m_nCurrentStage];
}

CGameLevelData* CGameManager::GetCurrentLevelData() const
{
    // A missing theme arrives here as a null stage, so one test covers both levels.
    const CGameStage* stage = GetCurrentStage();
    if (!stage || m_nCurrentEvent < 0 || m_nCurrentEvent >= stage->m_Events.GetSize())
        return nullptr;
    return stage->m_Events[m_nCurrentEvent];
}
