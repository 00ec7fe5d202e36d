/*
 * Watches for groups that pass through a line segment and answers a crossing with a popup and, for
 * every kind but the last, a pending flip. Update picks the groups by type and state, compares
 * their previous and current centres with the line, and hands a crossing group to Fire. Fire sets
 * m_bActive, which pauses the barrier until no billboard sprite is up, and m_bTriggered, which
 * lasts until the controller's move count is 0 and feeds BlocksRoundEnd. Render and Update both
 * take the line from LineOf, so the editor shows the same segment that is tested.
 */
#include "powder/Overlays/Tutorials/TutorialFlipBarrier.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"
#include "powder/Overlays/Tutorials/TutorialDraw.h"
#include "powder/Overlays/Tutorials/TutorialFiring.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>

namespace
{

// A barrier line is 100 units per unit of scale.
constexpr float kDefaultBarrierScale = 5.0f;
constexpr float kUnitsPerScale = 100.0f;
// The popup stands this far above or below the crossing group, towards the middle of the play area.
constexpr float kPopupOffset = 300.0f;
// Barely there: the glow only marks the group for the popup's camera.
constexpr float kGlowSize = 0.0f;

constexpr const char* kKindLines[] = {"For Bombs", "For Spinning Drobbles", "For Slammed Drobbles",
                                      "For Any Drobble"};
constexpr D3DCOLOR kLineColour = 0xFF00AF00u;
constexpr D3DCOLOR kLabelColour = 0xFFFFFF4Fu;
constexpr float kArrowLength = 50.0f;
constexpr float kArrowHead = 10.0f;

bool ReactsTo(int nBarrierKind, const CPowderGroup& group)
{
    // Entry flight is ruled out before the kind is looked at, so even the any-Drobble barrier
    // ignores such a group.
    if (group.m_nState == GROUP_STATE_ENTRY_FLIGHT)
        return false;
    switch (nBarrierKind)
    {
    case kBarrierForBombs:
        return group.m_nJellyType == JELLY_BOMB;
    case kBarrierForSpinning:
        return group.IsDrobble() && group.m_nState == GROUP_STATE_AFTER_ACTION;
    case kBarrierForSlammed:
        // A slammed Drobble is one in the normal state with m_bActed set. The spinning kind asks
        // for the after-action state instead, so one group cannot match both at the same moment.
        return group.IsDrobble() && group.m_nState == GROUP_STATE_NORMAL && group.m_bActed;
    default:
        return group.IsDrobble();
    }
}

// The barrier in a form that is quick to test. For a point p, Dot(vNormal, p) - fOffset gives its
// side of the line, and Dot(vDir, p) - fStart its place along it, from 0 to fLength. Both are true
// distances only while m_vDir has length 1.
struct TBarrierLine
{
    float fLength;
    D3DXVECTOR2 vDir;
    D3DXVECTOR2 vNormal;
    float fOffset;
    float fStart;
};

float Dot(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.x + a.y * b.y;
}

TBarrierLine LineOf(const CTutorialFlipBarrier& barrier)
{
    TBarrierLine line;
    line.fLength = barrier.m_fScale * kUnitsPerScale;
    line.vDir = barrier.m_vDir;
    // The direction turned by a quarter. A direction of (1, 0) gives the normal (0, -1), so that
    // barrier fires for groups moving from negative to positive y relative to it.
    line.vNormal = D3DXVECTOR2(barrier.m_vDir.y, -barrier.m_vDir.x);
    line.fOffset = Dot(line.vNormal, barrier.m_vPos);
    line.fStart = Dot(line.vDir, barrier.m_vPos - line.vDir * (line.fLength * 0.5f));
    return line;
}

// From the side the normal points to, to the other side, inside the line's length.
bool Crosses(const TBarrierLine& line, const CPowderGroup& group)
{
    const float fBefore = Dot(line.vNormal, group.m_vPrevCentre) - line.fOffset;
    const float fNow = Dot(line.vNormal, group.m_vCentre) - line.fOffset;
    const float fAlong = Dot(line.vDir, group.m_vCentre) - line.fStart;
    // Zero counts as the starting side only: distances of 4 then -3, or 0 then -1, are a crossing,
    // while -1 then -5 is not, so one pass does not fire on two updates running. The place along
    // the line is taken from the current centre, not from the point of intersection.
    return fBefore >= 0.0f && fNow < 0.0f && fAlong >= 0.0f && fAlong <= line.fLength;
}

D3DXVECTOR2 PopupPlace(const CGameScene& scene, const D3DXVECTOR2& vCentre)
{
    // With the play area from 0 to 1000, a group at y 700 gets its popup at 400 and one at 200
    // gets it at 500. A group exactly in the middle counts as the lower half.
    const bool bUpperHalf = vCentre.y > 0.5f * (scene.m_fBottom + scene.m_fTop);
    return vCentre + D3DXVECTOR2(0.0f, bUpperHalf ? -kPopupOffset : kPopupOffset);
}

CDebugDraw* DebugLines()
{
    CGraphicsDevice* pGraphics = GetGraphicsDevice();
    // Null when there is no graphics device or its debug drawer is of another type. Render then
    // leaves out the strokes but still prints the label.
    return pGraphics ? dynamic_cast<CDebugDraw*>(pGraphics->GetDebugDraw()) : nullptr;
}

// The debug lines are drawn in screen pixels.
void AddStroke(CDebugDraw& lines, const D3DXVECTOR2& a, const D3DXVECTOR2& b, float fWidth)
{
    float afPoints[4] = {};
    WorldToScreen(afPoints, a.x, a.y);
    WorldToScreen(afPoints + 2, b.x, b.y);
    lines.AddPolygon(nullptr, afPoints, 2, kLineColour, fWidth, 1.0f, FALSE, TRUE);
}

} // namespace

CTutorialFlipBarrier::CTutorialFlipBarrier()
{
    m_nKind = kTutorialFlipBarrier;
    m_Text = "Press Flip now!";
    m_fScale = kDefaultBarrierScale;
}

bool CTutorialFlipBarrier::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CTutorialElement::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    // Kinds 0 to 2 are kept; a value such as 7 or -1 is folded into kBarrierForAnyDrobble.
    m_nBarrierKind =
        FoldKind(in.Int("BarrierType", kBarrierForBombs), kBarrierForSlammed, kBarrierForAnyDrobble);
    return in.Ok();
}

int CTutorialFlipBarrier::WriteAttributes(CXMLWriter& writer) const
{
    // The marker by which TutorialKindFromMarkers knows a barrier. Without it the element would be
    // read back as another kind.
    int bOk = writer.AddAttribute("FlipBarrier", "1");
    bOk &= WriteIntAttribute(writer, "BarrierType", m_nBarrierKind);
    bOk &= WriteTextAndPlacement(writer);
    return bOk;
}

int CTutorialFlipBarrier::BlocksRoundEnd() const
{
    // The other kinds give 0 even after they have fired, so they do not hold the round.
    return m_nBarrierKind == kBarrierForAnyDrobble ? m_bTriggered : 0;
}

void CTutorialFlipBarrier::Render(float)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !pScene->m_bEditMode)
        return;
    const TBarrierLine line = LineOf(*this);
    const D3DXVECTOR2 vHalf = line.vDir * (line.fLength * 0.5f);
    if (CDebugDraw* pLines = DebugLines())
    {
        AddStroke(*pLines, m_vPos - vHalf, m_vPos + vHalf, 3.0f);
        // The arrows point to the side a crossing starts from.
        const int nArrows = std::max(2, static_cast<int>(line.fLength * 0.02f));
        for (int i = 0; i < nArrows; ++i)
        {
            // The minimum of two arrows keeps the divisor at 1 or more. A length of 500 gives ten
            // arrows, with shares going from 0 at the start of the line to 1 at its end in steps
            // of a ninth.
            const float fShare = static_cast<float>(i) / static_cast<float>(nArrows - 1);
            const D3DXVECTOR2 vFoot = m_vPos - vHalf + line.vDir * (line.fLength * fShare);
            const D3DXVECTOR2 vTip = vFoot + line.vNormal * kArrowLength;
            AddStroke(*pLines, vFoot, vTip, 1.0f);
            AddStroke(*pLines, vTip, vTip - line.vNormal * kArrowHead + line.vDir * kArrowHead, 1.0f);
            AddStroke(*pLines, vTip, vTip - line.vNormal * kArrowHead - line.vDir * kArrowHead, 1.0f);
        }
    }
    const D3DXVECTOR2 vLabel = m_vPos - line.vNormal * 80.0f;
    String label;
    label.Format("Flip Barrier\n%s", kKindLines[std::clamp(m_nBarrierKind, 0, kBarrierForAnyDrobble)]);
    PrintEditorLabel(vLabel, label.c_str(), kLabelColour);
}

void CTutorialFlipBarrier::Update()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    CGameScene& scene = *pScene;
    if (m_bActive)
    {
        // Any active billboard sprite keeps the barrier waiting, not just its own popup. Until it
        // is gone, neither the reset below nor the crossing test runs.
        if (GetActiveBillboardSprite())
            return;
        m_bActive = 0;
    }
    if (!TutorialsWatchPlay(scene))
        return;
    const CPlayerController* pController = FirstController(scene);
    // No moves made yet means a new try. Without a controller the flag stays as it is.
    if (pController && pController->m_nRoundMoves == 0)
        m_bTriggered = 0;
    const TBarrierLine line = LineOf(*this);
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        if (!ReactsTo(m_nBarrierKind, *pGroup) || !Crosses(line, *pGroup))
            continue;
        // Tested for each group because Fire changes these values: once a flip is pending, a
        // second group crossing in the same pass is ignored. A crossing skipped here is not kept
        // for later. m_bTriggered is not tested, so a barrier can fire more than once in a try.
        if (scene.m_fFlipTimer > 0.0f || scene.m_nFlipPending != 0 || GetActiveBillboardSprite())
            continue;
        Fire(scene, *pGroup);
    }
}

void CTutorialFlipBarrier::Fire(CGameScene& scene, CPowderGroup& group)
{
    const D3DXVECTOR2 vPopup = PopupPlace(scene, group.m_vCentre);
    if (m_nBarrierKind == kBarrierForAnyDrobble)
    {
        OpenTutorialPopup(*this, kLinkedBubblePopup, kBarrierHoldPopup, m_Text.c_str(), vPopup);
    }
    else
    {
        OpenTutorialPopup(*this, kLinkedFlipPopup, kBarrierFlipPopup, m_Text.c_str(), vPopup);
        // Asks the scene for the flip. The any-Drobble branch leaves this alone and only shows its
        // popup.
        scene.m_nFlipPending = 1;
    }
    m_bTriggered = 1;
    // Has to follow OpenTutorialPopup, since the glow is attached to the popup that is active at
    // this point.
    AttachFollowGlow(group, kGlowSize);
    m_bActive = 1;
}
