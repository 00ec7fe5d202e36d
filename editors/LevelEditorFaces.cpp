// Dressing a Drobble: P puts a prop on its face; with Shift held the mouse selects the prop (or the
// face, through its mouth) nearest to it, the wheel scales it, a left drag moves it (near its centre)
// or turns it, the right button takes a prop off and the middle button puts on the next kind.
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "editors/LevelEditor.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/ClipOnAxes.h"
#include "powder/Effects/FaceType.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float kNewPropSize = 50.0f;
// A drag that starts this close to the clip-on's centre moves it; farther out it turns it.
constexpr float kMoveReach = 30.0f;
constexpr float kScalePerNotch = 0.05f;
constexpr float kTiny = 1e-6f;
constexpr D3DCOLOR kCyan = 0xFF00FFFFu;

float Distance(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

D3DXVECTOR2 Normalised(const D3DXVECTOR2& v)
{
    const float f = std::hypot(v.x, v.y);
    return f > 0.0f ? v / f : v;
}

// The box takes the clip-on's placement as the body has moved it: its centre and unit axis.
void RefreshBox(COrientedBoundingBox2D& box, const CJellyClipOn& clipOn)
{
    box.m_vCenter = clipOn.m_vCenter;
    const float f = std::hypot(clipOn.m_vAxisX.x, clipOn.m_vAxisX.y);
    if (f > 0.0f)
        box.m_vAxisX = clipOn.m_vAxisX / f;
    box.m_vAxisY = ClipOnAxisYFor(box.m_vAxisX);
}

// The angle that turns the direction from a to the direction b (the sine of their cross product).
float TurnAngle(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const D3DXVECTOR2 u = Normalised(a);
    const D3DXVECTOR2 v = Normalised(b);
    return std::asin(std::clamp(u.x * v.y - u.y * v.x, -1.0f, 1.0f));
}

void TurnBox(COrientedBoundingBox2D& box, float fAngle)
{
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    const D3DXVECTOR2 a = box.m_vAxisX;
    box.m_vAxisX = Normalised(D3DXVECTOR2(a.x * c - a.y * s, a.x * s + a.y * c));
    box.m_vAxisY = ClipOnAxisYFor(box.m_vAxisX);
}

void DrawClipOnRectangle(const CJellyClipOn& clipOn)
{
    CDebugDraw* pDraw = GetDeviceDebugDraw();
    if (!pDraw)
        return;
    const D3DXVECTOR2 x = clipOn.m_vAxisX * (clipOn.m_fWidth * 0.5f);
    const D3DXVECTOR2 y = clipOn.m_vAxisY * (clipOn.m_fHeight * 0.5f);
    const D3DXVECTOR2 c = clipOn.m_vCenter;
    const D3DXVECTOR2 corners[5] = {c - x - y, c + x - y, c + x + y, c - x + y, c - x - y};
    float afPoints[10] = {};
    for (int i = 0; i < 5; ++i)
        WorldToScreen(&afPoints[2 * i], corners[i].x, corners[i].y);
    pDraw->AddPolygon(nullptr, afPoints, 5, kCyan, 1.0f, 1.0f, TRUE, TRUE);
}

// The kind after the prop's in the face type's list, skipping withdrawn entries; -1 when the type
// offers none. A kind the type does not offer counts as the one before the first.
int NextPropKind(const CFaceType& type, int nKind)
{
    const int nCount = type.m_Props.GetSize();
    for (int k = 1; k <= nCount; ++k)
    {
        const int n = ((nKind + k) % nCount + nCount) % nCount;
        if (type.HasProp(n))
            return n;
    }
    return -1;
}
} // namespace

CLevelEditor::TFaceSelection CLevelEditor::SelectFacePart(CJellyFace& face) const
{
    TFaceSelection selection;
    float fBest = FLT_MAX;
    for (const TFacePropPlacement& prop : face.m_Props)
    {
        if (!prop.pClipOn)
            continue;
        const float d = Distance(m_vMouse, prop.pClipOn->m_vCenter);
        if (d < fBest)
        {
            fBest = d;
            selection.pClipOn = prop.pClipOn;
        }
    }
    CJellyClipOn* pMouth = face.GetMouth();
    if (pMouth && Distance(m_vMouse, pMouth->m_vCenter) < fBest)
        selection.pClipOn = pMouth;
    selection.pBox = EditableBoxOf(face, selection.pClipOn);
    selection.bProp = selection.pClipOn && selection.pClipOn != pMouth;
    return selection;
}

COrientedBoundingBox2D* CLevelEditor::EditableBoxOf(CJellyFace& face, const CJellyClipOn* pClipOn)
{
    if (!pClipOn)
        return nullptr;
    if (pClipOn == face.GetMouth())
        return &face.EditableFaceBox();
    return face.FindPropBox(pClipOn);
}

void CLevelEditor::ClearPropDrag()
{
    m_pEditedBox = nullptr;
    m_pEditedClipOn = nullptr;
    m_bPropMove = 0;
    m_bPropRotate = 0;
}

bool CLevelEditor::RenewPlacement(CJellyFace& face, CJellyClipOn* pClipOn)
{
    if (pClipOn != face.GetMouth())
    {
        face.RebindProp(pClipOn);
        return true;
    }
    // Placing the face again may find no room for it: it is then back in the pool.
    if (face.PlaceAgain())
        return true;
    ClearPropDrag();
    return false;
}

void CLevelEditor::EditFaceAndProps(CGameScene& /*scene*/)
{
    CPowderBall* pPowder =
        m_pHoveredPowder ? m_pHoveredPowder : (m_pHoveredBall ? m_pHoveredBall->m_pPowder : nullptr);
    CPowderGroup* pGroup = pPowder ? pPowder->m_pGroup : nullptr;
    if (!pGroup)
        return;
    if (m_Input.Pressed('P') && pGroup->m_pFace)
        pGroup->m_pFace->AddProp(0, m_vMouse.x, m_vMouse.y, kNewPropSize, 0.0f);
    if (!m_Input.Held(VK_SHIFT))
        return;
    // Shift belongs to the face and its props: no body is pulled meanwhile.
    m_pGrabbedPowder = nullptr;
    m_pGrabbedBall = nullptr;
    const TFaceSelection selection = pGroup->m_pFace ? SelectFacePart(*pGroup->m_pFace) : TFaceSelection{};
    if (!pGroup->m_pFace && pGroup->m_nJellyType == JELLY_DROBBLE && m_Input.ButtonHeld(kEditorLeftButton))
        GiveFace(*pGroup);
    if (pGroup->m_pFace && selection.pClipOn)
        EditSelectedFacePart(*pGroup->m_pFace, selection);
}

void CLevelEditor::GiveFace(CPowderGroup& group)
{
    CJellyFace* pFace = gGlobalGameManager ? gGlobalGameManager->AllocateFace() : nullptr;
    if (!pFace)
        return;
    group.m_pFace = pFace;
    // A body with no room for a face gives it back (and the group has none again).
    pFace->InitFromGroup(&group);
}

void CLevelEditor::EditSelectedFacePart(CJellyFace& face, const TFaceSelection& selection)
{
    const int n = m_Input.WheelNotches();
    if (n != 0)
    {
        RefreshBox(*selection.pBox, *selection.pClipOn);
        const float fScale = 1.0f + kScalePerNotch * static_cast<float>(n);
        selection.pBox->m_fWidth *= fScale;
        selection.pBox->m_fHeight *= fScale;
        if (!RenewPlacement(face, selection.pClipOn))
            return;
    }
    else if (m_Input.ButtonPressed(kEditorLeftButton))
    {
        m_vPropAnchor = m_vMouse;
        m_pEditedBox = selection.pBox;
        m_pEditedClipOn = selection.pClipOn;
        const bool bNear = Distance(m_vMouse, selection.pClipOn->m_vCenter) < kMoveReach;
        m_bPropMove = bNear ? 1 : 0;
        m_bPropRotate = bNear ? 0 : 1;
    }
    if (m_bMarkersVisible)
        DrawClipOnRectangle(*selection.pClipOn);
    if (m_Input.ButtonHeld(kEditorLeftButton))
    {
        if (!DragFacePart(face))
            return;
    }
    else
        ClearPropDrag();
    if (!selection.bProp)
        return;
    if (m_Input.ButtonPressed(kEditorRightButton))
    {
        face.RemoveProp(selection.pClipOn);
        ClearPropDrag();
        return;
    }
    if (m_Input.ButtonPressed(kEditorMiddleButton))
        CyclePropKind(face, selection.pClipOn);
}

bool CLevelEditor::DragFacePart(CJellyFace& face)
{
    // The box is looked up again every update: a prop added meanwhile may have moved the list.
    m_pEditedBox = EditableBoxOf(face, m_pEditedClipOn);
    if (!m_pEditedBox)
    {
        ClearPropDrag();
        return true;
    }
    COrientedBoundingBox2D& box = *m_pEditedBox;
    const CJellyClipOn& clipOn = *m_pEditedClipOn;
    if (m_bPropMove)
        box.m_vCenter = clipOn.m_vCenter + (m_vMouse - m_vPropAnchor);
    else if (m_bPropRotate && Distance(m_vMouse, m_vPropAnchor) > kTiny)
    {
        RefreshBox(box, clipOn);
        TurnBox(box, TurnAngle(box.m_vCenter - m_vPropAnchor, box.m_vCenter - m_vMouse));
    }
    else
        return true;
    m_vPropAnchor = m_vMouse;
    return RenewPlacement(face, m_pEditedClipOn);
}

void CLevelEditor::CyclePropKind(CJellyFace& face, CJellyClipOn* pProp)
{
    const TFacePropPlacement* pWorn = nullptr;
    for (const TFacePropPlacement& prop : face.m_Props)
        if (prop.pClipOn == pProp)
            pWorn = &prop;
    const int nKind = pWorn && face.m_pType ? face.m_pType->FindProp(pWorn->pKind) : -1;
    face.RemoveProp(pProp);
    ClearPropDrag();
    const int nNext = face.m_pType ? NextPropKind(*face.m_pType, nKind) : -1;
    if (nNext >= 0)
        face.AddProp(nNext, m_vMouse.x, m_vMouse.y, kNewPropSize, 0.0f);
}
