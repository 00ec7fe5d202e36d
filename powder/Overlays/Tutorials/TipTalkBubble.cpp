/*
 * Runs a tip bubble by its appear kind: when it starts, when it closes and what the editor prints
 * beside it. Update lets the sequenced bubble go first, closes a started bubble that has no
 * speaker, starts one whose link became active, and otherwise asks ClosesNow. Of the appear kinds,
 * Update itself starts only the barrier one.
 */
#include "powder/Overlays/Tutorials/TipTalkBubble.h"

#include "coreengine/XML/XMLWriter.h"
#include "powder/App/GameManager.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"
#include "powder/Overlays/Tutorials/TutorialDraw.h"
#include "powder/Overlays/Tutorials/TutorialFiring.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

namespace
{

// Hints made after a failed try go by themselves after four seconds.
constexpr int kFailHintFrames = 240;
constexpr D3DCOLOR kLabelColour = 0xFFA0FFA0u;
// Indexed by appear kind 0 to 9, so the order has to follow the kAppear constants.
constexpr const char* kAppearNames[] = {
    "Start of the round",    "Barrier Triggers", "Fail on bombs",   "Fail on gold-bags",
    "Fail on clouds",        "Show me how",      "Dummy placement", "End of level congrats",
    "End of round congrats", "Invalid"};

// Without a current round or a controller the player counts as not having moved, so no bubble
// closes on that account.
bool HasPlayerMoved(const CGameScene& scene)
{
    const CPlayerController* pController = FirstController(scene);
    return scene.m_pCurrentRound && pController && pController->m_nRoundMoves > 0;
}

} // namespace

bool CTipTalkBubble::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CSequencedTalkBubble::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    // With a last kind of 9, a 9 stays 9, while -1 and 12 both become kAppearNever (10).
    m_nAppearKind = FoldKind(in.Int("AppearType", kAppearNever), kLastAppearKind, kAppearNever);
    return in.Ok();
}

int CTipTalkBubble::IsLevelElement() const
{
    return m_nAppearKind >= kAppearFailOnBombs && m_nAppearKind <= kAppearShowMeHow ? 0 : 1;
}

int CTipTalkBubble::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = writer.AddAttribute("TipTalkBubble", "1");
    bOk &= WriteIntAttribute(writer, "AppearType", m_nAppearKind);
    bOk &= WriteLinkIndex(writer);
    bOk &= WriteBubble(writer);
    bOk &= WriteSequence(writer);
    return bOk;
}

void CTipTalkBubble::Render(float)
{
    if (!ShowsEditorLabel())
    {
        DrawFaded();
        return;
    }
    // The editor shows every tip bubble with its appear rule beside it.
    m_bStarted = 1;
    DrawFaded();
    // kAppearNever (10) lies past the end of the name table, so it must leave here, before the
    // lookup.
    if (!m_pBody || m_nAppearKind < 0 || m_nAppearKind > kLastAppearKind)
        return;
    String label;
    if (m_nAppearKind == kAppearAtRoundStart)
        label.Format("Appear when: %s\r\nStay when playing: %s", kAppearNames[0],
                     m_bStayWhilePlay ? "Yes" : "No");
    else
        label.Format("Appear when: %s\r\nWith Pause: %s", kAppearNames[m_nAppearKind],
                     m_bPauseWhile ? "Yes" : "No");
    PrintEditorLabel(m_vPos, label.c_str(), kLabelColour);
}

void CTipTalkBubble::Update()
{
    CSequencedTalkBubble::Update();
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    // Stands before the play check, so a bubble without a speaker closes even while play is not
    // watched.
    if (!m_pTarget && m_bStarted)
        Close();
    if (!TutorialsWatchPlay(*pScene))
        return;
    if (!m_bStarted)
    {
        // The return below follows a start too, so the closing rule is first asked on a later
        // update.
        if (m_nAppearKind == kAppearOnBarrier && m_pLinked && m_pLinked->IsActive())
            Start();
        return;
    }
    CTempSprite* pPopup = GetActiveBillboardSprite();
    if (pPopup && m_pBody)
    {
        // The popup is moved on every watched update, so it follows the body as the speaker moves.
        pPopup->m_vPosition.x = m_vBodyCentre.x;
        pPopup->m_vPosition.y = m_vBodyCentre.y;
    }
    if (ClosesNow(*pScene))
        Close();
}

bool CTipTalkBubble::ClosesNow(const CGameScene& scene) const
{
    const bool bMoved = HasPlayerMoved(scene) && !m_bStayWhilePlay;
    switch (m_nAppearKind)
    {
    case kAppearAtRoundStart:
    case kAppearShowMeHow:
        return bMoved;
    case kAppearOnBarrier:
        // An inactive link is not enough: the text must also be fully typed, so a brief activation
        // cannot cut it short.
        return (!m_pLinked || !m_pLinked->IsActive()) && m_bFullyTyped;
    case kAppearFailOnBombs:
    case kAppearFailOnGoldBags:
    case kAppearFailOnClouds:
    {
        const int nFrame = gGlobalGameManager ? gGlobalGameManager->m_nFrameCount : 0;
        // Started at frame 1000, a hint still stands at 1240 (240 is not above 240) and closes at
        // 1241, or earlier on a move. The wider type keeps the subtraction from overflowing.
        return static_cast<long long>(nFrame) - m_nStartFrame > kFailHintFrames || bMoved;
    }
    case kAppearDummy:
        return !scene.m_bEditMode;
    default:
        return false;
    }
}

void CTipTalkBubble::Reset()
{
    CSequencedTalkBubble::Reset();
    m_bStarted = 0;
    SetElementAlpha(0);
}
