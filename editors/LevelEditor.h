#pragma once

#include "coreengine/Templates/DynArray.h"
#include "editors/EditorInput.h"
#include "editors/EditorOverlayLines.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Effects/LEDScreen.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/LevelEditorHook.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBackScreens;
class CBasicBall;
class CTextPrinter;
class CCreatureBanks;
class CGameScene;
class CJellyClipOn;
class CJellyFace;
class CPowderBall;
class CPowderGroup;
class CRoundTarget;
class CTutorialElement;
struct COrientedBoundingBox2D;

// The level designers' editor built into the game. While the scene is in edit mode every game update
// goes to it: the designer picks, pulls, moves, deletes and creates the bodies of the current round
// with the mouse over the halted scene, and saves, reloads, inserts, deletes, copies and pastes rounds
// with the keyboard. It reaches the scene through the global scene pointer and reads the game
// manager's input once per update (or the input a scripted run feeds it).
class CLevelEditor final : public ILevelEditorHook
{
public:
    CLevelEditor();
    ~CLevelEditor() override;
    CLevelEditor(const CLevelEditor&) = delete;
    CLevelEditor& operator=(const CLevelEditor&) = delete;

    CPowderGroup* Update() override;
    void ApplyDragForces(CPowderGroup* pGroup) override;
    void OnEnterEditMode() override;
    void OnExitEditMode() override;
    void DrawOverlay() override;
    bool IsTargetEditorOn() const override { return m_bTargetEditorOn != 0; }

    // A scripted run or a test gives the input of the coming updates itself; the game manager's
    // input is then no longer read.
    void FeedInput(const TEditorInput& input);

    // The parts of an update, in the order Update runs them (public for the tests).
    void UpdateMouse(CGameScene& scene);
    void PickBody(CGameScene& scene);
    void DeleteBody(CGameScene& scene);
    void GrabAndMove(CGameScene& scene);
    void DrawStickyBindings(CGameScene& scene);
    void EditFaceAndProps(CGameScene& scene);
    // Keys 1 to 3, H held and Ctrl+H: the current colour, repainting and the player colours.
    void EditColors(CGameScene& scene);
    void CreateBodies(CGameScene& scene);
    // Alt+A, Alt+R, F4, F8 and the wheel over a held creature: the creature banks' keys.
    void HandleBankKeys(CGameScene& scene);
    void HandleRoundKeys(CGameScene& scene);
    // The round-target editor's input: clouds and tutorial elements of the current round.
    void UpdateTargetEditor(CGameScene& scene);
    // The background editor's input over the scene's LED back screens.
    void UpdateBackgroundEditor(CGameScene& scene);
    // Asks whether to save changed LED settings: Yes saves, No reloads, Cancel stays in the mode.
    void PromptSaveBackground(CGameScene& scene);
    // Ctrl+S of the background editor: the LED settings into the editors' folder; the changed flag
    // clears only when they were written.
    void SaveBackground(CBackScreens& screens);
    // The background editor's printed lines (title, help, speed), without the bar and swatches.
    std::vector<TOverlayLine> BuildBackgroundOverlay(const CGameScene& scene, int nLineHeight) const;
    void DrawBackgroundOverlay(CGameScene& scene, CTextPrinter& printer);
    // The element's circle marker, in screen space.
    void DrawElementMarker(const CTutorialElement& element) const;
    // The five level totals from the live scene (current round) and the other rounds' records.
    void UpdateLevelStats(CGameScene& scene);
    // The overlay's lines as DrawOverlay prints them (empty when nothing is shown).
    std::vector<TOverlayLine> BuildOverlay(CGameScene& scene, int nLineHeight);

    // What the last file operation wrote or refused, for the overlay and scripted runs: one line per
    // file ("wrote <path>", "deleted <path>", "refused: <reason>").
    std::vector<std::string> m_FileReport;
    // A line of the report; a refusal is also logged, so a save that did not happen is never silent.
    void ReportFile(std::string line);
    void Refuse(const std::string& reason);

    // --- The editor's state
    CPowderBall* m_pHoveredPowder = nullptr;
    CBasicBall* m_pHoveredBall = nullptr;
    CPowderGroup* m_pMovedGroup = nullptr;
    CPowderBall* m_pGrabbedPowder = nullptr;
    CBasicBall* m_pGrabbedBall = nullptr;
    CRoundTarget* m_pActiveTarget = nullptr;
    // The active target's place in the round's target list (the list may move when it grows).
    int m_nActiveTarget = -1;
    CTutorialElement* m_pActiveElement = nullptr;
    D3DXVECTOR2 m_vPrevMouse{0.0f, 0.0f};
    D3DXVECTOR2 m_vMouse{0.0f, 0.0f};
    D3DXVECTOR2 m_vMouseScreen{0.0f, 0.0f};
    D3DXVECTOR2 m_vPropAnchor{0.0f, 0.0f};
    int m_bPropMove = 0;
    int m_bPropRotate = 0;
    COrientedBoundingBox2D* m_pEditedBox = nullptr;
    CJellyClipOn* m_pEditedClipOn = nullptr;
    int m_bMarkersVisible = 1;
    int m_bTargetEditorOn = 0;
    int m_bTargetsChanged = 0;
    int m_bBackgroundEditorOn = 0;
    int m_bBackgroundChanged = 0;
    std::uint32_t m_nSelectedScreen = 0;
    ScreenTone m_CopiedScreenTone{};
    DynArray<ScreenTone> m_CopiedScreenTones;
    // Which entries of the all-screens clipboard a copy filled.
    std::vector<bool> m_CopiedScreenFilled;
    int m_nCurrentColor = 0;
    CGameRound m_ClipboardRound;
    CPowderGroup* m_pHeldBankCreature = nullptr;
    // The bank entry the held creature was spawned from, followed through stores and removals
    // before it; -1 when nothing is held or its entry is gone.
    int m_nHeldBankEntry = -1;
    // Made by the first update.
    std::unique_ptr<CCreatureBanks> m_pBanks;
    float m_fAddedTimer = 0.0f;
    float m_fRemovedTimer = 0.0f;
    int m_nDrobbleBankIndex = 0;
    int m_nBombBankIndex = 0;
    DynArray<CPowderBall*> m_SplitList;
    int m_nOrderCursor = 0;
    float m_fLevelLiquid = 0.0f;
    int m_nLevelBombs = 0;
    int m_nLevelBombGroups = 0;
    int m_nLevelDrobbleGroups = 0;
    int m_nLevelCoinPickups = 0;

    // The input of this update.
    TEditorInput m_Input;
    int m_bFedInput = 0;
    // The scene was busy (a group waiting or flying in) in the last update: the reload of the current
    // round runs once at the start of a busy spell, not in every update of it.
    int m_bWasBusy = 0;
    // The last busy spell found unsaved edits and kept them: the overlay says so.
    int m_bKeptUnsavedEdits = 0;

private:
    // The prop (or, through its mouth, the face) under the mouse and the box it is placed with.
    struct TFaceSelection
    {
        CJellyClipOn* pClipOn = nullptr;
        COrientedBoundingBox2D* pBox = nullptr;
        bool bProp = false;
    };

    CPowderGroup* UpdateRoundEditor(CGameScene& scene);
    // The face and prop editing's parts.
    TFaceSelection SelectFacePart(CJellyFace& face) const;
    static COrientedBoundingBox2D* EditableBoxOf(CJellyFace& face, const CJellyClipOn* pClipOn);
    void GiveFace(CPowderGroup& group);
    void EditSelectedFacePart(CJellyFace& face, const TFaceSelection& selection);
    // A step of the left drag: false when the face was given up.
    bool DragFacePart(CJellyFace& face);
    // Pins the prop again, or places the face again for its mouth: false when the face was given up.
    bool RenewPlacement(CJellyFace& face, CJellyClipOn* pClipOn);
    void CyclePropKind(CJellyFace& face, CJellyClipOn* pProp);
    void ClearPropDrag();
    // The round-target editor's parts.
    CTutorialElement* AddElement(CGameRound& round, int nKind);
    void CreateTargetObjects(CGameRound& round);
    // True when a held (or just released) left button moved, turned or linked the active object.
    bool DragActiveObject(CGameRound& round);
    void TurnElement(CTutorialElement& element);
    void LinkElement(CGameRound& round, CTutorialElement& element, bool bReleased);
    void MoveElement(CTutorialElement& element, const D3DXVECTOR2& vMove);
    void HoverTargetObject(CGameRound& round);
    CRoundTarget* ActiveTarget(CGameRound& round);
    void EditHoveredElement(CGameRound& round, CTutorialElement& element);
    void TurnElementKind(CTutorialElement& element, int nNotches);
    void DeleteElement(CGameRound& round, CTutorialElement& element);
    void EditHoveredTarget(CGameRound& round, int nTarget);
    void ForgetActiveObjects();
    // No body is hovered, grabbed or moved any more (they left the scene).
    void ForgetPickedBodies();
    void FillBackScreens(CGameScene& scene);
    void SelectScreen(std::uint32_t nCount);
    void CopyAndPasteTones(CBackScreens& backScreens);
    void EditTone(CBackScreens& backScreens);
    void MoveScreens(CBackScreens& backScreens);
    void SaveColors(CGameScene& scene);
    void TunePlayerColor(CGameScene& scene, int nColor);
    void HandleModeKeys(CGameScene& scene);
    // One new body of the scene's pool at the mouse; null when the pool is full.
    CPowderGroup* BuildBody(CGameScene& scene, int nJellyType, int nShapeKind, int nSizeStep, int nColor);
    void SettleNewGroup(CGameScene& scene, CPowderGroup* pGroup);
    bool RebuildWheeledBomb(CGameScene& scene);
    // F1, F2, F3, F5, F6, F7 and F9 without Ctrl: the first pressed makes its creature or body.
    CPowderGroup* MakePressedCreature(CGameScene& scene);
    CPowderGroup* SpawnHeldCreature(CGameScene& scene, int nBank, int nIndex);
    void StoreHoveredCreature();
    void RemoveHeldEntry();
    void WheelHeldCreature(CGameScene& scene, int nNotches);
    // Lets the held creature go (it stays in the scene) and forgets its entry.
    void LetGoOfHeldCreature();
    void DrawCursor(const CGameScene& scene) const;
    void DrawPickMarkers(float fBest) const;
    void ReloadCurrentRound(CGameScene& scene);
    void ReloadWhenBusy(CGameScene& scene);
    bool HasUnsavedEdits(CGameScene& scene);
    void SaveRound(CGameScene& scene);
    void InsertRound(CGameScene& scene);
    void DeleteRound(CGameScene& scene);
    void PasteRound(CGameScene& scene);
};

// The palette written as the colour file ("Colors" with R0 G0 B0 .. R3 G3 B3): 1 when the whole
// document was written.
int WritePlayerColors(const CGameScene& scene, const String& path);

// The clip condition of the mode keys: no game clip records or plays back, or the recording is a
// whole-level one.
bool EditorMayTouchRounds(const CGameScene& scene);
