// The round keys: save, reload, copy, cut, paste, insert and delete rounds. Every file goes into the
// editors' overlay in the player's folder; the install is never written.
#include "coreengine/Diagnostics/DebugLog.h"
#include "editors/EditorOverlayFile.h"
#include "editors/LevelEditor.h"
#include "editors/RoundFolderSwap.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/EditorFiles/EditorFileWrite.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr char kLevelInfoFile[] = "LevelInfo.XML";

String EventFolder()
{
    return gGlobalGameManager ? gGlobalGameManager->m_strEventFolder : String();
}

String RoundInstallPath(int nIndex)
{
    String path;
    path.Format("%sRound%d.XML", EventFolder().c_str(), nIndex + 1);
    return path;
}

int IndexOfCurrentRound(const CGameScene& scene)
{
    for (int i = 0; i < scene.m_Rounds.GetSize(); ++i)
        if (scene.m_Rounds[i] == scene.m_pCurrentRound)
            return i;
    return -1;
}

void MakeCurrent(CGameScene& scene, int nIndex)
{
    scene.m_nCurrentRound = nIndex;
    scene.m_pCurrentRound = scene.m_Rounds[nIndex];
}

void NumberRounds(CGameScene& scene)
{
    for (int i = 0; i < scene.m_Rounds.GetSize(); ++i)
        scene.m_Rounds[i]->m_nRoundNumber = i;
}
} // namespace

void CLevelEditor::HandleRoundKeys(CGameScene& scene)
{
    const bool bCtrl = m_Input.Held(VK_CONTROL);
    if (bCtrl && m_Input.Pressed('S'))
        SaveRound(scene);
    if (!m_bTargetEditorOn)
    {
        if (m_Input.Pressed(VK_DELETE))
            scene.RemoveAllPowderGroups();
        if (bCtrl && m_Input.Pressed('X'))
        {
            m_ClipboardRound.CaptureScene();
            scene.RemoveAllPowderGroups();
        }
        if (bCtrl && m_Input.Pressed('V') && scene.m_pCurrentRound)
            PasteRound(scene);
        if (bCtrl && m_Input.Pressed('C'))
            m_ClipboardRound.CaptureScene();
        if (bCtrl && m_Input.Pressed('N') && scene.m_pCurrentRound)
            InsertRound(scene);
        if (bCtrl && m_Input.Pressed('D') && scene.m_pCurrentRound)
            DeleteRound(scene);
    }
    if (!scene.m_pCurrentRound)
        return;
    if (bCtrl && m_Input.Pressed('L'))
    {
        ReloadCurrentRound(scene);
        m_bKeptUnsavedEdits = 0;
    }
    else
        ReloadWhenBusy(scene);
    // Whatever removed bodies above took the grabbed one with it.
    if (scene.m_Groups.IsEmpty())
    {
        ForgetPickedBodies();
        LetGoOfHeldCreature();
    }
}

void CLevelEditor::ReloadCurrentRound(CGameScene& scene)
{
    LetGoOfHeldCreature();
    // The round's targets and elements are read again: the old ones are gone.
    ForgetActiveObjects();
    ForgetPickedBodies();
    if (!scene.m_pCurrentRound)
        return;
    LoadLevelRounds(EventFolder(), 0);
    scene.ClearTransientEffects();
    scene.RemoveAllPowderGroups();
    scene.m_pCurrentRound->Start();
    m_bTargetsChanged = 0;
}

bool CLevelEditor::HasUnsavedEdits(CGameScene& scene)
{
    if (m_bTargetsChanged)
        return true;
    CGameRound live;
    live.CaptureScene();
    live.CalculateCRC();
    return live.m_dwCurrentCRC != scene.m_pCurrentRound->m_dwSavedCRC;
}

void CLevelEditor::ReloadWhenBusy(CGameScene& scene)
{
    // A busy scene (a group waiting for its entry or flying in) is put back to the round's file once
    // per busy spell, and never over edits not saved yet: the overlay says so instead.
    const bool bBusy = !scene.IsIdle() && !scene.IsClipPlayback();
    const bool bSpellStarts = bBusy && !m_bWasBusy;
    m_bWasBusy = bBusy ? 1 : 0;
    if (!bSpellStarts)
        return;
    if (HasUnsavedEdits(scene))
    {
        m_bKeptUnsavedEdits = 1;
        DebugLog("level editor: the scene is busy but holds unsaved edits; the round is not reloaded\n");
        return;
    }
    m_bKeptUnsavedEdits = 0;
    ReloadCurrentRound(scene);
}

void CLevelEditor::SaveRound(CGameScene& scene)
{
    m_FileReport.clear();
    if (!scene.m_pCurrentRound)
    {
        scene.m_Rounds.Add(new CGameRound());
        MakeCurrent(scene, scene.m_Rounds.GetSize() - 1);
        NumberRounds(scene);
    }
    CGameRound& round = *scene.m_pCurrentRound;
    if (EditorMayTouchRounds(scene) && !m_bTargetEditorOn)
        round.CaptureScene();
    if (m_bTargetEditorOn || !EditorMayTouchRounds(scene))
        m_bTargetsChanged = 0;
    // The level ends at the first round file without powder: such a file is never written.
    if (round.m_Powders.IsEmpty())
    {
        Refuse("a round without bodies is not saved");
        return;
    }
    if (round.m_bStandsInForDamagedFile)
    {
        Refuse("the round's file is damaged; mend it by hand or delete it");
        return;
    }
    const int nIndex = IndexOfCurrentRound(scene);
    const String roundPath = OverlayFileOf(RoundInstallPath(nIndex));
    if (roundPath.IsEmpty())
    {
        Refuse("the editor's folder cannot be written");
        return;
    }
    const std::uint32_t dwSavedBefore = round.m_dwSavedCRC;
    const int bWritten = SaveRoundFile(roundPath, &round);
    ForgetEditorOverlayListing();
    if (bWritten)
    {
        m_FileReport.push_back(std::string("wrote ") + roundPath.c_str());
        m_bKeptUnsavedEdits = 0;
    }
    else if (round.m_dwCurrentCRC != dwSavedBefore && round.m_dwSavedCRC == dwSavedBefore)
        Refuse("the round was not saved");
    if (round.m_dwCurrentCRC != round.m_dwSavedCRC)
        return;
    scene.CalculateLevelCRC();
    CGameLevelData* pLevel = gGlobalGameManager ? gGlobalGameManager->GetCurrentLevelData() : nullptr;
    if (!pLevel)
        return;
    const String infoPath = OverlayFileOf(EventFolder() + kLevelInfoFile);
    if (!infoPath.IsEmpty() && pLevel->Save(infoPath))
        m_FileReport.push_back(std::string("wrote ") + infoPath.c_str());
    else
        Refuse("the level info could not be written");
    ForgetEditorOverlayListing();
}

void CLevelEditor::PasteRound(CGameScene& scene)
{
    CGameRound& round = *scene.m_pCurrentRound;
    round.HideTargetSprites();
    const std::uint32_t dwSaved = round.m_dwSavedCRC;
    const int nNumber = round.m_nRoundNumber;
    round.CopyFrom(m_ClipboardRound);
    // The round keeps its place and its file's CRC: what it pastes is a change to save.
    round.m_dwSavedCRC = dwSaved;
    round.m_nRoundNumber = nNumber;
    scene.RemoveAllPowderGroups();
    round.Start();
}

void CLevelEditor::InsertRound(CGameScene& scene)
{
    const int nCurrent = IndexOfCurrentRound(scene);
    std::vector<int> oldNumbers;
    for (int i = 0; i < scene.m_Rounds.GetSize(); ++i)
    {
        oldNumbers.push_back(i + 1);
        if (i == nCurrent)
            oldNumbers.push_back(0);
    }
    m_FileReport.clear();
    const String probe = OverlayFileOf(EventFolder() + kLevelInfoFile);
    std::string error;
    // The files go first: when they cannot move up, the list stays as it is too, so a later save of
    // the new round can never land on the file of the round after it.
    const bool bRenumbered =
        !probe.IsEmpty() &&
        RenumberRoundFiles(std::filesystem::path(probe.c_str()).parent_path(), oldNumbers, error);
    ForgetEditorOverlayListing();
    if (!bRenumbered)
    {
        Refuse("rounds not renumbered: " + (error.empty() ? std::string("no editor folder") : error));
        return;
    }
    scene.m_pCurrentRound->HideTargetSprites();
    scene.m_Rounds.InsertAt(nCurrent + 1, new CGameRound());
    NumberRounds(scene);
    MakeCurrent(scene, nCurrent + 1);
    scene.RemoveAllPowderGroups();
    scene.m_pCurrentRound->Start();
    ReportFile("renumbered the rounds after round " + std::to_string(nCurrent + 1));
}

void CLevelEditor::DeleteRound(CGameScene& scene)
{
    m_ClipboardRound.CaptureScene();
    scene.RemoveAllPowderGroups();
    if (scene.m_Rounds.GetSize() <= 1)
        return;
    const int nCurrent = IndexOfCurrentRound(scene);
    std::vector<int> oldNumbers;
    for (int i = 0; i < scene.m_Rounds.GetSize(); ++i)
        if (i != nCurrent)
            oldNumbers.push_back(i + 1);
    m_FileReport.clear();
    const String probe = OverlayFileOf(EventFolder() + kLevelInfoFile);
    std::string error;
    // The files go first: a round whose file could not be taken out stays in the list too.
    if (probe.IsEmpty() ||
        !RenumberRoundFiles(std::filesystem::path(probe.c_str()).parent_path(), oldNumbers, error))
    {
        Refuse("round not deleted: " + (error.empty() ? std::string("no editor folder") : error));
        ForgetEditorOverlayListing();
        scene.m_pCurrentRound->Start();
        return;
    }
    ForgetEditorOverlayListing();
    CGameRound* pGone = scene.m_pCurrentRound;
    pGone->HideTargetSprites();
    scene.m_Rounds.RemoveAt(nCurrent);
    delete pGone;
    NumberRounds(scene);
    MakeCurrent(scene, nCurrent < scene.m_Rounds.GetSize() ? nCurrent : scene.m_Rounds.GetSize() - 1);
    scene.m_pCurrentRound->Start();
    m_FileReport.push_back("deleted round " + std::to_string(nCurrent + 1) + " and renumbered the rest");
}
