// The level's pictures: shared textures, the scene's render targets, the main layer with its normal
// and shadow maps, the background layer and the render objects of the depth, liquid and clip-ons.
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/EngineFiles.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"
#include "platform/shell/Shell.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/Scene/GameScene.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace
{
constexpr char kPlaneNormal[] = "PlaneNormal.DDS";
constexpr char kBackFallback[] = "Back_Purple.dds";
constexpr char kLevelDepth[] = "Level_Depth.dds";
constexpr float kShadowRadius = 32.0f;
constexpr float kBackWidth = 1920.0f;
constexpr float kBackHeight = 1080.0f;
constexpr float kTargetAspectLimit = 1.6f;
constexpr DWORD kTargetReserved = 8;
constexpr DWORD kTargetFlags = 1;
constexpr int kBackTechnique = 1;

// The one colour of a 32-bit picture all of whose texels hold it (alpha ignored where the format has
// none), as (r, g, b, 1) in 0..1; all 0 when the texels differ or cannot be read.
D3DXVECTOR4 FlatTexelOf(CTextureHandle* pHandle)
{
    const D3DXVECTOR4 none(0.0f, 0.0f, 0.0f, 0.0f);
    CWGraphicsTexture* pTexture = pHandle ? pHandle->GetTexture() : nullptr;
    D3DSURFACE_DESC desc{};
    if (!pTexture || FAILED(pTexture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0 ||
        (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8))
        return none;
    D3DLOCKED_RECT locked{};
    if (!pTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) || !locked.pBits)
        return none;
    const std::uint32_t mask = desc.Format == D3DFMT_X8R8G8B8 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    const auto* pRows = static_cast<const std::uint8_t*>(locked.pBits);
    std::uint32_t first = 0;
    std::memcpy(&first, pRows, sizeof(first));
    bool bFlat = true;
    for (UINT y = 0; y < desc.Height && bFlat; ++y)
        for (UINT x = 0; x < desc.Width && bFlat; ++x)
        {
            std::uint32_t texel = 0;
            std::memcpy(&texel, pRows + static_cast<std::size_t>(y) * locked.Pitch + 4u * x, sizeof(texel));
            bFlat = ((texel ^ first) & mask) == 0;
        }
    pTexture->UnlockRect(0);
    if (!bFlat)
        return none;
    const auto channel = [first](unsigned shift)
    { return static_cast<float>((first >> shift) & 0xFFu) / 255.0f; };
    return D3DXVECTOR4(channel(16), channel(8), channel(0), 1.0f);
}

struct TSharedTexture
{
    const char* pszName;
    CTextureHandle* CGameScene::*pSlot;
};

const TSharedTexture kSharedTextures[] = {
    {"SemiHardBall.dds", &CGameScene::m_pSemiHardBall},
    {"Sparkle.dds", &CGameScene::m_pSparkle},
    {"Ball.dds", &CGameScene::m_pBallTexture},
    {"Streaks.dds", &CGameScene::m_pStreaks},
    {"JellySpriteAlpha.dds", &CGameScene::m_pJellySpriteAlpha},
    {"JellySpriteAlpha_Bombs.dds", &CGameScene::m_pJellySpriteAlphaBombs},
    {"BWSpot.dds", &CGameScene::m_pBWSpot},
    {"BombClipOnBank.dds", &CGameScene::m_pBombClipOnBank},
    {"Drop_HMap.dds", &CGameScene::m_pDropHeightMap},
};

String MapFolder()
{
    return gGlobalGameManager ? gGlobalGameManager->m_strMapFolder : String();
}

// "Front.jpg" -> ("Front", "jpg"); a name without '.' has no extension.
void SplitExtension(const String& name, String& base, String& extension)
{
    const int nDot = name.ReverseFind('.');
    base = nDot >= 0 ? name.Left(nDot) : name;
    extension = nDot >= 0 ? name.Mid(nDot + 1, name.Length() - nDot - 1) : String();
}

bool SameText(const String& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

void SetTargetParameter(CBaseEffect* pEffect, const char* pszName, CBaseRenderTarget* pTarget)
{
    if (pEffect)
        pEffect->SetTextureHandle(pEffect->GetParameterByName(pszName),
                                  pTarget ? pTarget->GetTexture() : nullptr);
}

void SetTextureParameter(CBaseEffect* pEffect, const char* pszName, CTextureHandle* pTexture)
{
    if (pEffect)
        pEffect->SetTextureHandle(pEffect->GetParameterByName(pszName), pTexture);
}

CBaseRenderTarget* MakeTarget(UINT width, UINT height, D3DFORMAT format)
{
    auto* pTarget = new CBaseRenderTarget();
    pTarget->Create(width, height, format, kTargetReserved, kTargetFlags, 1, kTargetAspectLimit);
    return pTarget;
}

// The cache folder of the pictures the load makes for one map (its shadow map, its front picture with
// every mip level); created when missing.
String LevelPictureFolder(const String& mapName)
{
    char folder[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_INTERNET_CACHE | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         folder) != S_OK)
        return String();
    String base;
    String extension;
    SplitExtension(mapName, base, extension);
    // The map name comes from content: flattened into one folder name, it can never step out of the
    // cache ("../x" or "/x" stay inside).
    std::string flat = base.c_str();
    std::replace(flat.begin(), flat.end(), '/', '_');
    std::replace(flat.begin(), flat.end(), '\\', '_');
    const bool bNoName = flat.empty() || flat == "." || flat == "..";
    const String cache =
        String(folder) + "/RozarEzadeviz/LevelPictures/" + (bNoName ? "_" : flat.c_str()) + "/";
    std::error_code error;
    std::filesystem::create_directories(cache.c_str(), error);
    return cache;
}

// Writes every level of the texture as a DDS file, under another name first and renamed over the old
// file once whole, so that no load ever finds half a file: 1 when written.
int SaveLevels(CWGraphicsTexture* pTexture, const String& path)
{
    if (!pTexture)
        return 0;
    const String partial = path + ".part";
    std::error_code error;
    if (FAILED(D3DXSaveTextureToFileA(partial.c_str(), D3DXIFF_DDS,
                                      static_cast<LPDIRECT3DBASETEXTURE9>(pTexture->GetD3DPtr()), nullptr)))
    {
        std::filesystem::remove(partial.c_str(), error);
        DebugLog("The level picture \"%s\" could not be written\n", path.c_str());
        return 0;
    }
    std::filesystem::rename(partial.c_str(), path.c_str(), error);
    if (error)
    {
        std::filesystem::remove(partial.c_str(), error);
        return 0;
    }
    return 1;
}

// The blurred mask is grey (its four channels hold one value), so luminance beside alpha holds the
// same texels at half the bytes: every later load reads, copies and uploads half as much.
CWGraphicsTexture* GreyMaskCopy(CWGraphicsDevice& device, CWGraphicsTexture& mask)
{
    D3DSURFACE_DESC desc{};
    if (FAILED(mask.GetLevelDesc(0, &desc)) || desc.Format != D3DFMT_A8R8G8B8)
        return nullptr;
    CWGraphicsTexture* pCopy = nullptr;
    device.CreateTexture(desc.Width, desc.Height, 1, 0, D3DFMT_A8L8, D3DPOOL_SYSTEMMEM, &pCopy);
    if (!pCopy)
        return nullptr;
    D3DLOCKED_RECT from{};
    D3DLOCKED_RECT to{};
    const bool bFrom = mask.LockRect(0, &from, nullptr, D3DLOCK_READONLY) && from.pBits;
    const bool bTo = pCopy->LockRect(0, &to, nullptr, D3DLOCK_DISCARD) && to.pBits;
    if (bFrom && bTo)
    {
        for (UINT y = 0; y < desc.Height; ++y)
        {
            const auto* pIn =
                static_cast<const std::uint8_t*>(from.pBits) + static_cast<std::size_t>(y) * from.Pitch;
            auto* pOut = static_cast<std::uint8_t*>(to.pBits) + static_cast<std::size_t>(y) * to.Pitch;
            for (UINT x = 0; x < desc.Width; ++x)
            {
                pOut[2 * x] = pIn[4 * x];
                pOut[2 * x + 1] = pIn[4 * x + 3];
            }
        }
    }
    if (bFrom)
        mask.UnlockRect(0);
    if (bTo)
        pCopy->UnlockRect(0);
    if (!(bFrom && bTo))
    {
        pCopy->Release();
        return nullptr;
    }
    return pCopy;
}

// Reads the front texture and writes its blurred alpha as the shadow map; 1 when written. A TGA file
// holds the four-channel mask; a DDS file the grey one.
int BuildShadowMap(const String& frontPath, const String& shadowPath, bool bTga)
{
    CGameManager* pManager = gGlobalGameManager;
    CGraphicsDevice* graphics = GetGraphicsDevice();
    CWGraphicsDevice* device = graphics ? graphics->GetDeviceWrapper() : nullptr;
    if (!pManager || !device)
        return 0;
    CMemoryStream file;
    if (!LoadGameFile(frontPath.c_str(), file, 1))
        return 0;
    CWGraphicsTexture* pTexture = nullptr;
    device->CreateTextureFromFileInMemoryEx(
        file.GetData(), static_cast<UINT>(file.GetSize()), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1,
        D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, &pTexture);
    file.Free();
    if (!pTexture)
        return 0;
    pManager->BlurTextureAlpha(pTexture, kShadowRadius);
    if (CWGraphicsTexture* pGrey = bTga ? nullptr : GreyMaskCopy(*device, *pTexture))
    {
        pTexture->Release();
        pTexture = pGrey;
    }
    const HRESULT saved =
        D3DXSaveTextureToFileA(shadowPath.c_str(), bTga ? D3DXIFF_TGA : D3DXIFF_DDS,
                               static_cast<LPDIRECT3DBASETEXTURE9>(pTexture->GetD3DPtr()), nullptr);
    pTexture->Release();
    if (FAILED(saved))
    {
        DebugLog("The shadow map \"%s\" could not be written\n", shadowPath.c_str());
        return 0;
    }
    return 1;
}

// A flat grid of `nSide` x `nSide` vertices over the main layer's rectangle, in its plane.
void CreateLevelPlaneGrid(CRenderObject& object, const CGraphicsLayer& main, unsigned nSide)
{
    const D3DXVECTOR3& h = main.GetHalfSize();
    object.CreateGrid(nSide, nSide, main.GetCenter(), D3DXVECTOR3(h.x, 0.0f, 0.0f),
                      D3DXVECTOR3(0.0f, h.y, 0.0f));
}
} // namespace

void CGameScene::LoadSharedLevelTextures()
{
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return;
    for (const TSharedTexture& texture : kSharedTextures)
    {
        ReleaseTextureHandle(&(this->*texture.pSlot));
        pManager->LoadTexture(texture.pszName, &(this->*texture.pSlot), 1);
    }
    ReleaseTextureHandle(&m_pNormalMap);
}

void CGameScene::CreateLevelRenderTargets()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (!graphics || !graphics->GetDeviceWrapper())
        return;
    const UINT w = graphics->GetBackBufferDesc().Width;
    const UINT h = graphics->GetBackBufferDesc().Height;
    if (!m_pPaintTarget)
        m_pPaintTarget = MakeTarget(w, h, D3DFMT_A8R8G8B8);
    if (!m_pHeightTarget)
        m_pHeightTarget = MakeTarget(w, h, D3DFMT_A16B16G16R16);
    if (!m_pShadowTarget)
        m_pShadowTarget = MakeTarget(w / 2, h / 2, D3DFMT_X8R8G8B8);
}

CGraphicsLayer* CGameScene::CreateMainLayer()
{
    if (m_FrontTexture.IsEmpty())
        return nullptr;
    auto* pLayer = new CGraphicsLayer();
    if (!pLayer)
        return nullptr;
    LoadFrontPicture(*pLayer);
    pLayer->LoadEffect("MainLayer.fx");
    SetTargetParameter(pLayer->GetEffect(), "BWTexture", m_pShadowTarget);
    SetTargetParameter(pLayer->GetEffect(), "PaintTexture", m_pPaintTarget);
    pLayer->SetupFullScreenQuad();
    LoadMainLayerNormalMap(*pLayer);
    ReleaseTextureHandle(&m_pShadowTexture);
    bool bMade = false;
    const String shadow = PrepareShadowMap(bMade);
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (graphics && !shadow.IsEmpty() && graphics->LoadTexture(shadow, &m_pShadowTexture, 1, D3DFMT_UNKNOWN))
    {
        // A new shadow map is kept with the levels its load made, so later loads do not make them again
        // (a TGA file holds one level).
        String base;
        String extension;
        SplitExtension(shadow, base, extension);
        if (bMade && !SameText(extension, "tga"))
            SaveLevels(m_pShadowTexture->GetTexture(), shadow);
    }
    return pLayer;
}

void CGameScene::LoadFrontPicture(CGraphicsLayer& layer)
{
    String base;
    String extension;
    SplitExtension(m_FrontTexture, base, extension);
    const String front = MapFolder() + m_FrontTexture;
    const String folder = LevelPictureFolder(m_MapName);
    // The front as the device holds it, with every mip level: made once per player (from DXT pictures
    // the levels are decoded, filtered and encoded again) and read as it is at later loads.
    const String cached = folder.IsEmpty() ? String() : folder + base + "_levels.dds";
    if (!cached.IsEmpty() && FileExists(cached.c_str()) &&
        CompareFileDates(cached.c_str(), front.c_str()) > 0 && layer.LoadTexture(cached))
        return;
    if (layer.LoadTexture(front) && !cached.IsEmpty() && layer.GetTexture())
        SaveLevels(layer.GetTexture()->GetTexture(), cached);
}

void CGameScene::LoadMainLayerNormalMap(CGraphicsLayer& layer)
{
    String base;
    String extension;
    SplitExtension(m_FrontTexture, base, extension);
    ReleaseTextureHandle(&m_pNormalMap);
    if (CGameManager* pManager = gGlobalGameManager)
    {
        if (!pManager->LoadTexture(base + "_normal." + extension, &m_pNormalMap, 1))
            pManager->LoadTexture(kPlaneNormal, &m_pNormalMap, 1);
    }
    SetTextureParameter(layer.GetEffect(), "NormalMap", m_pNormalMap);
    m_vFlatNormal = FlatTexelOf(m_pNormalMap);
}

String CGameScene::PrepareShadowMap(bool& bMade)
{
    bMade = false;
    String base;
    String extension;
    SplitExtension(m_FrontTexture, base, extension);
    const String cache = LevelPictureFolder(m_MapName);
    if (cache.IsEmpty())
        return String();
    const String shadow = cache + base + "_shadow." + extension;
    const String front = MapFolder() + m_FrontTexture;
    // The install is read-only: the map is made once per player and remade when the front changes.
    if (!FileExists(shadow.c_str()) || CompareFileDates(shadow.c_str(), front.c_str()) < 0)
        bMade = BuildShadowMap(front, shadow, SameText(extension, "tga")) != 0;
    return shadow;
}

CGraphicsLayer* CGameScene::CreateBackLayer()
{
    auto* pLayer = new CGraphicsLayer(D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                                      D3DXVECTOR3(kBackWidth * 0.5f, kBackHeight * 0.5f, 0.0f));
    if (!pLayer)
        return nullptr;
    pLayer->LoadEffect("BasicEffect.fx");
    if (CBaseEffect* pEffect = pLayer->GetEffect())
        pEffect->SetTechnique(pEffect->GetTechnique(kBackTechnique));
    String name = m_pLevelData ? m_pLevelData->m_strBackground : String();
    String base;
    String extension;
    SplitExtension(name, base, extension);
    // The "tga" backgrounds of the level descriptions are shipped as "dds".
    if (SameText(extension, "tga"))
        name = base + ".dds";
    const String textures =
        gGlobalGameManager ? gGlobalGameManager->m_strTexturesFolder : String("Data/Textures/");
    if (name.IsEmpty() || !pLayer->LoadTexture(textures + name))
        pLayer->LoadTexture(textures + kBackFallback);
    pLayer->SetupFullScreenQuad();
    return pLayer;
}

void CGameScene::CreateDepthObject()
{
    CGraphicsLayer* pMain = GetMainLayer();
    if (!pMain || !FileExists((MapFolder() + kLevelDepth).c_str()))
        return;
    auto* pDepth = new CRenderObject();
    if (!pDepth)
        return;
    // Nothing draws the depth layer's own grid: the jelly, the one picture on the depth plane, draws a
    // cell of its own over it (CreateLiquidObject). The object marks a level with depth and holds the
    // layer's effect; its 250 x 250 vertices would only cost the load their making and upload.
    pDepth->LoadEffect("MainLayer_Depth.fx");
    pDepth->SetTexture(pMain->GetTexture());
    SetTargetParameter(pDepth->GetEffect(), "BWTexture", m_pShadowTarget);
    SetTargetParameter(pDepth->GetEffect(), "PaintTexture", m_pPaintTarget);
    SetTextureParameter(pDepth->GetEffect(), "NormalMap", m_pNormalMap);
    delete m_pDepthObject;
    m_pDepthObject = pDepth;
}

void CGameScene::CreateLiquidObject()
{
    CGraphicsLayer* pMain = GetMainLayer();
    auto* pLiquid = new CRenderObject();
    if (!pLiquid)
        return;
    // Over a level with depth the jelly lies on the depth layer's plane, the main layer's rectangle: one
    // cell covers it.
    if (m_pDepthObject && pMain)
        CreateLevelPlaneGrid(*pLiquid, *pMain, 2);
    else if (pMain && pMain->GetVertexCount() > 0 &&
             pLiquid->CreateGeometry(pMain->GetVertexCount(), pMain->GetTriangleCount()))
    {
        std::memcpy(pLiquid->GetVertices(), pMain->GetVertices(),
                    pMain->GetVertexCount() * sizeof(TRenderVertex));
        // A pooled quad draws with the shared quad indices, which are read-only and already the
        // main layer's; only indices of its own are copied.
        if (!pLiquid->IsPooledQuad())
            std::memcpy(pLiquid->GetIndices(), pMain->GetIndices(),
                        pMain->GetTriangleCount() * 3 * sizeof(std::uint16_t));
        for (unsigned i = 0; i < 4 && i < pMain->GetVertexCount(); ++i)
            pLiquid->GetVertices()[i].z = 1.0f;
        pLiquid->UploadGeometry(1, 1);
    }
    pLiquid->LoadEffect("LiquidRender.fx");
    pLiquid->SetTexture(m_pHeightTarget ? m_pHeightTarget->GetTexture() : nullptr);
    delete m_pLiquidObject;
    m_pLiquidObject = pLiquid;
}

void CGameScene::CreateClipOnObject()
{
    auto* pClipOn = new CRenderObject();
    if (!pClipOn)
        return;
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    pClipOn->CreateQuad(zero, zero, zero);
    if (CGraphicsDevice* graphics = GetGraphicsDevice())
    {
        if (CBaseEffect* pEffect = graphics->GetEffect("ClipOn.fx"))
        {
            pClipOn->SetEffect(pEffect);
            pEffect->Release();
        }
    }
    const String textures =
        gGlobalGameManager ? gGlobalGameManager->m_strTexturesFolder : String("Data/Textures/");
    pClipOn->LoadTexture(textures + "BombClipOnBank.dds");
    delete m_pClipOnObject;
    m_pClipOnObject = pClipOn;
}
