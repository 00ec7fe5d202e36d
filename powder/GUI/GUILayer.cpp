/*
 * Manages the life, content and colour of the nodes in a widget tree. Create takes a record from
 * one locked pool, and destroying a node returns its whole subtree to that pool. Each content
 * setter releases what was shown before, and for clips and textures passes the new content to an
 * existing render object. Colour exists twice, as the stored m_dwColor and as the drawn colour in
 * the render object's vertices; some calls change both and others only one. Update advances clip,
 * fade and animation on a node before its children.
 */
#include "powder/GUI/GUILayer.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/Templates/BlockPool.h"
#include "platform/win32/ReleaseAndClear.h"
#include "powder/App/GameManager.h"
#include "powder/ColorARGB.h"
#include "powder/GUI/GUILayerServices.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

namespace
{
// Raw storage with a layer's size and 16-byte alignment, so the pool hands out memory without
// running the layer's constructor.
struct alignas(16) TGUILayerRecord
{
    unsigned char bytes[sizeof(CGUILayer)];
};

// The loader thread builds root layers while the main thread builds others: one lock for the pool.
std::mutex gPoolLock;
CBlockPool<TGUILayerRecord> gLayerPool;
std::atomic<bool> gFullPoolLogged{false};
constexpr char kLogSource[] = "GUI\\GUILayer.cpp";
constexpr float kByte = 255.0f;

D3DCOLOR AlphaOf(D3DCOLOR c)
{
    return c >> 24;
}

D3DCOLOR WithAlpha(D3DCOLOR c, D3DCOLOR alpha)
{
    // The mask on alpha keeps a value above 255 from losing bits unpredictably: only its low byte
    // becomes the top byte.
    return (c & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}

// trunc(x x 255) of a blend that may leave 0..1 a little: the result is kept to a byte.
D3DCOLOR ToByte(float x)
{
    const float scaled = x * kByte;
    // Written as a negated test so that a NaN also gives 0 instead of reaching the integer
    // conversion.
    if (!(scaled > 0.0f))
        return 0;
    return static_cast<D3DCOLOR>(std::min(scaled, kByte));
}
} // namespace

void* CGUILayer::Alloc()
{
    std::lock_guard<std::mutex> held(gPoolLock);
    // The pool is set up by the first allocation, under the same lock, so two threads cannot both
    // initialise it.
    if (!gLayerPool.IsInitialised() && !gLayerPool.Init(kGUILayerPoolSize, 0))
        return nullptr;
    return gLayerPool.Allocate(1);
}

void CGUILayer::Free(void* pLayer)
{
    if (!pLayer)
        return;
    std::lock_guard<std::mutex> held(gPoolLock);
    gLayerPool.Free(pLayer, 1);
}

int CGUILayer::PoolUsedCount()
{
    std::lock_guard<std::mutex> held(gPoolLock);
    return gLayerPool.GetUsedCount();
}

CGUILayer* CGUILayer::Create()
{
    void* pMemory = Alloc();
    if (!pMemory)
    {
        if (!gFullPoolLogged.exchange(true))
            DebugLogAt("CGUILayer::Create", kLogSource, __LINE__, "all %d interface layers are in use",
                       kGUILayerPoolSize);
        return nullptr;
    }
    // A success re-arms the message, so each new run of refusals logs one line rather than one per
    // failed call.
    gFullPoolLogged.store(false);
    return new (pMemory) CGUILayer();
}

void CGUILayer::Destroy(CGUILayer* pLayer)
{
    if (!pLayer)
        return;
    // The destructor runs before Free takes the lock. It destroys the children, whose own Free
    // calls lock the same non-recursive mutex, so holding it here would deadlock.
    pLayer->~CGUILayer();
    Free(pLayer);
}

CGUILayer::CGUILayer()
{
    for (int i = 0; i < 3; ++i)
    {
        m_vPosKey[i] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        m_vPosTangent[i] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        m_vScaleKey[i] = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
        m_vScaleTangent[i] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
}

CGUILayer::~CGUILayer()
{
    // Children are told first that their parent is gone, so they do not look for it.
    for (int i = 0; i < m_Children.GetSize(); ++i)
    {
        CGUILayer* pChild = m_Children[i];
        if (!pChild)
            continue;
        // With the parent still set, the child's destructor would remove itself from this array
        // during the walk, and the next child would be skipped.
        pChild->m_pParent = nullptr;
        Destroy(pChild);
        m_Children[i] = nullptr;
    }
    if (m_pParent)
    {
        DynArray<CGUILayer*>& siblings = m_pParent->m_Children;
        const int index = siblings.Find(this);
        if (index >= 0)
            siblings.RemoveAt(index);
        m_pParent = nullptr;
    }
    ReleaseContent();
    delete m_pRenderObject;
    m_pRenderObject = nullptr;
    m_Children.RemoveAll();
    m_Text.Clear();
}

// The parent owns the child from here on and later ends it through Destroy, so the child must be a
// pool record. It must also have no other parent, since no earlier list is updated.
CGUILayer* CGUILayer::AddChild(CGUILayer* pChild)
{
    if (!pChild)
        return nullptr;
    m_Children.Add(pChild);
    pChild->m_pParent = this;
    return pChild;
}

void CGUILayer::SetVideo(const String& name)
{
    ReleaseContent();
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return;
    CVideoWrapper* pVideo = nullptr;
    if (!pManager->LoadGUIVideo(name, &pVideo, 0, 0, 0))
        pManager->LoadVideo(name, &pVideo, 0, 0, 0);
    if (!pVideo)
        return;
    m_pVideo = pVideo;
    m_bOwnsVideo = 1;
    m_pVideo->SetPlayMode(CVideoWrapper::kPlayOnce);
    ReattachContent();
    m_pVideo->Update(0);
}

void CGUILayer::SetVideoObject(CVideoWrapper* pVideo, int bShared)
{
    if (!pVideo)
    {
        SetTexture(GetGUIDefaultTexture());
        return;
    }
    ReleaseContent();
    if (bShared)
    {
        m_pVideo = pVideo;
        m_bOwnsVideo = 0;
    }
    else
    {
        m_pVideo = CreateVideoInstance(pVideo);
        m_bOwnsVideo = m_pVideo ? 1 : 0;
        if (m_pVideo)
            m_pVideo->Update(0);
    }
    if (m_pVideo)
        ReattachContent();
}

void CGUILayer::SetTexture(CTextureHandle* pTexture)
{
    ReleaseContent();
    m_pTexture = pTexture;
    if (m_pTexture)
        m_pTexture->AddRef();
    // The render object takes the whole texture as its picture (its source rectangle is the
    // texture's size).
    ReattachContent();
}

// Attaching can reset the drawn colour (a text sets it to white), so the colour is read first and
// put back last, after the quad is placed again at its old position.
void CGUILayer::ReattachContent()
{
    if (!m_pRenderObject)
        return;
    const D3DCOLOR drawn = GetDrawColor();
    AttachContent();
    m_pRenderObject->SetPosition(m_pRenderObject->m_vPosition, nullptr);
    m_pRenderObject->SetColor(drawn);
}

void CGUILayer::SetText(const String& text, int nFont)
{
    ReleaseContent();
    m_Text = text;
    m_nFont = nFont;
}

void CGUILayer::ReleaseContent()
{
    // The render object must drop the clip before the clip is deleted, or it would keep a dangling
    // pointer.
    if (m_pRenderObject && m_pRenderObject->GetVideo())
        m_pRenderObject->SetVideo(nullptr);
    if (m_pVideo)
    {
        if (m_bOwnsVideo)
            delete m_pVideo;
        else
            m_pVideo->WaitForDecode(0);
    }
    m_pVideo = nullptr;
    m_bOwnsVideo = 0;
    ReleaseAndClear(m_pTexture);
    // Markers and segments are frame numbers of the old clip, so they go with it.
    m_Markers.RemoveAll();
    m_SegmentStarts.RemoveAll();
    m_Ranges.RemoveAll();
}

void CGUILayer::PushColor(D3DCOLOR dwColor)
{
    if (m_pRenderObject)
        m_pRenderObject->SetColor(dwColor);
}

// Reads the first vertex as the colour of the whole quad. Without vertices the result is 0, whose
// zero alpha makes Render skip the layer and its children.
D3DCOLOR CGUILayer::GetDrawColor() const
{
    const TRenderVertex* pVertices = m_pRenderObject ? m_pRenderObject->GetVertices() : nullptr;
    return pVertices ? pVertices[0].color : 0u;
}

void CGUILayer::SetColor(D3DCOLOR dwColor)
{
    m_dwColor = dwColor;
    PushColor(dwColor);
}

// Each call starts from the stored result of the last, so t is a step towards the target, not a
// position along a fade. From alpha 255 to target 0 with t = 0.5, two calls give 127, then 63.
void CGUILayer::BlendAlpha(float fTarget, float t, int bPush)
{
    const float alpha = static_cast<float>(AlphaOf(m_dwColor)) / kByte;
    m_dwColor = WithAlpha(m_dwColor, ToByte(alpha * (1.0f - t) + fTarget * t));
    if (bPush)
        PushColor(m_dwColor);
}

// Only red is read and the result goes to all three channels, so a tinted colour turns grey:
// 0x80FF0000 with target 0 and t = 0.5 becomes 0x807F7F7F.
void CGUILayer::BlendBrightness(float fTarget, float t, int bPush)
{
    const float red = static_cast<float>((m_dwColor >> 16) & 0xFFu) / kByte;
    const D3DCOLOR v = ToByte(red * (1.0f - t) + fTarget * t);
    m_dwColor = (m_dwColor & 0xFF000000u) | (v << 16) | (v << 8) | v;
    if (bPush)
        PushColor(m_dwColor);
}

// The stored colour stays untouched, so repeated calls do not compound: a stored alpha of 255 with
// f = 0.5 draws at 127 every time, and f = 1 restores it.
void CGUILayer::SetAlphaRecursive(float f)
{
    PushColor(WithAlpha(m_dwColor, ToByte(static_cast<float>(AlphaOf(m_dwColor)) / kByte * f)));
    for (CGUILayer* pChild : m_Children)
        pChild->SetAlphaRecursive(f);
}

// Starts from the stored colour, so a fade begun during another carries on from the colour reached
// so far.
void CGUILayer::FadeToColor(D3DCOLOR dwTarget, float fSeconds)
{
    m_dwFadeFrom = m_dwColor;
    m_dwFadeTo = dwTarget;
    m_fFadeElapsed = 0.0f;
    m_fFadeDuration = fSeconds;
    m_bFading = 1;
}

void CGUILayer::FadeIn(float fSeconds)
{
    FadeToColor(WithAlpha(m_dwColor, 0xFFu), fSeconds);
}

void CGUILayer::FadeOut(float fSeconds)
{
    FadeToColor(WithAlpha(m_dwColor, 0u), fSeconds);
}

void CGUILayer::UpdateColorFade()
{
    if (!m_bFading)
        return;
    // A zero-length fade jumps to its end.
    const float x = m_fFadeDuration > 0.0f ? std::clamp(m_fFadeElapsed / m_fFadeDuration, 0.0f, 1.0f) : 1.0f;
    TColorARGB colour;
    // Smoothstep eases both ends: a quarter of the way through the time, the colour has moved
    // 0.0625 x 2.5 = 0.156 of the way.
    colour.Lerp(TColorARGB(m_dwFadeFrom), TColorARGB(m_dwFadeTo), x * x * (3.0f - 2.0f * x));
    SetColor(colour.m_dwColor);
    // Time advances after the colour is set, so the first step shows the start colour, and the
    // fade ends only once the exact target has been set.
    m_fFadeElapsed += GUIFrameTime();
    if (x >= 1.0f)
        m_bFading = 0;
}

void CGUILayer::Show()
{
    m_bVisible = 1;
    for (CGUILayer* pChild : m_Children)
        pChild->Show();
}

// Only this layer's flag is cleared, while the whole subtree's drawn alpha drops to 0. Show sets
// flags alone, so the alpha returns with the next colour push.
void CGUILayer::Hide()
{
    m_bVisible = 0;
    SetAlphaRecursive(0.0f);
}

// Both pointers are kept without a reference, so their owner must keep them alive while the mask
// is set. Children added later do not inherit it.
void CGUILayer::SetMask(CTextureHandle* pTexture, CGUILayer* pMaskLayer)
{
    m_pMaskTexture = pTexture;
    m_pMaskLayer = pMaskLayer;
    for (CGUILayer* pChild : m_Children)
        pChild->SetMask(pTexture, pMaskLayer);
}

// Scales the quad's current width, so it expects a full-width quad on each call. For corners at -1
// and 1 with f = 0.25, the right edge lands at -0.5 and u0 becomes 0.25, which crops the picture
// instead of squeezing it.
void CGUILayer::SetHorizontalFill(float t, float fFrom, float fTo)
{
    TRenderVertex* pVertices = m_pRenderObject ? m_pRenderObject->GetVertices() : nullptr;
    if (!pVertices || m_pRenderObject->GetVertexCount() != 4)
        return;
    const float f = fFrom + (fTo - fFrom) * t;
    // The right-hand corners (1 below, 2 above) move towards the left-hand ones (0 and 3).
    pVertices[1].x = pVertices[0].x + (pVertices[1].x - pVertices[0].x) * f;
    pVertices[2].x = pVertices[3].x + (pVertices[2].x - pVertices[3].x) * f;
    pVertices[1].u0 = f;
    pVertices[2].u0 = f;
    m_pRenderObject->MarkVerticesChanged();
}

// Visibility is not tested, so the clips, fades and animations of hidden layers keep advancing.
void CGUILayer::Update()
{
    // Most layers of a tree show no clip, fade nothing and rest: they only pass the step on.
    if (m_pVideo)
        UpdateVideo();
    if (m_bFading)
        UpdateColorFade();
    if (m_bAnimating)
        UpdateAnimation();
    for (int i = 0; i < m_Children.GetSize(); ++i)
        m_Children[i]->Update();
}
