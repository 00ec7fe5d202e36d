/*
 * Draws a speech bubble beside a powder group's face: a body picture, a tip pointing at the face,
 * a mouse icon and the text. Update picks the group, and drawing then runs from DrawBubble through
 * DrawParts to DrawText. The first draws after a Reset are counted in m_nDrawCounter, because the
 * text has to be measured and the body sized before the tip can be placed. Placement is stored as
 * offsets from the face, so later draws follow a moving face without a new layout.
 */
#include "powder/Overlays/Tutorials/TalkBubble.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Overlays/Tutorials/TextObjectRelease.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"
#include "powder/Overlays/Tutorials/TutorialDraw.h"
#include "powder/Overlays/Tutorials/TutorialFiring.h"
#include "powder/Overlays/Tutorials/TutorialText.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kBubbleDepth = 25.0f;
constexpr float kTipDepth = 28.0f;
constexpr float kTipScale = 0.25f;
constexpr float kMouseScale = 0.25f;
constexpr float kPlacedMouseScale = 0.1f;
constexpr float kMouseInset = 10.0f;
constexpr std::uint32_t kInvisibleWhite = 0x00FFFFFFu;
// The text: warm white, a little narrow, drawn from its corner.
constexpr std::uint32_t kTextRGB = 0x00FFC88Cu;
constexpr float kTextAspect = 0.9f;
constexpr float kTextScale = 0.6f;
constexpr std::uint32_t kTextFlags = 0x100u;
// The body picture is 512 texels high; it is stretched to the text with 20 units to spare each side.
constexpr float kBodyTexels = 512.0f;
constexpr float kBodyMargin = 20.0f;
// The tip sits on the inner part of the body's edges.
constexpr float kInset = 225.0f / 512.0f;
constexpr float kEdgeBias = 5.0f;
constexpr float kMirrorEpsilon = 1e-6f;
constexpr std::uint32_t kTipFlags = 0x1100u;
constexpr std::uint32_t kTipMirrorFlags = 0x21100u;
// Direction placement: the body's near corner 130 units from the face, pulled back 60 units.
constexpr float kDirectionReach = 130.0f;
constexpr float kDirectionPullBack = 60.0f;

float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Clamping t to 0 to 1 keeps the result between a and b. A segment of no length gives a, which
// avoids a division by zero.
D3DXVECTOR2 NearestOnSegment(const D3DXVECTOR2& p, const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const D3DXVECTOR2 ab = b - a;
    const float fLength2 = ab.x * ab.x + ab.y * ab.y;
    const float t =
        fLength2 > 0.0f ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / fLength2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

void SetDepthTest(bool bOn)
{
    CGraphicsDevice* pGraphics = GetGraphicsDevice();
    if (CWGraphicsDevice* pDevice = pGraphics ? pGraphics->GetDeviceWrapper() : nullptr)
    {
        pDevice->SetRenderState(D3DRS_ZENABLE, bOn ? TRUE : FALSE);
        // Turning the test on also turns depth writing on, whatever it was before; turning it off
        // leaves the write state alone.
        if (bOn)
            pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    }
}

// Takes a pointer to member so that the check for a missing game manager stands in one place;
// without a manager the texture is null.
CTextureHandle* ManagerTexture(CTextureHandle* CGameManager::*pMember)
{
    return gGlobalGameManager ? gGlobalGameManager->*pMember : nullptr;
}

// The body must stay where the camera can show it: an offset that would put it past an edge of the
// play area is cut back to that edge.
float OffsetInside(float fPos, float fOffset, float fLow, float fHigh)
{
    // With a position of 100, an offset of 50 and a high edge of 120 the offset becomes 20. A
    // position already past the edge gets an offset that leads back: from 130 it becomes -10. The
    // low edge is tested last and so wins if both apply.
    if (fPos + fOffset > fHigh)
        fOffset = fHigh - fPos;
    if (fPos + fOffset < fLow)
        fOffset = fLow - fPos;
    return fOffset;
}

void KeepBodyInsidePlayArea(const D3DXVECTOR2& vPos, D3DXVECTOR2& vFaceOffset)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    vFaceOffset.x = OffsetInside(vPos.x, vFaceOffset.x, pScene->m_fLeft, pScene->m_fRight);
    vFaceOffset.y = OffsetInside(vPos.y, vFaceOffset.y, pScene->m_fBottom, pScene->m_fTop);
}

} // namespace

CTalkBubble::CTalkBubble()
{
    m_nKind = kTutorialTalkBubble;
    m_Text = "Blah Blah Blah ...\nBlaBlah? Blurghhrrrr!";
    m_fScale = 1.0f;
}

// Frees the three pictures that MakeParts creates; the text sprite m_pSprite is not among them.
CTalkBubble::~CTalkBubble()
{
    ReleaseTextObject(m_pBody);
    ReleaseTextObject(m_pTip);
    ReleaseTextObject(m_pMouseIcon);
}

bool CTalkBubble::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CTutorialElement::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    m_vFaceOffset = D3DXVECTOR2(in.Float("FaceOffsetX", 0.0f), in.Float("FaceOffsetY", 0.0f));
    // The clamp measures from m_vPos, which this method does not set itself, so it has to come
    // after the base class's read.
    KeepBodyInsidePlayArea(m_vPos, m_vFaceOffset);
    m_vTipOffset = D3DXVECTOR2(in.Float("FaceOffsetTipX", 0.0f), in.Float("FaceOffsetTipY", 0.0f));
    m_vTipDir = D3DXVECTOR2(in.Float("BubbleTipDirX", 0.0f), in.Float("BubbleTipDirY", 0.0f));
    return in.Ok();
}

int CTalkBubble::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = writer.AddAttribute("TalkBubble", "1");
    // The bitwise and does not short-circuit, so the remaining attributes are still written after
    // one reports 0, and the result keeps that 0.
    bOk &= WriteBubble(writer);
    return bOk;
}

int CTalkBubble::WriteBubble(CXMLWriter& writer) const
{
    int bOk = WriteTextAndPlacement(writer);
    bOk &= WriteFloatAttribute(writer, "FaceOffsetX", m_vFaceOffset.x);
    bOk &= WriteFloatAttribute(writer, "FaceOffsetY", m_vFaceOffset.y);
    bOk &= WriteFloatAttribute(writer, "FaceOffsetTipX", m_vTipOffset.x);
    bOk &= WriteFloatAttribute(writer, "FaceOffsetTipY", m_vTipOffset.y);
    bOk &= WriteFloatAttribute(writer, "BubbleTipDirX", m_vTipDir.x);
    bOk &= WriteFloatAttribute(writer, "BubbleTipDirY", m_vTipDir.y);
    return bOk;
}

void CTalkBubble::Render(float)
{
    DrawBubble();
}

void CTalkBubble::Update()
{
    FindTarget();
}

// Counter 0 sends the bubble through the measuring and placing draws again, and -1 makes DrawText
// measure anew. m_bPlaced is left as it is, so the second draw's layout at the end of DrawParts
// matters.
void CTalkBubble::Reset()
{
    m_nDrawCounter = 0;
    m_fMouseAlpha = 0.0f;
    m_nShownCharacters = -1;
}

void CTalkBubble::FindTarget()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
    {
        m_pTarget = nullptr;
        return;
    }
    // A target is kept while it is in the scene's list, even if it no longer meets the conditions
    // below. The stored pointer is looked up before any use, since its group may be gone.
    if (m_pTarget && pScene->m_Groups.Find(m_pTarget) >= 0)
        return;
    m_pTarget = nullptr;
    // The last sensei wins, unless the player holds one.
    const CPowderGroup* pControlled = CurrentGroup(*pScene);
    // If A, B and C all qualify, the result is C, but B when the player controls B, because the
    // loop stops there.
    for (CPowderGroup* pGroup : pScene->m_Groups)
    {
        if (!pGroup->HasOverrideColor() || pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT)
            continue;
        m_pTarget = pGroup;
        if (pGroup == pControlled)
            return;
    }
}

// Derived bubbles override this to type the text out; here the full length shows at once. DrawText
// clamps the answer to 0 up to nLength.
int CTalkBubble::TypedCharacters(int nLength)
{
    return nLength;
}

// Old parts are released first, so a second call does not leak them. A part may come out null, and
// the drawing code checks for that.
void CTalkBubble::MakeParts()
{
    ReleaseTextObject(m_pBody);
    ReleaseTextObject(m_pTip);
    ReleaseTextObject(m_pMouseIcon);
    m_Color.m_dwColor = kInvisibleWhite;
    m_pBody = MakeLevelPicture(ManagerTexture(&CGameManager::m_pTalkBubbleTexture));
    m_pTip = MakeLevelPicture(ManagerTexture(&CGameManager::m_pTalkBubbleTipTexture));
    m_pMouseIcon = MakeLevelPicture(ManagerTexture(&CGameManager::m_pMouseTexture));
    m_vBodyCentre = m_vPos;
    for (CTextObject* pPart : {m_pBody, m_pTip, m_pMouseIcon})
    {
        if (!pPart)
            continue;
        pPart->SetColor(m_Color.m_dwColor);
        PlaceInLevel(*pPart, D3DXVECTOR3(m_vPos.x, m_vPos.y, kBubbleDepth), pPart->m_fScale, nullptr);
    }
}

void CTalkBubble::SetElementAlpha(std::uint32_t dwAlpha)
{
    // The limit of 255 matters because of the shift: 256 << 24 would drop the high bit and make
    // the bubble fully transparent.
    m_Color.m_dwColor = (m_Color.m_dwColor & 0x00FFFFFFu) | (std::min(dwAlpha, 255u) << 24);
}

D3DXVECTOR2 CTalkBubble::PlaceByDirection(const D3DXVECTOR2& vFace) const
{
    // The vertical part counts five times, which puts the bubble mostly above or below the face.
    // Direction (1, 1) becomes about (0.196, 0.981), and a body of 200 by 100 is then centred
    // about 65.5 right of and 117.5 above the face.
    D3DXVECTOR2 d(m_vDirection.x, 5.0f * m_vDirection.y);
    const float fLength = Length(d);
    d = fLength > 0.0f ? d / fLength : D3DXVECTOR2(0.0f, 0.0f);
    // A zero component counts as positive, so the body still goes to the right or upward by its
    // half size less the pull back.
    const float sx = d.x < 0.0f ? -1.0f : 1.0f;
    const float sy = d.y < 0.0f ? -1.0f : 1.0f;
    const D3DXVECTOR2 vBody = m_pBody ? LevelSize(*m_pBody) : D3DXVECTOR2(0.0f, 0.0f);
    return D3DXVECTOR2(vFace.x + kDirectionReach * d.x - kDirectionPullBack * sx + 0.5f * sx * vBody.x,
                       vFace.y + kDirectionReach * d.y - kDirectionPullBack * sy + 0.5f * sy * vBody.y);
}

// Finds the point on the body's inset edges nearest to the face, hangs the tip there and stores
// the layout relative to the face. Needs m_vBodyCentre and the body's scale to be set already.
void CTalkBubble::PlaceTip(const D3DXVECTOR2& vFace)
{
    if (!m_pBody || !m_pTip)
        return;
    const D3DXVECTOR2 B = m_vBodyCentre;
    const D3DXVECTOR2 vBody = LevelSize(*m_pBody);
    // The scale is set before the tip is measured, because the layout below works with the tip's
    // size in the level.
    m_pTip->m_fScale = kTipScale;
    const D3DXVECTOR2 vTip = LevelSize(*m_pTip);
    const float kW = kInset * vBody.x;
    const float kH = kInset * vBody.y;
    // Corners run top left, top right, bottom right, bottom left, so edges 0 to 3 are top, right,
    // bottom and left. kNormals uses the same order and points into the body; both tables must
    // change together.
    const D3DXVECTOR2 c[4] = {D3DXVECTOR2(B.x - kW, B.y + kH), D3DXVECTOR2(B.x + kW, B.y + kH),
                              D3DXVECTOR2(B.x + kW, B.y - kH), D3DXVECTOR2(B.x - kW, B.y - kH)};
    const D3DXVECTOR2 kNormals[4] = {D3DXVECTOR2(0.0f, -1.0f), D3DXVECTOR2(-1.0f, 0.0f),
                                     D3DXVECTOR2(0.0f, 1.0f), D3DXVECTOR2(1.0f, 0.0f)};
    float fBest = 0.0f;
    int nBest = -1;
    D3DXVECTOR2 P = B;
    for (int e = 0; e < 4; ++e)
    {
        const bool bTopOrBottom = e % 2 == 0;
        const float r = bTopOrBottom ? (vBody.x > 0.0f ? vTip.x / vBody.x : 0.0f)
                                     : (vBody.y > 0.0f ? vTip.y / vBody.y : 0.0f);
        const D3DXVECTOR2 a = c[e];
        const D3DXVECTOR2 b = c[(e + 1) % 4];
        // Cuts r/4 off each end of the edge to keep the tip away from the corners. With r = 0.4
        // the usable part runs from 0.1 to 0.9 of the edge.
        const D3DXVECTOR2 vStart = a + (b - a) * (r / 4.0f);
        const D3DXVECTOR2 vEnd = vStart + (b - a) * (1.0f - r / 2.0f);
        const D3DXVECTOR2 vNear = NearestOnSegment(vFace, vStart, vEnd);
        float fDistance = Length(vFace - vNear);
        // Favours the top and bottom edges: a face 52 from the top edge and 48 from the right one
        // picks the top, since 47 is less than 48.
        if (bTopOrBottom)
            fDistance -= kEdgeBias;
        // The test for a negative nBest accepts the first edge whatever its distance, so nBest is
        // a valid index after the loop. On a tie the earlier edge stays.
        if (nBest < 0 || fDistance < fBest)
        {
            fBest = fDistance;
            nBest = e;
            P = vNear;
        }
    }
    const D3DXVECTOR2 n = kNormals[nBest];
    // On a side edge n.y is 0 and this value tells whether P lies above or below the centre. On
    // the top and bottom edges n.x is 0, so the last branch decides by left or right instead. A
    // point level with the centre is mirrored.
    const float a = (B.y - P.y) * n.x;
    bool bMirror = true;
    if (a < -kMirrorEpsilon)
        bMirror = false;
    else if (a > kMirrorEpsilon)
        bMirror = true;
    else
        bMirror = !((B.x - P.x) * n.y > kMirrorEpsilon);
    m_pTip->SetFlags(bMirror ? kTipMirrorFlags : kTipFlags);
    m_pTip->SetColor(m_Color.m_dwColor);
    const float w = vTip.x;
    const float h = vTip.y;
    // Moves the tip's centre out of the body by the tip's size, and on the top and bottom edges
    // also sideways towards the middle. For a body centred at x = 0 with P = (10, 50) on the top
    // edge, w = 8 and h = 6, the tip is not mirrored and its centre is (2, 56).
    const float dx = bMirror ? w * n.x + w * n.y : w * n.x - w * n.y;
    m_vTipCentre = D3DXVECTOR2(P.x - dx, P.y - h * n.y);
    PlaceInLevel(*m_pTip, D3DXVECTOR3(m_vTipCentre.x, m_vTipCentre.y, kTipDepth), kTipScale, &n);
    // DrawParts adds these offsets to the face's current position, which is how the bubble follows
    // the face.
    m_vFaceOffset = B - vFace;
    m_vTipOffset = m_vTipCentre - vFace;
    m_vTipDir = n;
    m_nTipEdge = nBest;
    if (m_pMouseIcon)
    {
        m_pMouseIcon->m_fScale = kPlacedMouseScale;
        PlaceInLevel(*m_pMouseIcon, D3DXVECTOR3(c[3].x, c[3].y, kBubbleDepth), kPlacedMouseScale, nullptr);
    }
    m_bPlaced = 1;
    m_bSaved = 0;
}

void CTalkBubble::PlaceBody(const D3DXVECTOR2& vFace, bool bEditMode)
{
    // In edit mode the centre keeps its value, and PlaceTip works out the offsets from it again.
    if (bEditMode)
        return;
    m_vBodyCentre = m_bUseDirection ? PlaceByDirection(vFace) : vFace + m_vFaceOffset;
}

void CTalkBubble::DrawBubble()
{
    if (!m_pBody)
        MakeParts();
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!m_pBody || !m_pTarget || !m_pTarget->m_pFace || !pScene)
        return;
    // A body picture without texels has no size to lay the bubble out by.
    if (m_pBody->GetTextRect().right - m_pBody->GetTextRect().left <= 0)
        return;
    const bool bEditMode = pScene->m_bEditMode != 0;
    const D3DXVECTOR2 vFace = m_pTarget->m_pFace->m_vCenter;
    // Waits for the second draw, because the first one is what measures the text and scales the
    // body. Outside edit mode the placing draw is made transparent, so the bubble is not seen
    // jumping into place. Edit mode repeats the layout on each later draw.
    if ((!m_bPlaced || bEditMode) && m_nDrawCounter != 0)
    {
        PlaceBody(vFace, bEditMode);
        PlaceTip(vFace);
        if (!bEditMode)
            SetElementAlpha(0);
    }
    // The first draw runs fully transparent: it is needed for the measuring in DrawText, but the
    // body does not have its size yet.
    if (m_nDrawCounter == 0)
        SetElementAlpha(0);
    DrawParts(vFace, bEditMode);
}

void CTalkBubble::DrawParts(const D3DXVECTOR2& vFace, bool bEditMode)
{
    // Uses the stored offset, not m_vBodyCentre, so the body moves along with the face.
    const D3DXVECTOR2 P = vFace + m_vFaceOffset;
    const std::uint32_t dwAlpha = m_Color.m_dwColor >> 24;
    m_pBody->SetColor(m_Color.m_dwColor);
    if (CBaseEffect* pEffect = m_pBody->GetEffect())
        pEffect->SetTechnique(pEffect->GetTechnique(0));
    DrawInLevel(*m_pBody, D3DXVECTOR3(P.x, P.y, kBubbleDepth), m_pBody->m_fScale, nullptr);
    if (m_bPlaced && m_pTip)
    {
        m_pTip->SetColor(m_Color.m_dwColor);
        const D3DXVECTOR2 vTip = vFace + m_vTipOffset;
        DrawInLevel(*m_pTip, D3DXVECTOR3(vTip.x, vTip.y, kBubbleDepth), kTipScale, &m_vTipDir);
        if (m_fMouseAlpha > 0.0f && m_pMouseIcon)
        {
            // The icon cannot be more opaque than the bubble: with a bubble alpha of 128 a mouse
            // alpha of 0.25 gives 63, while 1.0 gives 128.
            const auto dwMouse =
                static_cast<std::uint32_t>(std::min(static_cast<float>(dwAlpha), m_fMouseAlpha * 255.0f));
            m_pMouseIcon->SetColor((m_Color.m_dwColor & 0x00FFFFFFu) | (dwMouse << 24));
            const D3DXVECTOR2 vBody = LevelSize(*m_pBody);
            const D3DXVECTOR2 vCorner(P.x + 0.5f * vBody.x - kMouseInset, P.y - 0.5f * vBody.y + kMouseInset);
            DrawInLevel(*m_pMouseIcon, D3DXVECTOR3(vCorner.x, vCorner.y, kBubbleDepth), kMouseScale, nullptr);
        }
    }
    // Editing writes the drawn place back, so m_vPos follows the body.
    if (bEditMode)
        m_vPos = P;
    DrawText(P, dwAlpha);
    // After a Reset of a placed bubble DrawBubble skips its own layout, so this one fits the
    // bubble to the newly measured text. Passing false lets a bubble placed by direction move its
    // centre in edit mode too.
    if (m_nDrawCounter == 1)
    {
        PlaceBody(vFace, false);
        PlaceTip(vFace);
    }
    // Counts draws that got past the checks in DrawBubble, so the measuring and placing steps wait
    // until there is a target with a face.
    ++m_nDrawCounter;
}

void CTalkBubble::DrawText(const D3DXVECTOR2& P, std::uint32_t dwAlpha)
{
    if (!m_pSprite)
        CreateSprite();
    if (!m_pSprite)
        return;
    const int nLength = CountCharacters(m_Text.c_str());
    // -1, set by Reset, means not measured yet. After measuring, the count equals the full length,
    // so a bubble that does not type sets its text just once.
    if (m_nShownCharacters < 0)
    {
        // Measured once with the whole text, so that the body keeps its size while the text types.
        m_pSprite->m_fStretchX = kTextAspect;
        m_pSprite->m_fScale = kTextScale;
        m_pSprite->SetFlags(kTextFlags);
        m_pSprite->SetText(m_Text);
        m_pSprite->RenderText();
        const D3DXVECTOR2 vSize = LevelSize(*m_pSprite);
        // Holds half the width but the full height. The drawing below starts at P.x - w and P.y +
        // 0.5h, which centres the text on P.
        m_vTextSize = D3DXVECTOR2(0.5f * vSize.x, vSize.y);
        m_nShownCharacters = nLength;
    }
    // TypedCharacters can be overridden, so its answer is brought into range before the text is
    // cut.
    const int nTyped = std::clamp(TypedCharacters(nLength), 0, nLength);
    // The typed part goes into the shared target when the sprite is drawn, which places its quad anew.
    if (nTyped != m_nShownCharacters)
    {
        m_pSprite->SetText(LeftCharacters(m_Text, nTyped));
        m_nShownCharacters = nTyped;
    }
    m_pSprite->SetColor(kTextRGB | (dwAlpha << 24));
    const float w = m_vTextSize.x;
    const float h = m_vTextSize.y;
    // The text has the same depth as the body drawn just before it, and with the test on it could
    // be rejected against it. The test must be switched back on for whatever is drawn next.
    SetDepthTest(false);
    DrawInLevel(*m_pSprite, D3DXVECTOR3(P.x - w, P.y + 0.5f * h, kBubbleDepth), kTextScale, nullptr);
    SetDepthTest(true);
    // The body becomes the text's height, and its width with a margin on each side.
    if (h > 0.0f)
    {
        // With h = 128 and a half width of 100 the scale is 0.25 and the stretch 120 / 128 =
        // 0.9375. The body was already drawn this time, so the new size shows from the next draw.
        // A text without height leaves the old size and avoids dividing by zero.
        m_pBody->m_fScale = h / kBodyTexels;
        m_pBody->m_fStretchX = (w + kBodyMargin) / h;
    }
}
