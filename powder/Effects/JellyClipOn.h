#pragma once

#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CBallAreaElement;
class CBaseEffect;
class CPowderBall;
class CPowderGroup;
class CRenderObject;
class CTextureHandle;
class CVideoWrapper;
typedef const char* D3DXHANDLE;

// The share of the box's size its two point tests reach from the centre: the whole box, and the inner
// box a clip-on binds with.
inline constexpr float kBoxWholeShare = 0.5f;
inline constexpr float kBoxInnerShare = 0.3f;

// A rectangle in the level: its size along its two axes and its middle.
struct COrientedBoundingBox2D
{
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    D3DXVECTOR2 m_vAxisX;
    D3DXVECTOR2 m_vAxisY;
    D3DXVECTOR2 m_vCenter;

    // Inside when the point lies within fShare of the width along axis X and of the height along axis
    // Y from the centre (borders included).
    bool Contains(const D3DXVECTOR2& p, float fShare) const;
};

// Where a clip-on sits on one triangle: its centre as b0 + u (b1 - b0) + v (b2 - b0), its axis X in the
// triangle's edge vectors, and how much the triangle counts (closer triangles count more).
struct TClipAnchor
{
    float fWeight = 0.0f;
    float fDirU = 0.0f;
    float fDirV = 0.0f;
    const CBallAreaElement* pElement = nullptr;
    float fPosU = 0.0f;
    float fPosV = 0.0f;
};

inline constexpr int kMaxClipAnchors = 64;

// A textured quad pinned to a deforming soft body (a face's eyes, mouth and props, a bomb's LED). It
// keeps where its rectangle lies on up to 64 of the owner's area triangles and rebuilds the rectangle
// from their corners every step. Records come from the clip-on pool; the calls are virtual so that
// tests can hand out records that note them.
class CJellyClipOn
{
public:
    CJellyClipOn() = default;
    virtual ~CJellyClipOn();
    CJellyClipOn(const CJellyClipOn&) = delete;
    CJellyClipOn& operator=(const CJellyClipOn&) = delete;

    // Names the record and gives it its owner body; no video is shown.
    virtual void Init(const char* pszName, CPowderBall* pOwner);
    // Names the record with no owner (the effect handles stay until Setup looks them up again).
    void Init(const char* pszName);
    // Renames the record and takes the group's triangles (they win over an owner powder ball's).
    void AttachToGroup(const char* pszName, CPowderGroup* pGroup);
    // Size and centre from the box, pinned to the owner's triangles under it; drawn with the given
    // render object (shared, never deleted here) or one of its own when it is null. Without a graphics
    // device no render object of its own is made and nothing is drawn.
    virtual void Setup(const COrientedBoundingBox2D& box, CRenderObject* pSharedObject);
    // Deletes an own render object, forgets video, texture, owner and name.
    virtual void Release();
    // Follows the owner: along the given direction, or along its own anchors when it is null.
    virtual void UpdatePlacement(const D3DXVECTOR2* pDirection);
    // Pins the box to the owner's triangles: those with a ball in the inner box, and those that hold the
    // box centre, at most 64.
    void BindToTriangles(const COrientedBoundingBox2D& box);

    // The anchor of point p with axis direction d on the triangle; false for a triangle without area.
    static bool ComputeAnchor(const D3DXVECTOR2& p, const D3DXVECTOR2& d, const CBallAreaElement& element,
                              TClipAnchor* pAnchor);

    void SetVideo(CVideoWrapper* pVideo);
    void SetTexture(CTextureHandle* pTexture);
    void Render();
    // Every clip-on is hidden while the player holds the key for it (a look at the bodies under them).
    static bool AreHidden();
    void OnLostDevice() {}
    void OnResetDevice();

    bool IsEyes() const { return m_bEyes != 0; }
    bool IsMouth() const { return m_bMouth != 0; }
    CRenderObject* GetRenderObject() const { return m_pRenderObject; }
    CBaseEffect* GetEffect() const;
    CVideoWrapper* GetVideo() const { return m_pVideo; }
    CTextureHandle* GetTexture() const { return m_pTexture; }
    CPowderGroup* GetOwnerGroup() const { return m_pOwnerGroup; }
    const String& GetName() const { return m_Name; }
    std::uint32_t GetAnchorCount() const { return m_nAnchors; }
    const TClipAnchor& GetAnchor(std::uint32_t i) const { return m_aAnchors[i]; }

    D3DXVECTOR2 m_vCenter;
    D3DXVECTOR2 m_vAxisX;
    D3DXVECTOR2 m_vAxisY;
    // The rectangle's size; its users may pulse it every frame.
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;

private:
    void LookupEffectHandles();
    void CreateOwnRenderObject();
    void DeleteOwnRenderObject();
    void DrawContent();

    String m_Name;
    CPowderBall* m_pOwnerPowder = nullptr;
    CPowderGroup* m_pOwnerGroup = nullptr;
    TClipAnchor m_aAnchors[kMaxClipAnchors];
    std::uint32_t m_nAnchors = 0;
    int m_bSharedObject = 0;
    CRenderObject* m_pRenderObject = nullptr;
    D3DXHANDLE m_hCenter = nullptr;
    D3DXHANDLE m_hDirX = nullptr;
    D3DXHANDLE m_hDirY = nullptr;
    D3DXHANDLE m_hImageTechnique = nullptr;
    D3DXHANDLE m_hVideoTechnique = nullptr;
    int m_bEyes = 0;
    int m_bMouth = 0;
    CVideoWrapper* m_pVideo = nullptr;
    CTextureHandle* m_pTexture = nullptr;
};

// Where clip-on records come from: the game's pool of 512 (ClipOnPool.h). Without one no clip-on is
// handed out.
class IClipOnPool
{
public:
    virtual ~IClipOnPool() = default;
    // A free record, or null when none is left.
    virtual CJellyClipOn* Alloc() = 0;
    virtual void Free(CJellyClipOn* pClipOn) = 0;
};

// Installs the pool (null removes it); returns the previous one.
IClipOnPool* SetClipOnPool(IClipOnPool* pPool);
// A record from the pool; null without a pool or when it is exhausted.
CJellyClipOn* AllocClipOn();
// Gives a clip-on back to the clip-on pool.
void FreeClipOn(CJellyClipOn* pClipOn);
