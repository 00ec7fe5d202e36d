/*
 * Finds or builds the flag texture, reads the list of codes that lies beside it, and points a
 * layer's four vertices at one cell. Load fills in the texture size and the codes that the mapping
 * calls depend on, so it has to succeed first: until then SetLayerFlag and SetLayerCell change
 * nothing.
 */
#include "powder/GUI/CountryFlagAtlas.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/GraphicsResource.h"
#include "coreengine/Graphics/Render/RenderVertex.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/shell/Shell.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/CountryFlagAtlasBuild.h"
#include "powder/GUI/GUILayer.h"

#include <string>
#include <vector>

namespace
{

constexpr const char* kAtlasInGUI = "DrobbleTV/Flags/BigFlagTex.DDS";

} // namespace

// At program end the device is gone: the texture was let go of with it (GameMenu::Teardown).
CCountryFlagAtlas::~CCountryFlagAtlas()
{
    m_aCountryIDs.RemoveAll();
}

void CCountryFlagAtlas::Release()
{
    ReleaseTextureHandle(&m_pTexture);
    m_uTextureWidth = m_uTextureHeight = 0;
    m_aCountryIDs.RemoveAll();
}

String CCountryFlagAtlas::DataFolder()
{
    const CGameManager* pManager = gGlobalGameManager;
    return (pManager ? pManager->GetGUIFolder() : String("Data/GUI/")) + "Icons/DrobbleTV/Flags/";
}

String CCountryFlagAtlas::CacheFolder()
{
    char folder[MAX_PATH] = {};
    // The create flag makes the system's cache folder when it is missing. On failure the empty
    // string tells Load and Build that there is no cache to use.
    if (SHGetFolderPathA(nullptr, CSIDL_INTERNET_CACHE | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         folder) != S_OK)
        return String();
    return String(folder) + "/RozarEzadeviz/Flags/";
}

CTextureHandle* CCountryFlagAtlas::Load()
{
    // Only a success is remembered: after a failed call the pointer is still null, so the next
    // call searches, and may build, again.
    if (m_pTexture)
        return m_pTexture;
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return nullptr;
    const String data = DataFolder();
    const String cache = CacheFolder();
    const bool bInData = FileExists((data + kFlagAtlasTextureName).c_str()) != 0;
    // The texture alone decides whether to build, since the build puts it in place after the
    // index.
    if (!bInData && !cache.IsEmpty() && !FileExists((cache + kFlagAtlasTextureName).c_str()))
        Build();
    String folder;
    // The folder records which copy was loaded, so that the index is read from beside it; the
    // codes of another build could stand for other cells.
    if (bInData && pManager->LoadGUITexture(String(kAtlasInGUI), &m_pTexture, 1))
        folder = data;
    else if (!cache.IsEmpty() && pManager->LoadTexture(cache + kFlagAtlasTextureName, &m_pTexture, 1))
        folder = cache;
    if (!m_pTexture)
        return nullptr;
    D3DSURFACE_DESC desc{};
    // When the size cannot be read it stays 0, and SetLayerCell then refuses to divide by it.
    if (CWGraphicsTexture* pTexture = m_pTexture->GetTexture();
        pTexture && pTexture->GetLevelDesc(0, &desc) == S_OK)
    {
        m_uTextureWidth = desc.Width;
        m_uTextureHeight = desc.Height;
    }
    ReadIndex(folder + kFlagAtlasIndexName);
    return m_pTexture;
}

void CCountryFlagAtlas::ReadIndex(const String& path)
{
    CMemoryStream file;
    if (!LoadGameFile(path.c_str(), file, 1))
        return;
    // The codes are read into a local list first, so a refused file leaves the member list as it
    // was.
    std::vector<_scountry_ID> codes;
    std::string why;
    if (!ReadCountryFlagIndex(static_cast<const std::uint8_t*>(file.GetData()), file.GetSize(), codes, &why))
    {
        DebugLog("%s refused: %s\n", path.c_str(), why.c_str());
        return;
    }
    m_aCountryIDs.RemoveAll();
    for (_scountry_ID code : codes)
        m_aCountryIDs.Add(code);
}

void CCountryFlagAtlas::Build()
{
    CGraphicsDevice* pDevice = GetGraphicsDevice();
    CWGraphicsDevice* pWrapper = pDevice ? pDevice->GetDeviceWrapper() : nullptr;
    const String cache = CacheFolder();
    if (!pWrapper || cache.IsEmpty())
        return;
    if (!BuildCountryFlagAtlas(pWrapper->GetD3DDevice(), DataFolder().c_str(), cache.c_str(), nullptr))
        DebugLog("No flag atlas was built from %s\n", DataFolder().c_str());
}

int CCountryFlagAtlas::FindCell(_scountry_ID code) const
{
    // Both sides are folded, because the stored codes keep the case of their picture names: "GB"
    // (0x4247) and "gb" (0x6267) meet at 0x6267. With duplicates the lowest cell wins, and a
    // result of 0 can mean either the first cell or no match.
    const _scountry_ID folded = FoldCountryID(code);
    for (int i = 0; i < m_aCountryIDs.GetSize(); ++i)
    {
        if (FoldCountryID(m_aCountryIDs[i]) == folded)
            return i;
    }
    return 0;
}

void CCountryFlagAtlas::SetLayerFlag(CGUILayer* pLayer, _scountry_ID code) const
{
    SetLayerCell(pLayer, FindCell(code));
}

void CCountryFlagAtlas::SetLayerCell(CGUILayer* pLayer, int nCell) const
{
    CTextObject* pQuad = pLayer ? pLayer->GetRenderObject() : nullptr;
    // The loop below writes exactly four vertices, and both texture sizes are divisors, so
    // anything else is turned away before a vertex is touched.
    if (!pQuad || pQuad->GetVertexCount() != 4 || nCell < 0 || nCell >= m_aCountryIDs.GetSize() ||
        m_uTextureWidth == 0 || m_uTextureHeight == 0)
        return;
    const auto w = static_cast<float>(m_uTextureWidth);
    const auto h = static_cast<float>(m_uTextureHeight);
    const auto left = static_cast<float>(FlagCellLeft(nCell));
    const auto top = static_cast<float>(FlagCellTop(nCell));
    // Half a texel is added to every edge because Direct3D 9 puts pixel centres on whole
    // coordinates and texel centres on halves. Cell 29 is column 1, row 1, with its flag at (38,
    // 25): in a 1024 x 256 texture u runs from 38.5/1024 to 70.5/1024 and v from 25.5/256 to
    // 47.5/256.
    const float u0 = left / w + 0.5f / w;
    const float u1 = (left + kFlagWidth) / w + 0.5f / w;
    const float vTop = top / h + 0.5f / h;
    const float vBottom = (top + kFlagHeight) / h + 0.5f / h;
    // The corners run bottom left, bottom right, top right, top left; this has to match the order
    // of the quad's vertices, or the flag shows turned or mirrored.
    const float uv[4][2] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    TRenderVertex* pVertices = pQuad->GetVertices();
    for (int i = 0; i < 4; ++i)
    {
        pVertices[i].u0 = uv[i][0];
        pVertices[i].v0 = uv[i][1];
    }
    pQuad->MarkVerticesChanged();
}

CCountryFlagAtlas* GetCountryFlagAtlas()
{
    static CCountryFlagAtlas atlas;
    return &atlas;
}
