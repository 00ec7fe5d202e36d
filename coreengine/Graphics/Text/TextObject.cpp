/*
 * Keeps the state of a text object and the pool it is allocated from. The text and colour setters
 * compare new values with old ones and raise one of two flags: the text must be rendered again, or
 * the corners must be uploaded. Drawing reads these flags. A font either draws straight to the
 * screen or goes with the shared target, whose texture then becomes the layer's own. A lost device
 * drops the record of what that target holds, and the reset marks target texts as changed.
 */
#include "coreengine/Graphics/Text/TextObject.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/Render/RenderObjectPools.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Text/KeptGlyphs.h"
#include "coreengine/Graphics/Text/TextGameServices.h"
#include "coreengine/Graphics/Text/WideText.h"
#include "coreengine/Graphics/TextureHandle.h"

#include <atomic>
#include <cfloat>
#include <cstring>
#include <mutex>

namespace
{
// Raw storage for one object; the alignment rounds the record size up to a multiple of 16.
struct alignas(16) TTextObjectRecord
{
    unsigned char bytes[sizeof(CTextObject)];
};

CBlockPool<TTextObjectRecord> gTextObjectPool;
std::atomic<bool> gOversizeLogged{false};
constexpr char kTextObjectLogSource[] = "Graphics\\TextObject";

// Texture coordinates in the corner order of SetPosition: bottom-left, bottom-right, top-right,
// top-left of the unturned quad.
constexpr float kWholeTexture[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
} // namespace

void* CTextObject::Alloc(std::size_t size) noexcept
{
    // A derived class that inherits operator new arrives here with its own size; a larger one
    // would run past the record.
    if (size > sizeof(TTextObjectRecord))
    {
        // exchange returns the earlier value, so just the first oversize request is logged.
        if (!gOversizeLogged.exchange(true))
            DebugLogAt("CTextObject::Alloc", kTextObjectLogSource, __LINE__,
                       "A text object of %zu bytes does not fit a record of %zu", size,
                       sizeof(TTextObjectRecord));
        return nullptr;
    }
    // The lock covers the lazy Init too, so two first callers cannot both initialise the pool.
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    if (!gTextObjectPool.IsInitialised() && !gTextObjectPool.Init(kTextObjectPoolSize, 0))
        return nullptr;
    return gTextObjectPool.Allocate(1);
}

void CTextObject::Free(void* pObject) noexcept
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    gTextObjectPool.Free(pObject, 1);
}

CTextObject::CTextObject() : m_rcClip{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX}
{
    // Until an owner places the quad over a layer, the whole texture maps onto it the way up that
    // SetPosition turns it.
    WriteTextureCoordinates(kWholeTexture);
}

CTextObject::~CTextObject()
{
    // A later text can get the same pool record and so the same address; TargetHoldsThisText would
    // then take this object's drawing for its own.
    ForgetTargetDrawing(this);
    SetTexture(nullptr);
    ReleaseEffect();
    // The layer deletes its video when it is ours; a clip lent by the game stays with the game.
    m_pFont = nullptr;
    m_pRenderTarget = nullptr;
    m_strText.Clear();
}

CFontRenderer* CTextObject::SetFont(int fontIndex)
{
    m_pFont = GetFontByIndex(fontIndex);
    if (m_pFont)
        m_bDirectDraw = 1;
    return m_pFont;
}

void CTextObject::SetFontWithSharedTarget(int, int, int fontIndex)
{
    m_pFont = GetFontByIndex(fontIndex);
    if (!m_pFont)
        return;
    // Without a shared target the font stays set, and RenderText measures without drawing.
    m_pRenderTarget = GetTextGameServices().GetSharedTextTarget();
    if (!m_pRenderTarget)
        return;
    m_nTargetWidth = static_cast<int>(m_pRenderTarget->GetWidth());
    m_nTargetHeight = static_cast<int>(m_pRenderTarget->GetHeight());
    SetTexture(m_pRenderTarget->GetTexture());
}

void CTextObject::SetText(const char* pszText)
{
    if (!pszText)
        pszText = "";
    // Letter case counts: "ok" and "OK" are different texts.
    if (m_bWideText || std::strcmp(m_strText.c_str(), pszText) != 0)
    {
        m_strText = pszText;
        m_bTextChanged = 1;
    }
    m_bWideText = 0;
}

int CTextObject::SetTextW(const char16_t* pText)
{
    if (!pText)
    {
        m_wszText[0] = 0;
        m_nWideLength = 0;
        m_bWideText = 1;
        return 0;
    }
    std::size_t length = 0;
    // The scan ends at the capacity, so at most 512 units are read from a longer text.
    while (length < kTextObjectWideCapacity && pText[length] != 0)
        ++length;
    // One unit stays free for the terminator: a text of 600 units stops at length 512 and keeps at
    // most 511.
    const std::size_t kept = WideTextCut(pText, length, kTextObjectWideCapacity - 1);
    // The comparison uses the cut length, so texts that differ only after the cut count as the
    // same.
    const bool same = m_bWideText && static_cast<std::size_t>(m_nWideLength) == kept &&
                      std::memcmp(m_wszText, pText, kept * sizeof(char16_t)) == 0;
    if (!same)
    {
        std::memcpy(m_wszText, pText, kept * sizeof(char16_t));
        m_wszText[kept] = 0;
        m_nWideLength = static_cast<int>(kept);
        m_bTextChanged = 1;
    }
    m_bWideText = 1;
    return 0;
}

DWORD CTextObject::SetFlags(DWORD flags)
{
    // The flags steer measuring and drawing; with m_bTextChanged set, TargetHoldsThisText refuses
    // the picture made under the old ones.
    if (flags != m_dwFlags)
        m_bTextChanged = 1;
    m_dwFlags = flags;
    return m_dwFlags;
}

void CTextObject::SetColor(D3DCOLOR colour)
{
    // The same colour again (a settled fade, every frame) leaves nothing to upload.
    bool changed = !m_pVertices;
    for (unsigned i = 0; m_pVertices && i < m_nVertexCount; ++i)
    {
        // The old colour must be compared before the next line overwrites it.
        changed = changed || m_pVertices[i].color != colour;
        m_pVertices[i].color = colour;
    }
    if (changed)
        m_bVerticesChanged = 1;
}

void CTextObject::SetClipRect(const D3DXVECTOR2& minimum, const D3DXVECTOR2& maximum)
{
    m_rcClip = TClipRect{minimum.x, minimum.y, maximum.x, maximum.y};
}

D3DXVECTOR3 CTextObject::GetCorner(int index) const
{
    if (!m_pVertices || index < 0 || static_cast<unsigned>(index) >= m_nVertexCount)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const TRenderVertex& v = m_pVertices[index];
    return D3DXVECTOR3(v.x, v.y, v.z);
}

void CTextObject::WriteTextureCoordinates(const float uv[4][2])
{
    // Geometry of another size, such as the kept quads of several glyphs, is left alone.
    if (!m_pVertices || m_nVertexCount != 4)
        return;
    for (int i = 0; i < 4; ++i)
    {
        m_pVertices[i].u0 = uv[i][0];
        m_pVertices[i].v0 = uv[i][1];
    }
    m_bVerticesChanged = 1;
}

void CTextObject::MapWholeTexture()
{
    static constexpr float kWhole[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    WriteTextureCoordinates(kWhole);
}

void CTextObject::UploadChangedVertices()
{
    if (!m_bVerticesChanged)
        return;
    UploadGeometry(1, 0);
    m_bVerticesChanged = 0;
}

void CTextObject::OnLostDevice()
{
    // The targets' pictures go with the device.
    ForgetTargetDrawing(nullptr);
    // Several texts can hold the same font from the list, so one loss can reach it more than once.
    if (m_pFont)
        m_pFont->OnLostDevice();
    CGraphicsLayer::OnLostDevice();
}

void CTextObject::OnResetDevice()
{
    CGraphicsLayer::OnResetDevice();
    if (m_pFont)
        m_pFont->OnResetDevice();
    if (m_pRenderTarget)
        m_bTextChanged = 1;
}
