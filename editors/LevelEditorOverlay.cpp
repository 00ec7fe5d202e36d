// The round editor's overlay: current colour, title, statistics and help.
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "coreengine/Graphics/Text/TextPrinter.h"
#include "editors/LevelEditor.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"

namespace
{
// Counts what the current round and the whole level hold and prints it over the scene. DrawOverlay
// asks BuildOverlay for placed lines of text; BuildOverlay first has UpdateLevelStats refresh the
// totals, so the figures follow the bodies as they stand. Each round keeps its figures in its own
// m_nStat and m_fStat fields, and the level sums go into the editor's m_nLevel and m_fLevel
// fields. DrawOverlay also runs down the two message timers.
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr char kBusyNote[] = "Round not reloaded: unsaved edits (Ctrl+S saves, Ctrl+L reloads)";

// Bombs count twice over: a bomb group with 5 powders adds 5 to nBombs and 1 to nBombGroups. Jelly
// types not named here add nothing.
TEditorStats LiveStats(const CGameScene& scene)
{
    TEditorStats stats;
    for (const CPowderGroup* pGroup : scene.m_Groups)
    {
        if (pGroup->m_nJellyType == JELLY_BOMB)
        {
            stats.nBombs += pGroup->m_Powders.GetSize();
            ++stats.nBombGroups;
        }
        else if (pGroup->m_nJellyType == JELLY_DROBBLE)
        {
            ++stats.nDrobbleGroups;
            // Liquid is the sum of squared radii, an area without the factor pi: radii 3 and 4
            // give 9 + 16 = 25.
            for (const CBasicBall* pBall : pGroup->m_Balls)
                stats.fLiquid += pBall->m_fRadius * pBall->m_fRadius;
        }
        else if (pGroup->m_nJellyType == JELLY_COIN)
            ++stats.nCoinPickups;
    }
    return stats;
}

void StoreStats(CGameRound& round, const TEditorStats& stats)
{
    round.m_nStatBombs = stats.nBombs;
    round.m_nStatBombGroups = stats.nBombGroups;
    round.m_nStatDrobbleGroups = stats.nDrobbleGroups;
    round.m_nStatCoinGroups = stats.nCoinPickups;
    round.m_fStatLiquid = stats.fLiquid;
}

TEditorStats StatsOf(const CGameRound& round)
{
    // The values are matched by position, so this order must follow the fields of TEditorStats;
    // swapped counts would still compile.
    return {round.m_nStatBombs, round.m_nStatBombGroups, round.m_nStatDrobbleGroups, round.m_nStatCoinGroups,
            round.m_fStatLiquid};
}
} // namespace

void CLevelEditor::UpdateLevelStats(CGameScene& scene)
{
    TEditorStats level;
    for (CGameRound* pRound : scene.m_Rounds)
    {
        if (!pRound)
            continue;
        // The current round may hold edits that it has not captured yet, so its figures come from
        // the scene's groups.
        if (pRound == scene.m_pCurrentRound)
            StoreStats(*pRound, LiveStats(scene));
        else
            pRound->CountStats();
        const TEditorStats round = StatsOf(*pRound);
        level.nBombs += round.nBombs;
        level.nBombGroups += round.nBombGroups;
        level.nDrobbleGroups += round.nDrobbleGroups;
        level.nCoinPickups += round.nCoinPickups;
        level.fLiquid += round.fLiquid;
    }
    m_fLevelLiquid = level.fLiquid;
    m_nLevelBombs = level.nBombs;
    m_nLevelBombGroups = level.nBombGroups;
    m_nLevelDrobbleGroups = level.nDrobbleGroups;
    m_nLevelCoinPickups = level.nCoinPickups;
}

std::vector<TOverlayLine> CLevelEditor::BuildOverlay(CGameScene& scene, int nLineHeight)
{
    if (!m_bMarkersVisible || m_bBackgroundEditorOn)
        return {};
    if (m_bTargetEditorOn)
        return BuildTargetEditorLines(m_Input.fWidth, nLineHeight);
    TOverlayContent content;
    content.fWidth = m_Input.fWidth;
    content.fHeight = m_Input.fHeight;
    content.nLevel = (gGlobalGameManager ? gGlobalGameManager->m_nCurrentEvent : 0) + 1;
    content.nRound = scene.m_nCurrentRound + 1;
    content.bBankMode = m_pHeldBankCreature != nullptr;
    content.fAddedTimer = m_fAddedTimer;
    content.fRemovedTimer = m_fRemovedTimer;
    content.bHasRound = scene.m_pCurrentRound != nullptr;
    // UpdateLevelStats has to run first: the lines after it read the fields it fills.
    if (content.bHasRound)
    {
        UpdateLevelStats(scene);
        content.round = StatsOf(*scene.m_pCurrentRound);
        content.level = {m_nLevelBombs, m_nLevelBombGroups, m_nLevelDrobbleGroups, m_nLevelCoinPickups,
                         m_fLevelLiquid};
    }
    // A file report is assigned after the busy note and so replaces it; of several reports the
    // last one shows.
    if (m_bKeptUnsavedEdits)
        content.note = kBusyNote;
    if (!m_FileReport.empty())
        content.note = m_FileReport.back();
    return BuildOverlayLines(content, nLineHeight);
}

void CLevelEditor::DrawOverlay()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !gGlobalGameManager || !m_bMarkersVisible)
        return;
    if (CDebugDraw* pDraw = GetDeviceDebugDraw(); pDraw && !m_bTargetEditorOn && !m_bBackgroundEditorOn)
    {
        // The colour bar is 200 wide and centred at the top: a width of 800 puts it from 300 to
        // 500.
        const int W = static_cast<int>(m_Input.fWidth);
        pDraw->AddRectangle(nullptr, W / 2 - 100, 0, W / 2 + 100, 25, pScene->GetPlayerColor(m_nCurrentColor),
                            10.0f, 1.0f, TRUE, TRUE);
    }
    // Once a printer is handed out, each way out below passes it to EndTextPrinter.
    CTextPrinter* pPrinter = gGlobalGameManager->BeginTextPrinter();
    if (!pPrinter)
        return;
    if (m_bBackgroundEditorOn)
    {
        DrawBackgroundOverlay(*pScene, *pPrinter);
        gGlobalGameManager->EndTextPrinter(pPrinter);
        return;
    }
    for (const TOverlayLine& line : BuildOverlay(*pScene, pPrinter->m_nLineHeight))
    {
        pPrinter->m_nX = line.nX;
        pPrinter->m_nY = line.nY;
        pPrinter->m_dwColor = line.dwColor;
        // The text goes in as an argument, so a percent sign in a file name is not read as a
        // format.
        pPrinter->Printf("%s", line.text.c_str());
    }
    gGlobalGameManager->EndTextPrinter(pPrinter);
    // The timers lose a sixtieth of a second per call that gets this far, whatever time really
    // passed; they stand still while the background editor is on.
    if (m_fAddedTimer > 0.0f)
        m_fAddedTimer -= kFrameTime;
    if (m_fRemovedTimer > 0.0f)
        m_fRemovedTimer -= kFrameTime;
}
