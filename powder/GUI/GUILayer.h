#pragma once

// The node of the front end's widget tree: a quad that shows one clip, one texture or one text, with
// a colour, a position and scale on the 1280 x 720 reference screen, children that move and scale
// with it, an optional mask, a colour fade, a position and scale animation with a slight overshoot,
// and playback of its clip in segments that halt at marked frames.
//
// Layers live in one pool of 512 records shared by every thread that makes them (the loader thread
// builds the menus' root layers): Alloc gives raw memory the owner constructs the layer in, and the
// owner destroys the layer before Free gives the record back. A layer draws through a pooled text
// object it makes on its first placement; colour and drawing come after that placement.
//
// Units: positions are normalised over the 16:9 area (x -1 at the left to 1 at the right, y -1 at the
// bottom to 1 at the top); a placement's reference size W x H maps them to pixels. Main thread only,
// but for the pool.

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3d9/D3D9Color.h"
#include "platform/d3dx9/D3DXVector.h"
#include "platform/win32/WinTypes.h"

#include <memory>

class CBaseEffect;
class CMaskCoverage;
class CTextObject;
class CTextureHandle;
class CVideoWrapper;

inline constexpr int kGUILayerPoolSize = 512;
inline constexpr float kGUIReferenceWidth = 1280.0f;
inline constexpr float kGUIReferenceHeight = 720.0f;
// The mask corner value that means "unset" (the largest float).
inline constexpr float kGUIMaskCornerUnset = 3.4028235e38f;

// Anchor flags of the pixel placements.
inline constexpr int GUIANCHOR_BOTTOM = 1; // y is measured from the bottom edge
inline constexpr int GUIANCHOR_RIGHT = 2;  // x is measured from the right edge

class CGUILayer
{
public:
    // A record of the pool, or null when all 512 are taken. Thread-safe.
    static void* Alloc();
    static void Free(void* pLayer);
    // Records in use (tests and benchmarks).
    static int PoolUsedCount();
    // A pool record constructed as a fresh layer, or null when the pool is full (the first refusal of
    // a run is logged); Destroy undoes it.
    static CGUILayer* Create();
    static void Destroy(CGUILayer* pLayer);

    CGUILayer();
    // Destroys and frees every child, leaves the parent's children, and lets go of the content.
    ~CGUILayer();
    CGUILayer(const CGUILayer&) = delete;
    CGUILayer& operator=(const CGUILayer&) = delete;

    // Appends the child (drawn after the others) and returns it.
    CGUILayer* AddChild(CGUILayer* pChild);

    // --- Content: each lets go of the old content first.
    // Opens the clip under the game's GUI video folder, else by the name as it is; stays empty when
    // neither opens.
    void SetVideo(const String& name);
    // Borrows the clip (shared) or shows an instance of its own of it; null shows the default texture.
    void SetVideoObject(CVideoWrapper* pVideo, int bShared);
    // Holds one reference on the texture (null: none).
    void SetTexture(CTextureHandle* pTexture);
    void SetText(const String& text, int nFont);
    void ReleaseContent();

    // --- Colour, visibility, mask
    void SetColor(D3DCOLOR dwColor);
    void BlendAlpha(float fTarget, float t, int bPush);
    void BlendBrightness(float fTarget, float t, int bPush);
    // The drawing colour of the subtree: each layer's stored colour with its alpha times f.
    void SetAlphaRecursive(float f);
    void FadeToColor(D3DCOLOR dwTarget, float fSeconds);
    void FadeIn(float fSeconds);
    void FadeOut(float fSeconds);
    void Show();
    void Hide();
    void SetMask(CTextureHandle* pTexture, CGUILayer* pMaskLayer);
    void SetHorizontalFill(float t, float fFrom, float fTo);

    // --- Placement and animation
    void SetTransform(const D3DXVECTOR3& vPosition, const D3DXVECTOR3& vScale, float fW, float fH,
                      int bNoSnap);
    void SetPixelCentre(int px, int py, float fScale);
    void SetPixelPosition(int px, int py, float fScale, int nAnchors, int bCentred);
    void AnimateTo(D3DXVECTOR3& vPosition, const D3DXVECTOR3& vScale, float fSeconds);
    void AnimateToPixelCentre(int px, int py, float fScale, float fSeconds);
    void AnimateToPixelPosition(int px, int py, float fScale, int nAnchors, int bCentred, float fSeconds);
    // The layer's rectangle on the back buffer, in pixels; nothing is written without a render object.
    void GetScreenRect(float afMin[2], float afMax[2]) const;
    // The render object's centre (the mean of its corners) and the uniform scale.
    D3DXVECTOR3 GetRenderCentre() const;

    // --- Clip segments (a recursive call repeats itself on the descendants)
    void AddVideoMarker(unsigned nFrame, int bRecursive);
    void AddVideoSegment(unsigned nRangeStart, unsigned nMarker, unsigned nRangeEnd);
    void AddVideoSegmentWithStart(unsigned nRangeStart, unsigned nMarker, unsigned nStart,
                                  unsigned nRangeEnd);
    void PlayVideo(int bLoop, int bRecursive);
    void StopVideo(int bRecursive);
    void PlayVideoSegment(unsigned i, int bRecursive);
    void SetVideoSegmentEnd(unsigned i, int bRecursive);
    void PlayToNextMarker(int bRecursive);
    // The marker the clip holds at, or -1 while it plays, after it finished or when stopped.
    int GetCurrentVideoSegment() const { return m_bHalted ? m_nMarker : -1; }
    int IsInMarkedRange() const;
    int IsInMarkedRangeB() const;
    int IsOutsideMarkedRanges() const;

    // --- Per step and per frame
    void Update();
    void Render(float f);
    void Draw(float f) { Render(f); }
    void FlushVertices();
    // Makes the drawing object; the first placement does it.
    void CreateRenderObject();

    CTextObject* GetRenderObject() const { return m_pRenderObject; }
    CGUILayer* GetParent() const { return m_pParent; }
    int GetChildCount() const { return m_Children.GetSize(); }
    CGUILayer* GetChild(int i) const { return m_Children[i]; }
    // The stored colour (the drawing colour may be faded by SetAlphaRecursive).
    D3DCOLOR GetColor() const { return m_dwColor; }
    D3DCOLOR GetDrawColor() const;
    // The frame a range test reads: the linked clip's time over its duration times its frame count.
    int GetRangeFrame() const;

    // Fields in the record's order, but for those a tree's every step reads (its update, a move, the
    // upload): they come first, so that a step touches two cache lines of a layer, not five. Owners and
    // menus read and write several fields directly.
    CTextObject* m_pRenderObject = nullptr;
    CVideoWrapper* m_pVideo = nullptr;
    CGUILayer* m_pParent = nullptr;
    DynArray<CGUILayer*> m_Children;
    int m_bVisible = 1;
    int m_bDisabled = 0;
    int m_bAnimating = 0;
    int m_bFading = 0;
    float m_fScale = 1.0f;
    float m_fRefWidth = 0.0f;
    float m_fRefHeight = 0.0f;
    D3DXVECTOR3 m_vPosition{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vScale{1.0f, 1.0f, 1.0f};
    // Turn of the drawn quad as (cos, sin); (1, 0) = none; every SetTransform resets it.
    float m_vTurn[2] = {1.0f, 0.0f};
    // The rest in the record's order.
    int m_bOwnsVideo = 0;
    CTextureHandle* m_pTexture = nullptr;
    String m_Text;
    int m_nFont = -1;
    D3DCOLOR m_dwColor = 0xFFFFFFFFu;
    DynArray<unsigned long> m_Markers;
    DynArray<unsigned long> m_SegmentStarts;
    // Two frames per segment: range start and range end (-1 = none).
    DynArray<unsigned long> m_Ranges;
    CTextureHandle* m_pMaskTexture = nullptr;
    CGUILayer* m_pMaskLayer = nullptr;
    float m_fMaskCorner = kGUIMaskCornerUnset;
    // The shared effect's techniques for each kind of content: those that read the mask, and those
    // that draw the same without one (cheaper per pixel), used while the layer has no mask.
    struct TTechniques
    {
        D3DXHANDLE hVideo = nullptr;
        D3DXHANDLE hVideoAlpha = nullptr;
        D3DXHANDLE hTexture = nullptr;
        D3DXHANDLE hGreyOut = nullptr;
    };
    TTechniques m_MaskedTechniques;
    TTechniques m_UnmaskedTechniques;
    D3DXHANDLE m_hMaskTexture = nullptr;
    D3DXHANDLE m_hMaskBase = nullptr;
    D3DXHANDLE m_hMaskCorner = nullptr;
    D3DXHANDLE m_hMaskSize = nullptr;
    int m_bSkip = 0;
    int m_bKeepColor = 0;
    int m_bGamepadOnly = 0;
    int m_bPlaying = 0;
    int m_bFirstFrame = 0;
    int m_bHalted = 0;
    int m_bLoop = 0;
    float m_fTime = 0.0f;
    float m_fEndTime = 0.0f;
    float m_fSpeed = 1.0f;
    int m_nMarker = -1;
    float m_fFadeOutTime = 0.0f;
    float m_fFadeInTime = 0.0f;
    float m_fGrey = 0.0f;
    float m_fAnimTime = 0.0f;
    float m_fAnimEnd = 0.0f;
    float m_fKeyTime[3] = {};
    D3DXVECTOR3 m_vPosKey[3];
    D3DXVECTOR3 m_vPosTangent[3];
    D3DXVECTOR3 m_vScaleKey[3];
    D3DXVECTOR3 m_vScaleTangent[3];
    float m_fFadeElapsed = 0.0f;
    float m_fFadeDuration = 0.0f;
    D3DCOLOR m_dwFadeFrom = 0;
    D3DCOLOR m_dwFadeTo = 0;
    int m_bOwnScreenScale = 0;
    float m_vScreenScale[2] = {1.0f, 1.0f};
    float m_vScreenOffset[2] = {0.0f, 0.0f};

private:
    // What the last pixel placement was asked for and what it left: the same placement again, with
    // nothing moved or changed since, is already done (the HUD places its panels every frame).
    struct TPixelPlacement
    {
        int px = 0;
        int py = 0;
        float fScale = 0.0f;
        int nAnchors = 0;
        int bCentred = 0;
        float fViewWidth = 0.0f;
        float fViewHeight = 0.0f;
        const void* pContent = nullptr;
        float fContentWidth = 0.0f;
        float fContentHeight = 0.0f;
        const CTextObject* pObject = nullptr;
        D3DXVECTOR3 vPosition{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 vScale{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 vObjectPosition{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 vObjectDirection{0.0f, 0.0f, 0.0f};
        float fObjectScale = 0.0f;
        float fObjectStretch = 0.0f;
        float fObjectZoom = 0.0f;
        DWORD dwObjectFlags = 0;
        RECT rcObjectText{0, 0, 0, 0};
    };

    bool IsPlacedAsLastTime(const TPixelPlacement& wanted) const;
    void RememberPlacement(const TPixelPlacement& wanted);

    void UpdateVideo();
    void UpdateColorFade();
    void UpdateAnimation();
    void ApplyAnimationPose();
    void LookUpEffectHandles();
    // Gives the render object the layer's content (with the effect and technique it draws with).
    void AttachContent();
    void UseGUIEffect();
    // The same for a render object that was already placed: it keeps its place and drawing colour.
    void ReattachContent();
    void PushColor(D3DCOLOR dwColor);
    void SnapToPixels(D3DXVECTOR3& v) const;
    void MoveChildrenBy(const D3DXVECTOR3& vDelta, float fRatio);
    // Whether the layer's mask applies: a mask texture and a placed mask quad.
    bool HasMaskQuad() const;
    // What the mask does to the layer's quad: nothing where the quad lies wholly over the mask's
    // opaque part at a corner of 0 or more (it draws as without one), everything where it lies wholly
    // over the transparent part at a corner of 0 or less, otherwise some of it.
    enum class EMaskReach
    {
        None,
        Some,
        Everything
    };
    EMaskReach MaskReachOverQuad();
    void SetDrawingParameters(float f, EMaskReach eMask);
    // Whether the layer's draw blends by its alpha (a transparent pixel leaves the screen alone).
    bool BlendsByItsAlpha() const;
    D3DXHANDLE ChooseTechnique(bool bMasked) const;

    // The effect's matrix of pre-placed quads, set to the identity before each draw.
    D3DXHANDLE m_hTLMatrix = nullptr;
    TPixelPlacement m_LastPlacement;
    std::shared_ptr<const CMaskCoverage> m_pMaskCoverage;
    bool m_bPlacementKnown = false;
};
