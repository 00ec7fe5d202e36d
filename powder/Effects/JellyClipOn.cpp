/*
 * Pins textured quads to the triangles of a soft body and draws them where the moving triangles
 * carry them. Setup takes a rectangle, stores its centre and axis as coordinates on nearby
 * triangles, and picks or makes the render object. UpdatePlacement turns those anchors back into a
 * centre and axes from the current ball positions, and Render hands the result to the effect. The
 * owner has to be set by Init or AttachToGroup before Setup, because the binding reads it; without
 * anchors the rectangle stays put. Records are borrowed from an installable pool and given back to
 * it.
 */
#include "powder/Effects/JellyClipOn.h"
#include "powder/Effects/PlaneVectors.h"

#include "coreengine/Diagnostics/AbsentHook.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/ClipOnAxes.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"

#include <cmath>

namespace
{
using planevec::Dot;
using planevec::SquaredLength;

IClipOnPool* gInstalledClipOnPool = nullptr;

// Holding H hides every clip-on (a look at the body under the faces).
constexpr int kHideClipOnsKey = 0x48;

// Twice the signed area of the triangle spanned by a and b, and zero when they are parallel;
// ComputeAnchor divides by it.
float Cross(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.y - a.y * b.x;
}

// The name holds the word in any case.
bool NameHolds(const String& name, const char* pszWord)
{
    // A match at the very start has index 0, so the test has to include zero.
    return name.FindNoCase(pszWord) >= 0;
}

// Gives the owner's own list, not a copy, and null when there is no owner. The group is asked
// first.
const DynArray<CBallAreaElement*>* TrianglesOf(const CPowderGroup* pGroup, const CPowderBall* pPowder)
{
    if (pGroup)
        return &pGroup->m_Elements;
    return pPowder ? &pPowder->m_Elements : nullptr;
}

// Looks at corners only. A large triangle can cover the box with every corner outside it, which is
// why BindToTriangles also tests for the box centre.
bool HasBallIn(const CBallAreaElement& element, const COrientedBoundingBox2D& box, float fShare)
{
    return box.Contains(element.m_pBall0->m_vPos, fShare) || box.Contains(element.m_pBall1->m_vPos, fShare) ||
           box.Contains(element.m_pBall2->m_vPos, fShare);
}
} // namespace

bool COrientedBoundingBox2D::Contains(const D3DXVECTOR2& p, float fShare) const
{
    // The offset is measured along each axis, which takes axes of unit length. With a width of 10,
    // a share of 0.3 reaches 3 units to either side and 0.5 reaches the edge at 5.
    const D3DXVECTOR2 d = p - m_vCenter;
    return std::fabs(Dot(d, m_vAxisX)) <= fShare * m_fWidth &&
           std::fabs(Dot(d, m_vAxisY)) <= fShare * m_fHeight;
}

CJellyClipOn::~CJellyClipOn()
{
    DeleteOwnRenderObject();
}

void CJellyClipOn::Init(const char* pszName, CPowderBall* pOwner)
{
    // The shorter Init clears the owner, so it has to run before the owner is stored.
    Init(pszName);
    m_hCenter = nullptr;
    m_hDirX = nullptr;
    m_hDirY = nullptr;
    m_pOwnerPowder = pOwner;
}

void CJellyClipOn::Init(const char* pszName)
{
    m_Name = pszName ? pszName : "";
    m_pVideo = nullptr;
    m_pTexture = nullptr;
    m_pOwnerPowder = nullptr;
    m_pOwnerGroup = nullptr;
    // A record taken afresh has given its render object back with Release; it is never deleted here.
    m_pRenderObject = nullptr;
    m_bSharedObject = 0;
    // Setup only ever sets these two flags, so a reused record would stay eyes or mouth if they
    // were not cleared here.
    m_bEyes = 0;
    m_bMouth = 0;
    m_nAnchors = 0;
}

// Changes the owner only; the anchors stay on the old triangles until Setup or BindToTriangles
// runs.
void CJellyClipOn::AttachToGroup(const char* pszName, CPowderGroup* pGroup)
{
    m_Name = pszName ? pszName : "";
    m_pOwnerGroup = pGroup;
}

void CJellyClipOn::Setup(const COrientedBoundingBox2D& box, CRenderObject* pSharedObject)
{
    m_fWidth = box.m_fWidth;
    m_fHeight = box.m_fHeight;
    m_vCenter = box.m_vCenter;
    m_vAxisX = box.m_vAxisX;
    m_vAxisY = box.m_vAxisY;
    if (m_pOwnerGroup || m_pOwnerPowder)
        BindToTriangles(box);
    if (pSharedObject)
    {
        // An own object goes before the flag is raised. With the flag set first, the delete would
        // be skipped and the object leaked; the call also resets the flag.
        DeleteOwnRenderObject();
        m_bSharedObject = 1;
        m_pRenderObject = pSharedObject;
    }
    else
    {
        m_bSharedObject = 0;
        // The kind is read from the name only when the clip-on makes its own object, and before
        // that object is made, because the flags choose its effect.
        if (NameHolds(m_Name, "eyes"))
            m_bEyes = 1;
        if (NameHolds(m_Name, "mouth"))
            m_bMouth = 1;
        CreateOwnRenderObject();
    }
    // Comes last, since the handles are looked up in the effect of the render object chosen above.
    LookupEffectHandles();
}

void CJellyClipOn::CreateOwnRenderObject()
{
    DeleteOwnRenderObject();
    CGraphicsDevice* pDevice = GetGraphicsDevice();
    // Leaves the render object null, and Render then stops at its missing effect.
    if (!pDevice)
        return;
    auto* pObject = new CRenderObject();
    if (!pObject)
        return;
    // Every corner at the origin: the effect places the quad from the clip-on's parameters.
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    pObject->CreateQuad(zero, zero, zero);
    // A name that holds both words gets the eyes effect.
    const char* pszEffect = m_bEyes ? "JellyEyes.fx" : m_bMouth ? "JellyMouth.fx" : "ClipOn.fx";
    if (CBaseEffect* pEffect = pDevice->GetEffect(pszEffect))
    {
        pObject->SetEffect(pEffect);
        pEffect->Release();
    }
    m_pRenderObject = pObject;
}

void CJellyClipOn::DeleteOwnRenderObject()
{
    // The pointer is cleared in either case, so a second call, such as Release followed by the
    // destructor, finds nothing to delete.
    if (m_pRenderObject && !m_bSharedObject)
        delete m_pRenderObject;
    m_pRenderObject = nullptr;
    m_bSharedObject = 0;
}

CBaseEffect* CJellyClipOn::GetEffect() const
{
    return m_pRenderObject ? m_pRenderObject->GetEffect() : nullptr;
}

void CJellyClipOn::LookupEffectHandles()
{
    CBaseEffect* pEffect = GetEffect();
    // Without an effect the handles keep their earlier values; Render does not reach them then.
    if (!pEffect)
        return;
    m_hCenter = pEffect->GetParameterByName("ClipCenter");
    m_hDirX = pEffect->GetParameterByName("ClipDirX");
    m_hDirY = pEffect->GetParameterByName("ClipDirY");
    if (m_bMouth)
    {
        m_hImageTechnique = pEffect->GetTechniqueByName("MouthImage");
        m_hVideoTechnique = pEffect->GetTechniqueByName("MouthVideo");
    }
}

void CJellyClipOn::Release()
{
    DeleteOwnRenderObject();
    m_pVideo = nullptr;
    m_pTexture = nullptr;
    m_pOwnerPowder = nullptr;
    m_pOwnerGroup = nullptr;
    m_nAnchors = 0;
    m_Name = "";
}

// Solves p = b0 + u e1 + v e2 by Cramer's rule, and the direction d likewise without the offset.
// For corners (0,0), (4,0), (0,2), p = (1,1) and d = (1,0): det is 8, u = 2 / 8 = 0.25, v = 4 / 8
// = 0.5, and the direction is (0.25, 0). On failure the anchor is left untouched.
bool CJellyClipOn::ComputeAnchor(const D3DXVECTOR2& p, const D3DXVECTOR2& d, const CBallAreaElement& element,
                                 TClipAnchor* pAnchor)
{
    const D3DXVECTOR2& b0 = element.m_pBall0->m_vPos;
    const D3DXVECTOR2& b1 = element.m_pBall1->m_vPos;
    const D3DXVECTOR2& b2 = element.m_pBall2->m_vPos;
    const D3DXVECTOR2 e1 = b1 - b0;
    const D3DXVECTOR2 e2 = b2 - b0;
    const float det = Cross(e1, e2);
    // A triangle without area gives no coordinates at all.
    if (det == 0.0f || !std::isfinite(det))
        return false;
    const D3DXVECTOR2 q = p - b0;
    // The farthest corner sets the weight, so a triangle must be both near and small to count
    // much. In the example the squared distances are 2, 10 and 2, which gives a weight of 0.1.
    float fFarthest = SquaredLength(p - b0);
    fFarthest = std::fmax(fFarthest, SquaredLength(p - b1));
    fFarthest = std::fmax(fFarthest, SquaredLength(p - b2));
    pAnchor->fPosU = Cross(q, e2) / det;
    pAnchor->fPosV = Cross(e1, q) / det;
    pAnchor->fDirU = (d.x * e2.y - d.y * e2.x) / det;
    pAnchor->fDirV = (d.y * e1.x - d.x * e1.y) / det;
    pAnchor->fWeight = fFarthest > 0.0f ? 1.0f / fFarthest : 0.0f;
    // Only the address is kept, so the triangle and its balls must live as long as the anchor is
    // used.
    pAnchor->pElement = &element;
    return true;
}

void CJellyClipOn::BindToTriangles(const COrientedBoundingBox2D& box)
{
    m_nAnchors = 0;
    if (const DynArray<CBallAreaElement*>* pTriangles = TrianglesOf(m_pOwnerGroup, m_pOwnerPowder))
    {
        for (const CBallAreaElement* pElement : *pTriangles)
        {
            // The limit keeps the first 64 matches in list order, not the nearest ones.
            if (m_nAnchors >= kMaxClipAnchors)
                break;
            TClipAnchor anchor;
            if (!ComputeAnchor(box.m_vCenter, box.m_vAxisX, *pElement, &anchor))
                continue;
            // The centre lies in the triangle, borders included, when u and v are not negative and
            // their sum is at most 1.
            const bool bHoldsCentre = anchor.fPosU >= 0.0f && anchor.fPosU <= 1.0f && anchor.fPosV >= 0.0f &&
                                      anchor.fPosV <= 1.0f && anchor.fPosU + anchor.fPosV <= 1.0f;
            if (HasBallIn(*pElement, box, kBoxInnerShare) || bHoldsCentre)
                m_aAnchors[m_nAnchors++] = anchor;
        }
    }
    m_fWidth = box.m_fWidth;
    m_fHeight = box.m_fHeight;
    m_vCenter = box.m_vCenter;
    // The box's bearing too: a record from the pool holds its last owner's until its next placement,
    // and a face saved before then would be written turned by whatever wore the record before.
    m_vAxisX = box.m_vAxisX;
    m_vAxisY = box.m_vAxisY;
}

void CJellyClipOn::UpdatePlacement(const D3DXVECTOR2* pDirection)
{
    D3DXVECTOR2 vSum(0.0f, 0.0f);
    D3DXVECTOR2 vAxisSum(0.0f, 0.0f);
    float fTotal = 0.0f;
    for (std::uint32_t i = 0; i < m_nAnchors; ++i)
    {
        const TClipAnchor& anchor = m_aAnchors[i];
        const CBallAreaElement& element = *anchor.pElement;
        const D3DXVECTOR2& b0 = element.m_pBall0->m_vPos;
        const D3DXVECTOR2 e1 = element.m_pBall1->m_vPos - b0;
        const D3DXVECTOR2 e2 = element.m_pBall2->m_vPos - b0;
        // The stored coordinates are applied to the edges as they are now, so the point moves,
        // turns and stretches with the triangle.
        const D3DXVECTOR2 p = b0 + anchor.fPosU * e1 + anchor.fPosV * e2;
        D3DXVECTOR2 a = anchor.fDirU * e1 + anchor.fDirV * e2;
        // Brought to unit length so that a stretched triangle does not sway the mean direction
        // more than its weight allows. The clip-on's width and height are not changed by
        // stretching.
        const float fLength = std::sqrt(SquaredLength(a));
        if (fLength > 0.0f)
            a /= fLength;
        vSum += anchor.fWeight * p;
        vAxisSum += anchor.fWeight * a;
        fTotal += anchor.fWeight;
    }
    // Without weight the mean is undefined: the clip-on stays where it was.
    if (!(fTotal > 0.0f) || !std::isfinite(fTotal))
        return;
    // The weighted mean: weights 0.1 and 0.3 with centres at x = 0 and x = 4 give 1.2 / 0.4 = 3.
    const D3DXVECTOR2 vCenter = vSum / fTotal;
    if (!std::isfinite(vCenter.x) || !std::isfinite(vCenter.y))
        return;
    m_vCenter = vCenter;
    if (pDirection)
    {
        // Taken without normalising. Render multiplies the axis by the width, so the direction's
        // length scales the quad.
        m_vAxisX = *pDirection;
    }
    else
    {
        const float fLength = std::sqrt(SquaredLength(vAxisSum));
        // Opposite directions can cancel to zero; the axis then keeps its last value.
        if (fLength > 0.0f && std::isfinite(fLength))
            m_vAxisX = vAxisSum / fLength;
    }
    // Axis Y is derived again from X on each placement, whichever way X was found.
    m_vAxisY = ClipOnAxisYFor(m_vAxisX);
}

void CJellyClipOn::SetVideo(CVideoWrapper* pVideo)
{
    // A clip-on shows a video or a texture, never both: setting one clears the other, even when
    // the new one is null.
    m_pVideo = pVideo;
    m_pTexture = nullptr;
}

void CJellyClipOn::SetTexture(CTextureHandle* pTexture)
{
    m_pTexture = pTexture;
    m_pVideo = nullptr;
    // The texture reaches only a render object that already exists, and Setup does not pass a
    // stored one on, so call this after Setup.
    if (m_pRenderObject)
        m_pRenderObject->SetTexture(pTexture);
}

void CJellyClipOn::OnResetDevice()
{
    if (m_pVideo)
        m_pVideo->Update(0);
}

void CJellyClipOn::Render()
{
    CBaseEffect* pEffect = GetEffect();
    if (!pEffect)
        return;
    const float afCenter[3] = {m_vCenter.x, m_vCenter.y, 0.0f};
    // The axes carry the size: the effect gets direction and extent in one vector, and a pulsed
    // width shows at the next Render without a new Setup.
    const float afDirX[3] = {m_vAxisX.x * m_fWidth, m_vAxisX.y * m_fWidth, 0.0f};
    const float afDirY[3] = {m_vAxisY.x * m_fHeight, m_vAxisY.y * m_fHeight, 0.0f};
    pEffect->SetFloat3(m_hCenter, afCenter);
    pEffect->SetFloat3(m_hDirX, afDirX);
    pEffect->SetFloat3(m_hDirY, afDirY);
    // Hiding skips the draw only; the parameters above are already up to date.
    if (AreHidden())
        return;
    DrawContent();
}

bool CJellyClipOn::AreHidden()
{
    return gGlobalGameManager && gGlobalGameManager->IsKeyDown(kHideClipOnsKey);
}

void CJellyClipOn::DrawContent()
{
    CBaseEffect* pEffect = GetEffect();
    // Chosen at each draw, because the video may be set or cleared between frames. Render has
    // already made sure that the effect exists.
    if (m_bMouth)
        pEffect->SetTechnique(m_pVideo ? m_hVideoTechnique : m_hImageTechnique);
    if (m_pVideo)
    {
        m_pVideo->BindTextures(pEffect);
        m_pRenderObject->Render(0);
    }
    else
    {
        m_pRenderObject->Render(1);
    }
}

IClipOnPool* SetClipOnPool(IClipOnPool* pPool)
{
    IClipOnPool* pPrevious = gInstalledClipOnPool;
    // The pool is not owned here. The caller keeps it alive while installed and can put the
    // returned one back afterwards.
    gInstalledClipOnPool = pPool;
    return pPrevious;
}

CJellyClipOn* AllocClipOn()
{
    IClipOnPool* pPool = InstalledOrReported(gInstalledClipOnPool, "IClipOnPool");
    return pPool ? pPool->Alloc() : nullptr;
}

void FreeClipOn(CJellyClipOn* pClipOn)
{
    // The record goes to the pool installed now, so the pool should not be swapped while its
    // records are still out. Without a pool the call does nothing.
    if (pClipOn && gInstalledClipOnPool)
        gInstalledClipOnPool->Free(pClipOn);
}
