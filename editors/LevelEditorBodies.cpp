// Round editing in the live scene: picking, pulling, moving, ordering, deleting and creating bodies.
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "editors/CreatureBanks.h"
#include "editors/LevelEditor.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/GameScene.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace
{
// Within this distance of a powder's centre the whole powder is the target; beyond it, one ball.
constexpr float kWholePowderDistance = 10.0f;
// A powder whose centre is exactly this far from the mouse is no longer picked.
constexpr float kPickDistance = 50.0f;
// The pull of the mouse grows with the distance up to this many units.
constexpr float kPullReach = 10.0f;
constexpr float kPullStrength = 500000.0f;
// A single ball is pulled as if it weighed this much.
constexpr float kBallPullMass = 8.0f;
constexpr float kGrabTimeNudge = 1e-6f;
constexpr float kTiny = 1e-6f;
constexpr int kSmallestBombStep = 1;
constexpr int kLargestBombStep = 8;
constexpr int kCoinColor = 3;
constexpr DWORD kMarkerSegments = 10;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
constexpr D3DCOLOR kYellow = 0xFFFFFF00u;
constexpr D3DCOLOR kCyan = 0xFF00FFFFu;
constexpr D3DCOLOR kGreen = 0xFF00FF00u;
// Shape kinds of F5, F6 and F7 (round, bar and block bombs) and of the coin pickups.
constexpr int kBombShapes[3] = {0, 2, 3};
constexpr int kCoinShape = 3;

float Distance(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

D3DXVECTOR2 ToScreen(const D3DXVECTOR2& v)
{
    float af[2] = {};
    WorldToScreen(af, v.x, v.y);
    return {af[0], af[1]};
}

void DrawBallMarker(CDebugDraw& draw, const CBasicBall& ball)
{
    const D3DXVECTOR2 v = ToScreen(ball.m_vPos);
    for (float fRadius : {3.0f, 2.0f, 1.0f})
        draw.AddCircle(nullptr, v, fRadius, kMarkerSegments, kWhite, 1.0f, TRUE, TRUE);
}

void DrawPowderMarker(CDebugDraw& draw, const CPowderBall& powder)
{
    draw.AddCircle(nullptr, ToScreen(powder.m_vCenter), 10.0f, kMarkerSegments, kYellow, 4.0f, TRUE, TRUE);
}

// The ball of the powder nearest the point in units of its radius (the first on ties).
CBasicBall* NearestBallInRadii(const CPowderBall& powder, const D3DXVECTOR2& v)
{
    // Stays null for a powder without balls, so callers have to test the result.
    CBasicBall* pBest = nullptr;
    float fBest = FLT_MAX;
    for (CBasicBall* pBall : powder.m_Balls)
    {
        // Dividing by the radius favours large balls: a point 8 units from a ball of radius 4
        // scores 2 and beats one 6 units from a ball of radius 2, which scores 3.
        const float f = Distance(v, pBall->m_vPos) / pBall->m_fRadius;
        if (f < fBest)
        {
            fBest = f;
            pBest = pBall;
        }
    }
    return pBest;
}

// The balls of the powder and of every powder its group attaches to it.
void UnstickPowderAndAttached(CGameScene& scene, CPowderBall& powder)
{
    auto unstick = [&scene](CPowderBall& p)
    {
        for (CBasicBall* pBall : p.m_Balls)
            pBall->Unstick(scene.m_PhysicsHost);
    };
    unstick(powder);
    if (!powder.m_pGroup)
        return;
    // The powder can be either end of an attachment, so both ends are compared. Only direct
    // neighbours are unstuck; powders attached to those neighbours are not followed.
    for (const CPowderAttachment& attachment : powder.m_pGroup->m_Attachments)
    {
        if (attachment.m_pPowder0 == &powder && attachment.m_pPowder1)
            unstick(*attachment.m_pPowder1);
        else if (attachment.m_pPowder1 == &powder && attachment.m_pPowder0)
            unstick(*attachment.m_pPowder0);
    }
}

// The position is searched for in the list itself rather than taken from m_nSceneIndex; -1 means
// that the group is not in the scene's list.
int IndexOfGroup(const CGameScene& scene, const CPowderGroup* pGroup)
{
    for (int i = 0; i < scene.m_Groups.GetSize(); ++i)
        if (scene.m_Groups[i] == pGroup)
            return i;
    return -1;
}
} // namespace

// Finds the powder whose centre is nearest the mouse and, within it, the nearest ball. Both
// pointers are cleared first, so they are null when nothing is in reach.
void CLevelEditor::PickBody(CGameScene& scene)
{
    m_pHoveredPowder = nullptr;
    m_pHoveredBall = nullptr;
    float fBest = FLT_MAX;
    for (CPowderBall* pPowder : scene.m_Powders)
    {
        // These two calls come before the distance is measured, so the test sees the centre as
        // they leave it.
        pPowder->Update_Frame();
        pPowder->PreStep();
        const float d = Distance(m_vMouse, pPowder->m_vCenter);
        if (d < kPickDistance && d < fBest)
        {
            m_pHoveredPowder = pPowder;
            fBest = d;
            m_pHoveredBall = NearestBallInRadii(*pPowder, m_vMouse);
        }
    }
    if (m_pGrabbedPowder)
        scene.m_fSceneTime += kGrabTimeNudge;
    DrawPickMarkers(fBest);
}

// A grabbed body takes precedence over a hovered one, so the marker stays on what is being dragged
// while the mouse passes over other bodies. The distance matters for the hovered body alone and
// decides between the ball and powder markers as GrabAndMove does on a click.
void CLevelEditor::DrawPickMarkers(float fBest) const
{
    CDebugDraw* pDraw = GetDeviceDebugDraw();
    if (!m_bMarkersVisible || !pDraw)
        return;
    if (m_pGrabbedPowder)
    {
        if (m_pGrabbedBall)
            DrawBallMarker(*pDraw, *m_pGrabbedBall);
        else
            DrawPowderMarker(*pDraw, *m_pGrabbedPowder);
    }
    else if (m_pHoveredPowder)
    {
        if (m_pHoveredBall && fBest > kWholePowderDistance)
            DrawBallMarker(*pDraw, *m_pHoveredBall);
        else
            DrawPowderMarker(*pDraw, *m_pHoveredPowder);
    }
}

void CLevelEditor::DrawStickyBindings(CGameScene& /*scene*/)
{
    CDebugDraw* pDraw = GetDeviceDebugDraw();
    const CPowderBall* pPowder = m_pGrabbedPowder ? m_pGrabbedPowder : m_pHoveredPowder;
    if (!m_bMarkersVisible || !pDraw || !pPowder || !pPowder->m_pHomeGroup)
        return;
    for (const CBasicBall* pBall : pPowder->m_pHomeGroup->m_Balls)
    {
        // Left unset here and read only after GetStickyAnchor has returned true; balls without an
        // anchor are skipped.
        D3DXVECTOR2 vAnchor;
        if (!pBall->GetStickyAnchor(&vAnchor))
            continue;
        const D3DXVECTOR2 a = ToScreen(vAnchor);
        const D3DXVECTOR2 b = ToScreen(pBall->m_vPos);
        const float afPoints[4] = {a.x, a.y, b.x, b.y};
        pDraw->AddPolygon(nullptr, afPoints, 2, kCyan, 3.0f, 1.0f, TRUE, TRUE);
        pDraw->AddPolygon(nullptr, afPoints, 2, kGreen, 1.0f, 1.0f, TRUE, TRUE);
    }
}

// The key held at the left press picks the action: Tab moves the whole group, Ctrl sets the group
// order, Shift does nothing here, and otherwise the powder or ball is grabbed, with Alt unsticking
// it first. A grab only records the target; ApplyDragForces does the pulling.
void CLevelEditor::GrabAndMove(CGameScene& scene)
{
    const bool bLeftHeld = m_Input.ButtonHeld(kEditorLeftButton);
    if (!bLeftHeld)
    {
        m_pGrabbedPowder = nullptr;
        m_pGrabbedBall = nullptr;
    }
    // Letting go of Ctrl restarts the numbering, so each new series of Ctrl+clicks begins at the
    // front of the group list.
    if (!m_Input.Held(VK_CONTROL))
        m_nOrderCursor = 0;
    if (m_Input.Pressed('M') && m_pHoveredPowder && !bLeftHeld &&
        m_pHoveredPowder->m_nJellyType == JELLY_DROBBLE && m_pHoveredPowder->m_pGroup)
        m_pHoveredPowder->m_pGroup->SetOverrideColor(!m_pHoveredPowder->m_pGroup->HasOverrideColor());
    if (m_Input.ButtonPressed(kEditorLeftButton) && m_pHoveredPowder && !m_pGrabbedPowder)
    {
        if (m_Input.Held(VK_TAB))
            m_pMovedGroup = m_pHoveredPowder->m_pGroup;
        else if (m_Input.Held(VK_CONTROL))
        {
            const int p = IndexOfGroup(scene, m_pHoveredPowder->m_pGroup);
            const int nGroups = scene.m_Groups.GetSize();
            // The cursor outlives a single click while Ctrl stays down, and the list can get
            // shorter in between, so it is checked against the current size. Passing this test
            // also means nGroups is above zero for the remainder below.
            if (p >= 0 && m_nOrderCursor < nGroups)
            {
                if (p != m_nOrderCursor)
                {
                    // The clicked group trades places with the one at the cursor: with the cursor
                    // at 1 and the clicked group at 4, those two swap and the rest keep their
                    // places. Each group's m_nSceneIndex must match its position, so both are
                    // rewritten.
                    std::swap(scene.m_Groups[p], scene.m_Groups[m_nOrderCursor]);
                    scene.m_Groups[p]->m_nSceneIndex = p;
                    scene.m_Groups[m_nOrderCursor]->m_nSceneIndex = m_nOrderCursor;
                }
                // After the last place the cursor wraps to the first: with 3 groups it runs 0, 1,
                // 2, 0.
                m_nOrderCursor = (m_nOrderCursor + 1) % nGroups;
            }
        }
        else if (!m_Input.Held(VK_SHIFT))
        {
            m_pGrabbedPowder = m_pHoveredPowder;
            // A null ball beside a set powder means that the whole powder is grabbed;
            // ApplyDragForces relies on this to choose between its two kinds of pull.
            m_pGrabbedBall =
                m_pHoveredBall && Distance(m_vMouse, m_pHoveredPowder->m_vCenter) > kWholePowderDistance
                    ? m_pHoveredBall
                    : nullptr;
            if (m_Input.Held(VK_MENU))
            {
                UnstickPowderAndAttached(scene, *m_pGrabbedPowder);
                scene.m_bStickyPlacement = 0;
            }
            else
                scene.m_bStickyPlacement = 1;
        }
    }
    // Releasing the button ends a group move. A Tab press on a powder without a group also ends
    // here, as the pointer is then null.
    if (!m_pMovedGroup || !bLeftHeld)
    {
        m_pMovedGroup = nullptr;
        return;
    }
    const D3DXVECTOR2 vMove = m_vMouse - m_vPrevMouse;
    for (CBasicBall* pBall : m_pMovedGroup->m_Balls)
    {
        // Balls are freed from what they stick to before they are shifted.
        pBall->Unstick(scene.m_PhysicsHost);
        pBall->m_vPos += vMove;
        // The previous position follows the new one and the velocity is cleared, so the shift
        // itself does not count as motion.
        pBall->m_vPrevPos = pBall->m_vPos;
        pBall->m_vVel = D3DXVECTOR2(0.0f, 0.0f);
    }
}

// Adds weight to every ball of the given group, then the mouse's pull to the grabbed ball or
// powder. A stuck ball ends the drag by clearing both grab pointers.
void CLevelEditor::ApplyDragForces(CPowderGroup* pGroup)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pGroup || !pScene)
        return;
    const float fGravity = pScene->m_Setup.fGravity;
    for (CBasicBall* pBall : pGroup->m_Balls)
        pBall->m_vForce.y += pBall->m_fMass * fGravity;
    if (m_pGrabbedBall)
    {
        if (m_pGrabbedBall->IsStuck())
        {
            m_pGrabbedPowder = nullptr;
            m_pGrabbedBall = nullptr;
            return;
        }
        const D3DXVECTOR2 d = m_vMouse - m_pGrabbedBall->m_vPos;
        const float L = std::hypot(d.x, d.y);
        // Dividing by L turns d into a direction, so the force grows with the distance up to 10
        // units and then stays level: 20 million at 5 units, 40 million at 10 and still 40 million
        // at 20. The test against kTiny avoids a division by zero.
        if (L > kTiny)
            m_pGrabbedBall->m_vForce += d * (std::min(L, kPullReach) * kPullStrength * kBallPullMass / L);
        return;
    }
    if (!m_pGrabbedPowder)
        return;
    const D3DXVECTOR2 d = m_vMouse - m_pGrabbedPowder->m_vCenter;
    const float L = std::hypot(d.x, d.y);
    if (L <= kTiny)
        return;
    for (CBasicBall* pBall : m_pGrabbedPowder->m_Balls)
    {
        if (pBall->IsStuck())
        {
            // The return has to follow at once, because the loop is running over the powder whose
            // pointer was just cleared. Balls earlier in the list keep the force they were given.
            m_pGrabbedPowder = nullptr;
            m_pGrabbedBall = nullptr;
            return;
        }
        // Scaling by each ball's own mass gives all of them the same acceleration, so the pull
        // moves the powder as a whole instead of dragging light balls ahead of heavy ones.
        pBall->m_vForce += d * (std::min(L, kPullReach) * kPullStrength * pBall->m_fMass / L);
        // Clearing the velocity keeps speed from earlier steps from adding to the pull.
        pBall->m_vVel = D3DXVECTOR2(0.0f, 0.0f);
    }
}

// A right click removes the hovered powder alone, and with Ctrl its whole group. Shift without
// Ctrl is left to the face editing, where the same button takes a prop off.
void CLevelEditor::DeleteBody(CGameScene& scene)
{
    // Emptied before the early returns, so no powder from an earlier deletion remains in the list.
    m_SplitList.Resize(0);
    if (!m_Input.ButtonPressed(kEditorRightButton) || !m_pHoveredPowder || !m_pHoveredPowder->m_pGroup)
        return;
    if (!m_Input.Held(VK_CONTROL) && m_Input.Held(VK_SHIFT))
        return;
    CPowderGroup* pGroup = m_pHoveredPowder->m_pGroup;
    CPowderGroup* pVictim = pGroup;
    // In a group of several powders the hovered one is first split off into a group of its own,
    // which becomes the victim. If the split fails, nothing is deleted.
    if (!m_Input.Held(VK_CONTROL) && pGroup->m_Powders.GetSize() > 1)
    {
        m_SplitList.Add(m_pHoveredPowder);
        pVictim = pGroup->SplitOff(m_SplitList);
        if (!pVictim)
            return;
        // The powder taken out may have been the link between others, so what remains is divided
        // into connected parts before its face is fitted again.
        pGroup->SplitIntoConnectedParts();
        if (pGroup->m_pFace)
            pGroup->m_pFace->InitFromGroup(pGroup);
    }
    // Compared before the removal, so that a grabbed powder which is also the hovered one needs no
    // look at its group afterwards.
    const bool bGrabbedHovered = m_pGrabbedPowder == m_pHoveredPowder;
    scene.RemovePowderGroup(pVictim);
    if (bGrabbedHovered || (m_pGrabbedPowder && m_pGrabbedPowder->m_pGroup == pVictim))
    {
        m_pGrabbedPowder = nullptr;
        m_pGrabbedBall = nullptr;
    }
    if (m_pMovedGroup == pVictim)
        m_pMovedGroup = nullptr;
    if (m_pHeldBankCreature == pVictim)
        LetGoOfHeldCreature();
    m_pHoveredPowder = nullptr;
    m_pHoveredBall = nullptr;
}

// Takes one powder from the scene's pool and builds the shape at the mouse with zero velocity. A
// powder whose shape cannot be built goes back to the pool and the result is null. The caller
// still has to pass the group to SettleNewGroup.
CPowderGroup* CLevelEditor::BuildBody(CGameScene& scene, int nJellyType, int nShapeKind, int nSizeStep,
                                      int nColor)
{
    CPowderBall* pPowder = scene.m_PowderPool.Allocate(1);
    if (!pPowder)
        return nullptr;
    pPowder->Reset();
    if (!pPowder->BuildShape(m_vMouse, D3DXVECTOR2(0.0f, 0.0f), nJellyType, nShapeKind, nSizeStep))
    {
        scene.m_PowderPool.Free(pPowder, 1);
        return nullptr;
    }
    pPowder->SetColorIndex(nColor);
    return pPowder->m_pGroup;
}

// Accepts null, so callers can hand over the result of a build or spawn unchecked.
void CLevelEditor::SettleNewGroup(CGameScene& scene, CPowderGroup* pGroup)
{
    if (!pGroup || pGroup->m_Powders.IsEmpty())
        return;
    CPowderBall* pFirst = pGroup->m_Powders[0];
    pFirst->Update_Frame();
    pFirst->PreStep();
    pGroup->AnalyseContacts();
    pGroup->Update();
    // The flag is raised for this one StepPhysics call on the new group and must be lowered again
    // straight after it.
    scene.m_bSingleStep = 1;
    scene.StepPhysics(pGroup);
    scene.m_bSingleStep = 0;
}

// Returns true once the old bomb has been removed, even if building its successor failed;
// CreateBodies then makes nothing else in that update.
bool CLevelEditor::RebuildWheeledBomb(CGameScene& scene)
{
    const int n = m_Input.WheelNotches();
    CPowderBall* pBomb = m_pHoveredPowder;
    // While a bank creature is held the wheel flips through its bank, so a bomb under the mouse
    // must not react as well. Only a bomb that is alone in its group is rebuilt.
    if (n == 0 || m_pHeldBankCreature || !pBomb || pBomb->m_nJellyType != JELLY_BOMB || !pBomb->m_pGroup ||
        pBomb->m_pGroup->m_Powders.GetSize() != 1 || pBomb->m_Balls.IsEmpty())
        return false;
    // The size step back from the first ball's radius, which the shape builder made as the powder
    // ball radius plus the step (plus a fraction for the ring's centre).
    int nStep = static_cast<int>(pBomb->m_Balls[0]->m_fRadius - scene.m_Setup.fPowderBallRadius);
    // The colour, like the size step, is read before the removal and carried over to the new bomb.
    const int nColor = pBomb->m_nColorID;
    scene.RemovePowderGroup(pBomb->m_pGroup);
    m_pHoveredPowder = nullptr;
    m_pHoveredBall = nullptr;
    m_pGrabbedPowder = nullptr;
    m_pGrabbedBall = nullptr;
    m_pHeldBankCreature = nullptr;
    // One call changes the size by one step however many notches were turned: 3 notches at step 4
    // give 5. At either limit the bomb is rebuilt with its step unchanged.
    if (n > 0 && nStep < kLargestBombStep)
        ++nStep;
    else if (n < 0 && nStep > kSmallestBombStep)
        --nStep;
    SettleNewGroup(scene, BuildBody(scene, JELLY_BOMB, kBombShapes[0], nStep, nColor));
    return true;
}

void CLevelEditor::CreateBodies(CGameScene& scene)
{
    // Runs before the bank keys because it tests whether a creature is held, which they can
    // change. The bank keys run even after a rebuild, since they also release the held creature
    // and pass on the banks' reports.
    const bool bRebuiltBomb = RebuildWheeledBomb(scene);
    HandleBankKeys(scene);
    if (bRebuiltBomb)
        return;
    CPowderGroup* pNew = nullptr;
    if (m_Input.Held(VK_CONTROL))
    {
        int nSize = 0;
        // Ctrl+F1 to Ctrl+F4 give sizes 1 to 4, the highest key winning if several are pressed; 0
        // means none. Ctrl+F4 does not clash with the bank key F4, which requires that Ctrl is up.
        for (int i = 0; i < 4; ++i)
            if (m_Input.Pressed(VK_F1 + i))
                nSize = i + 1;
        if (nSize)
            pNew = BuildBody(scene, JELLY_COIN, kCoinShape, nSize, kCoinColor);
    }
    else
        pNew = MakePressedCreature(scene);
    SettleNewGroup(scene, pNew);
}

// Makes at most one creature per call, the first pressed key in the order F1 to F3, F5 to F7, F9
// winning. F4 and F8 are absent because HandleBankKeys handles them.
CPowderGroup* CLevelEditor::MakePressedCreature(CGameScene& scene)
{
    // The three little-blob keys: the current colour, then colours 1 and 2.
    const int anFragmentColors[3] = {m_nCurrentColor, 1, 2};
    for (int i = 0; i < 3; ++i)
        if (m_Input.Pressed(VK_F1 + i))
        {
            CPowderGroup* pFragment = m_pBanks ? m_pBanks->SpawnFragment(m_vMouse) : nullptr;
            if (pFragment)
                pFragment->SetColorIndex(anFragmentColors[i]);
            return pFragment;
        }
    for (int i = 0; i < 3; ++i)
        if (m_Input.Pressed(VK_F5 + i))
            return BuildBody(scene, JELLY_BOMB, kBombShapes[i], 1, m_nCurrentColor);
    if (!m_Input.Pressed(VK_F9) || !m_pBanks)
        return nullptr;
    CPowderGroup* pSensei = m_pBanks->SpawnSensei(m_vMouse, 0);
    // The override colour also marks the creature for later: StoreHoveredCreature tests it to
    // choose the sensei store.
    if (pSensei)
        pSensei->SetOverrideColor(true);
    return pSensei;
}
