/*
 * Places a layer's quad on the screen and moves it over time. Positions are clip-space centres, -1
 * to 1 with y up, and the pixel methods turn reference-screen pixels into them. SetTransform
 * carries a pose into the layer's fields, its render object and then its children; the set methods
 * call it directly, while AnimateTo stores three keys that UpdateAnimation plays back through it.
 * SetPixelPosition records its last result, so that repeating an unchanged request costs a
 * comparison instead of a new transform.
 */
#include "powder/GUI/GUILayer.h"

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/GUI/GUILayerServices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kMenuAspect = 1.6f;
// Animations pass their target by 1 % of the distance, at 80 % of their length, and settle back in
// the remaining 20 %: going from 0 to 1 in one second reaches 1.01 at 0.8 s.
constexpr float kOvershoot = 0.01f;
constexpr float kOvershootTime = 0.8f;

D3DXVECTOR3 Hermite(const D3DXVECTOR3& a, const D3DXVECTOR3& ta, const D3DXVECTOR3& b, const D3DXVECTOR3& tb,
                    float s)
{
    D3DXVECTOR3 out;
    D3DXVec3Hermite(&out, &a, &ta, &b, &tb, s);
    return out;
}

D3DXVECTOR3 Uniform(float u)
{
    return D3DXVECTOR3(u, u, u);
}

// Moves a clip coordinate down to the pixel boundary at or below it. With size 1280, v = 0.0005 is
// pixel 640.32, floors to 640 and returns as 0. A size of zero leaves the value as it is, which
// also avoids the division by zero.
float SnapAxis(float v, float size)
{
    // The small allowance keeps a position that lands a rounding error short of a pixel on that pixel.
    return size > 0.0f ? (std::floor((v + 1.0f) * 0.5f * size + 1e-3f) / size - 0.5f) * 2.0f : v;
}

// The content's size in pixels for a pixel placement: the clip's, else the texture's, else 1 x 1.
void ContentSize(const CGUILayer& layer, float& width, float& height)
{
    width = 1.0f;
    height = 1.0f;
    if (layer.m_pVideo)
    {
        width = static_cast<float>(layer.m_pVideo->GetWidth());
        height = static_cast<float>(layer.m_pVideo->GetHeight());
    }
    else if (layer.m_pTexture)
        GetTextureHandleSize(layer.m_pTexture, &width, &height);
}

// The pixel placement's arithmetic: position and scale on a viewport of the width and height.
void PixelPlacement(const CGUILayer& layer, int px, int py, float fScale, int nAnchors, int bCentred,
                    float wv, float hv, D3DXVECTOR3& position, D3DXVECTOR3& scale)
{
    // A centred request leaves the size at zero, so px and py name the centre itself; otherwise
    // half the content's size is added to get from the corner to the centre. fScale does not
    // enter, so the centre stays put whatever the scale.
    float cw = 0.0f;
    float ch = 0.0f;
    if (!bCentred)
        ContentSize(layer, cw, ch);
    const float k = wv / kGUIReferenceWidth;
    const float x = static_cast<float>(px);
    const float y = static_cast<float>(py);
    // wv cancels out against k, leaving a division by the reference width of 1280: px = 100 with
    // content 200 wide gives 400 / 1280 - 1 = -0.6875. With the right anchor px counts from the
    // right edge and is negative inwards, so -100 gives 0.6875.
    position.x =
        (nAnchors & GUIANCHOR_RIGHT) ? 1.0f - (cw - 2.0f * x) / wv * k : (2.0f * x + cw) / wv * k - 1.0f;
    position.y =
        (nAnchors & GUIANCHOR_BOTTOM) ? (ch - 2.0f * y) / hv * k - 1.0f : 1.0f - (2.0f * y + ch) / hv * k;
    position.z = 0.0f;
    scale = D3DXVECTOR3(k * fScale, hv / kGUIReferenceHeight * fScale, 1.0f);
}
} // namespace

D3DXVECTOR3 CGUILayer::GetRenderCentre() const
{
    return m_pRenderObject ? m_pRenderObject->m_vPosition : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void CGUILayer::SnapToPixels(D3DXVECTOR3& v) const
{
    v.x = SnapAxis(v.x, m_fRefWidth);
    v.y = SnapAxis(v.y, m_fRefHeight);
}

// fW and fH are the size in pixels that the pose refers to, and must be stored before
// SnapToPixels, which rounds with them. With bNoSnap at 0 the pose is final: it is snapped,
// becomes the end key and stops a running animation. ApplyAnimationPose and MoveChildrenBy pass 1,
// since they would otherwise cancel the animation that is playing on the layer or child.
void CGUILayer::SetTransform(const D3DXVECTOR3& vPosition, const D3DXVECTOR3& vScale, float fW, float fH,
                             int bNoSnap)
{
    if (!m_pRenderObject)
        CreateRenderObject();
    const float oldScale = m_fScale;
    // The old scale and centre are read before anything is overwritten, because the children are
    // moved by the difference.
    const D3DXVECTOR3 oldCentre = GetRenderCentre();
    m_fRefWidth = fW;
    m_fRefHeight = fH;
    if (m_pRenderObject)
    {
        m_pRenderObject->m_fScale = fH > 0.0f ? vScale.x / fH : 0.0f;
        m_pRenderObject->m_fStretchX = fW > 0.0f ? fH / fW : 1.0f;
    }
    m_fScale = vScale.x;
    m_vPosition = vPosition;
    m_vScale = vScale;
    if (!bNoSnap)
    {
        SnapToPixels(m_vPosition);
        m_vPosKey[2] = m_vPosition;
        m_vScaleKey[2] = m_vScale;
        m_bAnimating = 0;
    }
    m_vTurn[0] = 1.0f;
    m_vTurn[1] = 0.0f;
    if (!m_pRenderObject)
        return;
    const D3DXVECTOR3 unturned(1.0f, 0.0f, 0.0f);
    m_pRenderObject->SetPosition(m_vPosition, &unturned);
    const D3DXVECTOR3 delta = GetRenderCentre() - oldCentre;
    // A layer shrunk to nothing has no scale to compare its children with: they keep theirs.
    const float ratio = oldScale != 0.0f ? m_fScale / oldScale : 1.0f;
    MoveChildrenBy(delta, ratio);
}

// Children shift by the same vector and scale about their own centres, so their distance from the
// parent does not grow with it: a parent going from scale 1 to 2 doubles a child's scale and
// leaves the gap. SetTransform in turn passes a child's change on to its own children, which
// carries the move down the tree.
void CGUILayer::MoveChildrenBy(const D3DXVECTOR3& vDelta, float fRatio)
{
    for (CGUILayer* pChild : m_Children)
        pChild->SetTransform(pChild->GetRenderCentre() + vDelta, Uniform(pChild->m_fScale * fRatio),
                             pChild->m_fRefWidth, pChild->m_fRefHeight, 1);
}

// Pixel 640 of 1280 gives x = 0; y is flipped because pixels count downwards, so pixel 180 of 720
// gives 0.5.
void CGUILayer::SetPixelCentre(int px, int py, float fScale)
{
    const D3DXVECTOR3 position((static_cast<float>(px) / kGUIReferenceWidth - 0.5f) * 2.0f,
                               (0.5f - static_cast<float>(py) / kGUIReferenceHeight) * 2.0f, 0.0f);
    SetTransform(position, Uniform(fScale), kGUIReferenceWidth, kGUIReferenceHeight, 0);
}

namespace
{
bool SameVector(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

// Compares the request, then the present state of the layer and its render object, with what the
// last placement left behind, so a change made to either from elsewhere forces a new placement.
// The content's size is compared as well as its pointer, because the centre depends on it.
bool CGUILayer::IsPlacedAsLastTime(const TPixelPlacement& wanted) const
{
    const TPixelPlacement& last = m_LastPlacement;
    const CTextObject* pObject = m_pRenderObject;
    // A placement also carries its children along and straightens a turned quad; one whose quad
    // takes the viewport's aspect depends on more than the layer's own fields.
    if (!m_bPlacementKnown || !pObject || !m_Children.IsEmpty() || m_bAnimating || pObject->m_bAspectCorrect)
        return false;
    const bool sameRequest = wanted.px == last.px && wanted.py == last.py && wanted.fScale == last.fScale &&
                             wanted.nAnchors == last.nAnchors && wanted.bCentred == last.bCentred &&
                             wanted.fViewWidth == last.fViewWidth && wanted.fViewHeight == last.fViewHeight &&
                             wanted.pContent == last.pContent && wanted.fContentWidth == last.fContentWidth &&
                             wanted.fContentHeight == last.fContentHeight && pObject == last.pObject;
    return sameRequest && m_vTurn[0] == 1.0f && m_vTurn[1] == 0.0f && m_fRefWidth == last.fViewWidth &&
           m_fRefHeight == last.fViewHeight && SameVector(m_vPosition, last.vPosition) &&
           SameVector(m_vScale, last.vScale) && SameVector(pObject->m_vPosition, last.vObjectPosition) &&
           SameVector(pObject->m_vDirection, last.vObjectDirection) &&
           pObject->m_fScale == last.fObjectScale && pObject->m_fStretchX == last.fObjectStretch &&
           pObject->m_fZoom == last.fObjectZoom && pObject->GetFlags() == last.dwObjectFlags &&
           SameRect(pObject->GetTextRect(), last.rcObjectText);
}

// Must run after SetTransform: the stored pose is the snapped one, read back from the layer and
// its render object, and IsPlacedAsLastTime tests for exact equality. Without a render object
// nothing is remembered and the next request is placed again.
void CGUILayer::RememberPlacement(const TPixelPlacement& wanted)
{
    const CTextObject* pObject = m_pRenderObject;
    m_bPlacementKnown = pObject != nullptr;
    if (!pObject)
        return;
    m_LastPlacement = wanted;
    m_LastPlacement.pObject = pObject;
    m_LastPlacement.vPosition = m_vPosition;
    m_LastPlacement.vScale = m_vScale;
    m_LastPlacement.vObjectPosition = pObject->m_vPosition;
    m_LastPlacement.vObjectDirection = pObject->m_vDirection;
    m_LastPlacement.fObjectScale = pObject->m_fScale;
    m_LastPlacement.fObjectStretch = pObject->m_fStretchX;
    m_LastPlacement.fObjectZoom = pObject->m_fZoom;
    m_LastPlacement.dwObjectFlags = pObject->GetFlags();
    m_LastPlacement.rcObjectText = pObject->GetTextRect();
}

void CGUILayer::SetPixelPosition(int px, int py, float fScale, int nAnchors, int bCentred)
{
    const D3DVIEWPORT9 viewport = GetGUILetterbox(kMenuAspect);
    const auto wv = static_cast<float>(viewport.Width);
    const auto hv = static_cast<float>(viewport.Height);
    if (wv <= 0.0f || hv <= 0.0f)
        return;
    TPixelPlacement wanted;
    wanted.px = px;
    wanted.py = py;
    wanted.fScale = fScale;
    wanted.nAnchors = nAnchors;
    wanted.bCentred = bCentred;
    wanted.fViewWidth = wv;
    wanted.fViewHeight = hv;
    wanted.pContent = m_pVideo ? static_cast<const void*>(m_pVideo) : static_cast<const void*>(m_pTexture);
    if (!bCentred)
        ContentSize(*this, wanted.fContentWidth, wanted.fContentHeight);
    if (IsPlacedAsLastTime(wanted))
        return;
    D3DXVECTOR3 position;
    D3DXVECTOR3 scale;
    PixelPlacement(*this, px, py, fScale, nAnchors, bCentred, wv, hv, position, scale);
    SetTransform(position, scale, wv, hv, 0);
    RememberPlacement(wanted);
}

void CGUILayer::AnimateToPixelCentre(int px, int py, float fScale, float fSeconds)
{
    D3DXVECTOR3 position((static_cast<float>(px) / kGUIReferenceWidth - 0.5f) * 2.0f,
                         (0.5f - static_cast<float>(py) / kGUIReferenceHeight) * 2.0f, 0.0f);
    AnimateTo(position, Uniform(fScale), fSeconds);
}

void CGUILayer::AnimateToPixelPosition(int px, int py, float fScale, int nAnchors, int bCentred,
                                       float fSeconds)
{
    const D3DVIEWPORT9 viewport = GetGUIViewport();
    const auto wv = static_cast<float>(viewport.Width);
    const auto hv = static_cast<float>(viewport.Height);
    if (wv <= 0.0f || hv <= 0.0f)
        return;
    D3DXVECTOR3 position;
    D3DXVECTOR3 scale;
    PixelPlacement(*this, px, py, fScale, nAnchors, bCentred, wv, hv, position, scale);
    AnimateTo(position, scale, fSeconds);
}

// Starts a move from the present pose to the target, keeping the speed of an animation it
// interrupts. The target is snapped in the caller's vector, using the reference size of the last
// SetTransform.
void CGUILayer::AnimateTo(D3DXVECTOR3& vPosition, const D3DXVECTOR3& vScale, float fSeconds)
{
    SnapToPixels(vPosition);
    D3DXVECTOR3 velocity(0.0f, 0.0f, 0.0f);
    float scaleVelocity = 0.0f;
    if (m_bAnimating)
    {
        // The pose one step on and the pose now give the layer's current velocity; running the step
        // again from one step back leaves the pose where it was.
        const D3DXVECTOR3 c0 = GetRenderCentre();
        const float u0 = m_fScale;
        // A hidden layer does not step here, so its new animation starts with zero velocity.
        UpdateAnimation();
        const float dt = GUIStepTime();
        m_fAnimTime -= 2.0f * dt;
        if (dt > 0.0f)
        {
            velocity = (GetRenderCentre() - c0) / dt;
            scaleVelocity = (m_fScale - u0) / dt;
        }
        UpdateAnimation();
    }
    const float tm = kOvershootTime * fSeconds;
    const D3DXVECTOR3 p0 = GetRenderCentre();
    const D3DXVECTOR3 s0 = Uniform(m_fScale);
    m_vPosKey[0] = p0;
    m_vPosKey[1] = vPosition + kOvershoot * (vPosition - p0);
    m_vPosKey[2] = vPosition;
    // Hermite tangents are per segment, not per second, so the velocity is multiplied by the first
    // segment's length. The tangent at the overshoot key stays per second; ApplyAnimationPose
    // multiplies it by the length of the segment it plays, which keeps the speed equal on both
    // sides of the key.
    m_vPosTangent[0] = velocity * tm;
    m_vPosTangent[1] = 0.5f * (vPosition - p0);
    m_vPosTangent[2] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_vScaleKey[0] = s0;
    m_vScaleKey[1] = vScale + kOvershoot * (vScale - s0);
    m_vScaleKey[2] = vScale;
    m_vScaleTangent[0] = Uniform(scaleVelocity * tm);
    m_vScaleTangent[1] = 0.5f * (vScale - s0);
    m_vScaleTangent[2] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_fKeyTime[0] = 0.0f;
    m_fKeyTime[1] = tm;
    m_fKeyTime[2] = fSeconds;
    m_fAnimTime = 0.0f;
    m_fAnimEnd = fSeconds;
    m_bAnimating = 1;
    // An animation of no length is its end pose at once.
    if (!(fSeconds > 0.0f))
    {
        // Equal times make ApplyAnimationPose take its end-pose branch. The negated test brings a
        // NaN duration here too.
        m_fAnimTime = m_fAnimEnd = 0.0f;
        ApplyAnimationPose();
        m_bAnimating = 0;
    }
}

// A hidden layer's animation is paused, not skipped: its time does not advance.
void CGUILayer::UpdateAnimation()
{
    if (!m_bAnimating || !m_bVisible)
        return;
    m_fAnimTime += GUIStepTime();
    if (m_fAnimTime > m_fAnimEnd)
    {
        m_fAnimTime = m_fAnimEnd;
        m_bAnimating = 0;
    }
    ApplyAnimationPose();
}

void CGUILayer::ApplyAnimationPose()
{
    const float tm = m_fKeyTime[1];
    D3DXVECTOR3 position;
    D3DXVECTOR3 scale;
    if (m_fAnimTime >= m_fAnimEnd)
    {
        position = m_vPosKey[2];
        scale = m_vScaleKey[2];
    }
    else if (m_fAnimTime <= tm)
    {
        const float s = tm > 0.0f ? m_fAnimTime / tm : 1.0f;
        position = Hermite(m_vPosKey[0], m_vPosTangent[0], m_vPosKey[1], m_vPosTangent[1] * tm, s);
        scale = Hermite(m_vScaleKey[0], m_vScaleTangent[0], m_vScaleKey[1], m_vScaleTangent[1], s);
    }
    else
    {
        // Time lies strictly between tm and the end here, so span is above zero.
        const float span = m_fAnimEnd - tm;
        const float s = (m_fAnimTime - tm) / span;
        const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
        position = Hermite(m_vPosKey[1], m_vPosTangent[1] * span, m_vPosKey[2], zero, s);
        scale = Hermite(m_vScaleKey[1], m_vScaleTangent[1], m_vScaleKey[2], zero, s);
    }
    SetTransform(position, scale, m_fRefWidth, m_fRefHeight, 1);
}

// The arrays are left untouched when there are no vertices, so callers have to initialise them.
void CGUILayer::GetScreenRect(float afMin[2], float afMax[2]) const
{
    const TRenderVertex* pVertices = m_pRenderObject ? m_pRenderObject->GetVertices() : nullptr;
    const unsigned count = m_pRenderObject ? m_pRenderObject->GetVertexCount() : 0;
    if (!pVertices || count == 0)
        return;
    float minX = std::numeric_limits<float>::max();
    float minY = minX;
    float maxX = -minX;
    float maxY = -minX;
    for (unsigned i = 0; i < count; ++i)
    {
        minX = std::min(minX, pVertices[i].x);
        maxX = std::max(maxX, pVertices[i].x);
        minY = std::min(minY, pVertices[i].y);
        maxY = std::max(maxY, pVertices[i].y);
    }
    const float ax = (minX + 1.0f) / 2.0f;
    const float bx = (maxX + 1.0f) / 2.0f;
    const float ay = 1.0f - (maxY + 1.0f) / 2.0f;
    const float by = 1.0f - (minY + 1.0f) / 2.0f;
    const D3DVIEWPORT9 viewport = GetGUIBackBufferLetterbox();
    const auto vx = static_cast<float>(viewport.X);
    const auto vy = static_cast<float>(viewport.Y);
    const auto wv = static_cast<float>(viewport.Width);
    const auto hv = static_cast<float>(viewport.Height);
    const float left = vx + wv * ax;
    const float right = vx + wv * bx;
    const float top = vy + hv * ay;
    const float bottom = vy + hv * by;
    float scale[2];
    float offset[2];
    if (m_bOwnScreenScale)
    {
        scale[0] = m_vScreenScale[0];
        scale[1] = m_vScreenScale[1];
        offset[0] = m_vScreenOffset[0];
        offset[1] = m_vScreenOffset[1];
    }
    else
        GetGUIMenuScreenScale(scale, offset);
    // The scale works about the rectangle's own centre, and the offset is a fraction of its scaled
    // size. Edges 320 and 960 with scale 0.5 and offset 0.25 give a half width of 160, a centre of
    // 640 + 0.25 * 320 = 720 and a result of 560 to 880.
    const float halfWidth = (right - left) * scale[0] / 2.0f;
    const float halfHeight = (bottom - top) * scale[1] / 2.0f;
    const float centreX = (left + right) / 2.0f + offset[0] * 2.0f * halfWidth;
    const float centreY = (top + bottom) / 2.0f + offset[1] * 2.0f * halfHeight;
    afMin[0] = centreX - halfWidth;
    afMin[1] = centreY - halfHeight;
    afMax[0] = centreX + halfWidth;
    afMax[1] = centreY + halfHeight;
}
