/*
 * When a stunt is performed in training mode, this code decides whether its icon should illustrate
 * a lesson. RunTrainingHooks looks the stunt up in a table, and a matching row leads to
 * PinIconToTutorialPopup, which first marks the lesson enforcers as triggered, possibly opening a
 * popup, and then ties the active popup to a highlight sprite. The enforcer flags are shared
 * state: they are read while rows are matched and set while pinning, so an enforcer match ends
 * once a lesson has been pinned. Without installed stunt sprites the flags are still set, but no
 * sprite is changed.
 */
#include "powder/Scoring/StuntTutorials.h"

#include "powder/App/GameLevelData.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TutorialQueries.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/SplitDisplayer.h"
#include "powder/Scoring/Stunt.h"
#include "powder/Scoring/StuntSprites.h"

namespace
{
constexpr int kSlideEnforcer = 3;
constexpr int kRainyDayEnforcer = 8;
// The enforcers of the stunt lessons that a pinned icon satisfies.
constexpr int kStuntLessonEnforcers[] = {kSlideEnforcer, 6, kRainyDayEnforcer};
constexpr int kStuntPopupKind = 14;
constexpr int kAirStrikeTraining = 9;
constexpr float kAirStrikeIconRise = 150.0f;
constexpr float kPinnedDepth = 3.0f;
constexpr float kHighlightDepth = 5.0f;
constexpr float kPinnedFadeIn = 0.005f;
constexpr std::uint32_t kFlagFades = 0x2u;
constexpr std::uint32_t kFlagPinned = 0x400u;
// 0xC43 is 0x800 + 0x400 + 0x40 + 0x2 + 0x1, so a highlight carries both the pinned and the fading
// bit, while a pinned icon has the fading bit cleared.
constexpr std::uint32_t kHighlightFlags = 0xC43u;
constexpr float kHighlightLife = 1000.5f;
constexpr float kHighlightSize = 0.455f;
constexpr float kHighlightFade = 0.5f;
constexpr float kHighlightFadeIn = 2.0f;
constexpr float kOrbitCloser = 250.0f;

// One row of the training table: the stunt a training type teaches and where its icon is pinned.
struct TTrainingRow
{
    int nTrainingType;
    int nStuntType;
    // When false, the first stunt of the event counts in whatever round it comes.
    bool bFirstRoundOnly;
    // The enforcer that, while unsatisfied, pins the icon in any training; -1 none.
    int nEnforcer;
    int nPopupKind;
};

constexpr TTrainingRow kTrainingRows[] = {
    {3, SCORE_SLIDE, true, kSlideEnforcer, 3},
    {5, SCORE_RAINY_DAY, true, kRainyDayEnforcer, 6},
    {6, SCORE_SNIPER, true, -1, 8},
    {kAirStrikeTraining, SCORE_AIR_STRIKE, true, -1, 7},
    {10, SCORE_SPLIT, false, -1, 4},
    {11, SCORE_BALLISTIC, true, -1, 11},
};

// A negative kind or an enforcer that is not found counts as not waiting, so rows with -1 depend
// on the training type alone.
bool IsEnforcerWaiting(int nEnforcer)
{
    const CTutorialEnforcer* pEnforcer = nEnforcer >= 0 ? FindEnforcer(nEnforcer) : nullptr;
    return pEnforcer && !pEnforcer->m_bTriggered;
}

// The stunt counter must already include the stunt being handled, hence the test against 1. A
// slide as the first stunt of round 0 in training 3 matches directly; a later slide matches only
// while enforcer 3 is untriggered. A split in training 10 still matches in round 2 if it is the
// first stunt.
bool RowApplies(const TTrainingRow& row, const CGameScene& scene, int nTrainingType)
{
    const bool bFirstStunt = scene.m_nStuntsPerformed == 1;
    const bool bFirstRound = scene.m_nCurrentRound == 0;
    const bool bTaught =
        nTrainingType == row.nTrainingType && bFirstStunt && (bFirstRound || !row.bFirstRoundOnly);
    return bTaught || IsEnforcerWaiting(row.nEnforcer);
}

TStuntSprite Highlight(const D3DXVECTOR3& vPos)
{
    TStuntSprite sprite;
    sprite.nSource = STUNT_SPRITE_HIGHLIGHT;
    sprite.vPos = vPos;
    sprite.fLife = kHighlightLife;
    sprite.fSize = kHighlightSize;
    sprite.fFade = kHighlightFade;
    sprite.dwSetFlags = kHighlightFlags;
    sprite.fFadeIn = kHighlightFadeIn;
    return sprite;
}

// Setting the age back to 0 along with the new fade-in makes the icon start over at its pinned
// depth, however long it has already been shown.
void PinToFront(IStuntSprites& sprites, CTempSprite* pIcon)
{
    TSpriteRestyle restyle;
    restyle.fDepth = kPinnedDepth;
    restyle.fFadeIn = kPinnedFadeIn;
    restyle.dwClearFlags = kFlagFades;
    restyle.dwSetFlags = kFlagPinned;
    restyle.fAge = 0.0f;
    sprites.Restyle(pIcon, restyle);
}

// The Air Strike training points at the player's group instead: the camera orbits the highlight.
bool HighlightNearestGroup(IStuntSprites& sprites, CTempSprite* pIcon, CTempSprite* pPopup)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || pScene->m_nGameMode != GAME_MODE_TRAINING || !pScene->m_pLevelData ||
        pScene->m_pLevelData->m_nTrainingType != kAirStrikeTraining)
        return false;
    // Nearest is measured from (0, 0). With no group the false result sends the caller on to
    // highlight the icon itself.
    const CPowderGroup* pGroup = pScene->FindNearestGroup(D3DXVECTOR2(0.0f, 0.0f), nullptr);
    if (!pGroup)
        return false;
    CTempSprite* pHighlight =
        sprites.CreateSprite(Highlight(D3DXVECTOR3(pGroup->m_vCentre.x, pGroup->m_vCentre.y, kPinnedDepth)));
    if (CFloatingCamera* pCamera = pScene->m_pCamera)
    {
        // The reach is read before the camera is refocused, so the new distance is relative to the
        // old view: a reach of 900 gives 650.
        const float fReach = pCamera->GetOrbitReach();
        pCamera->FocusOnSprite(pHighlight);
        pCamera->SetOrbitDistance(fReach - kOrbitCloser);
    }
    sprites.SetAttachedObject(pPopup, pHighlight);
    PinToFront(sprites, pIcon);
    return true;
}
} // namespace

void CompleteStuntTutorials()
{
    CBillboardManager* pManager = GetBillboardManagerIfExists();
    for (int nKind : kStuntLessonEnforcers)
    {
        CTutorialEnforcer* pEnforcer = FindEnforcer(nKind);
        if (!pEnforcer)
            continue;
        // The flag is set even when no billboard manager or talk bubble exists; only the popup
        // depends on those two.
        pEnforcer->m_bTriggered = 1;
        if (pManager && FindTipTalkBubbleFor(pEnforcer))
            pManager->OpenPopup(kStuntPopupKind, pEnforcer);
    }
}

void CStunt::PinIconToTutorialPopup(CTempSprite* pSprite, int)
{
    // This must run before the popup is looked up: RunTrainingHooks gets here only with no popup
    // active, so the one to pin to has to come from this call.
    CompleteStuntTutorials();
    CTempSprite* pPopup = GetActiveBillboardSprite();
    IStuntSprites* pSprites = GetStuntSprites();
    // A stunt type without an icon has nothing to pin.
    if (!pPopup || !pSprites || !pSprite)
        return;
    if (HighlightNearestGroup(*pSprites, pSprite, pPopup))
        return;
    PinToFront(*pSprites, pSprite);
    D3DXVECTOR3 vAt = pSprites->GetPosition(pSprite);
    // Only x and y are taken from the icon; the highlight gets its own depth, 5 against the icon's
    // 3.
    vAt.z = kHighlightDepth;
    CTempSprite* pHighlight = pSprites->CreateSprite(Highlight(vAt));
    pSprites->SetFollowedSprite(pHighlight, pSprite);
    pSprites->SetAttachedObject(pPopup, pHighlight);
}

void RunTrainingHooks(CStunt& stunt, const CGameScene& scene, CTempSprite* pIcon,
                      CSplitDisplayer* pSplitDisplayer)
{
    if (scene.m_nGameMode != GAME_MODE_TRAINING || GetActiveBillboardSprite())
        return;
    // No table row has training type 0, so without level data only a waiting enforcer can make a
    // row apply.
    const int nTrainingType = scene.m_pLevelData ? scene.m_pLevelData->m_nTrainingType : 0;
    for (const TTrainingRow& row : kTrainingRows)
    {
        if (row.nStuntType != stunt.m_nStuntType || !RowApplies(row, scene, nTrainingType))
            continue;
        IStuntSprites* pSprites = GetStuntSprites();
        if (row.nStuntType == SCORE_AIR_STRIKE && pIcon && pSprites)
        {
            // The icon is moved before pinning because the highlight is placed from the icon's
            // position: a y of 40 becomes 190 for both.
            D3DXVECTOR3 vPos = pSprites->GetPosition(pIcon);
            vPos.y += kAirStrikeIconRise;
            pSprites->SetPosition(pIcon, vPos);
        }
        // Moving the age to the fade-in time skips the displayer's fade-in.
        if (row.nStuntType == SCORE_SPLIT && pSplitDisplayer)
            pSplitDisplayer->m_fAge = pSplitDisplayer->m_fFadeIn;
        stunt.PinIconToTutorialPopup(pIcon, row.nPopupKind);
        return;
    }
}
