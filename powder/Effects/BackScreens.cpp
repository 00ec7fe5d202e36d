#include "powder/Effects/BackScreens.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "coreengine/Graphics/Screen/ScreenQuad.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/LEDScreen.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kMostMeshFiles = 99;
constexpr float kCornerTolerance = 1e-6f;
constexpr float kWorldScale = 7.0f;
constexpr float kTiny = 1e-6f;
constexpr DWORD kTargetReserved = 8;
constexpr DWORD kTargetFlags = 1;

constexpr float kRightAngle = 1.5707964f;

// The glow's wide blur: spread (in texels of the quarter-size glow target), Gaussian width and
// multiplier at rest.
struct TGlowBlur
{
    float fScale;
    float fSigma;
    float fMultiplier;
};
// The fine blur's multiplier at rest: its reach is left to the halving before the wide blur, its
// brightening during a flash to the wide blur's gain.
constexpr float kFineGlowMultiplier = 1.6f;
constexpr TGlowBlur kWideGlowBlur = {2.0f, 3.0f, 1.45f};

CWGraphicsDevice* Device()
{
    CGraphicsDevice* pDevice = GetGraphicsDevice();
    return pDevice ? pDevice->GetDeviceWrapper() : nullptr;
}

void SetState(D3DRENDERSTATETYPE eState, DWORD dwValue)
{
    if (CWGraphicsDevice* pDevice = Device())
        pDevice->SetRenderState(eState, dwValue);
}

// The base of the meshes' names: "LEDSample07.CMF" gives "LEDSample"; a name whose last '.' is
// within two characters of its start is taken whole.
std::string MeshBaseName(const char* pszName)
{
    const std::string name = pszName ? pszName : "";
    const std::size_t nDot = name.rfind('.');
    if (nDot == std::string::npos || nDot <= 2)
        return name;
    return name.substr(0, nDot - 2);
}

bool IsCorner(const TRenderVertex& v, float u, float w)
{
    return std::fabs(v.u0 - u) <= kCornerTolerance && std::fabs(v.v0 - w) <= kCornerTolerance;
}

float Distance(const TRenderVertex& a, const TRenderVertex& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

CBaseRenderTarget* MakeTarget(UINT nWidth, UINT nHeight, DWORD dwFlags)
{
    auto* pTarget = new CBaseRenderTarget();
    pTarget->Create(nWidth, nHeight, D3DFMT_A8R8G8B8, kTargetReserved, dwFlags, 1, 0.0f);
    return pTarget;
}

// The content texel (before the picture repeats) the tone pass samples under each of the LEDs along
// one side: at each LED's middle across a window from fStart spanning fSpan of the picture's fTexels.
std::vector<long long> TexelsAlong(UINT nLEDs, float fStart, float fSpan, float fTexels)
{
    constexpr float kFarthest = 1e15f;
    std::vector<long long> texels(nLEDs);
    for (UINT i = 0; i < nLEDs; ++i)
    {
        const float fAt = (static_cast<float>(i) + 0.5f) / static_cast<float>(nLEDs);
        const float fTexel = std::floor((fStart + fAt * fSpan) * fTexels);
        // A window gone astray (not finite, or beyond any picture) gets a value of its own.
        texels[i] = std::isfinite(fTexel) ? static_cast<long long>(std::clamp(fTexel, -kFarthest, kFarthest))
                                          : LLONG_MIN;
    }
    return texels;
}

// The target, made anew (holding nothing) unless it has the size. Of a fixed size: not following the
// display mode.
CLEDToneTarget* SizedToneTarget(CLEDToneTarget*& pTarget, UINT nWidth, UINT nHeight)
{
    if (!pTarget || pTarget->GetWidth() != nWidth || pTarget->GetHeight() != nHeight)
    {
        delete pTarget;
        pTarget = new CLEDToneTarget();
        pTarget->Create(nWidth, nHeight, D3DFMT_A8R8G8B8, kTargetReserved, kTargetFlags, 0, 0.0f);
    }
    return pTarget;
}

D3DXVECTOR4 ToneVector(D3DCOLOR colour)
{
    return D3DXVECTOR4(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                       static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                       static_cast<float>(colour & 0xFF) / 255.0f, 1.0f);
}

void SetVector(CBaseEffect* pEffect, const char* pszName, const D3DXVECTOR4& v)
{
    pEffect->SetVector(pEffect->GetParameterByName(pszName), &v);
}
} // namespace

CBackScreens::~CBackScreens()
{
    m_Screens.DeleteAll();
    ReleaseTextureHandle(&m_pLEDTexture);
    delete m_pLEDQuadTarget;
    m_pLEDQuadTarget = nullptr;
    ReleaseTextureHandle(&m_pContentTexture);
    for (CBaseRenderTarget** ppTarget :
         {&m_pScreenTarget, &m_pGlowTarget, &m_pWideGlowScratch, &m_pWideGlowTarget})
    {
        delete *ppTarget;
        *ppTarget = nullptr;
    }
}

bool CBackScreens::IsShowing() const
{
    return m_pContentTexture && !m_Screens.IsEmpty();
}

void CBackScreens::AddScreen(const char* pszPath)
{
    auto* pMesh = new CRenderObject();
    if (!pMesh)
        return;
    if (!pMesh->LoadGeometry(String(pszPath)))
    {
        DebugLog("LED screens: \"%s\" is no whole mesh; left out\n", pszPath);
        delete pMesh;
        return;
    }
    TRenderVertex* pVertices = pMesh->GetVertices();
    const unsigned nVertices = pMesh->GetVertexCount();
    int nOrigin = -1;
    int nAlongU = -1;
    int nAlongV = -1;
    D3DXVECTOR3 vSum(0.0f, 0.0f, 0.0f);
    for (unsigned v = 0; v < nVertices; ++v)
    {
        TRenderVertex& vertex = pVertices[v];
        vertex.u1 = vertex.u0;
        vertex.v1 = vertex.v0;
        vSum += D3DXVECTOR3(vertex.x, vertex.y, vertex.z);
        if (IsCorner(vertex, 0.0f, 0.0f))
            nOrigin = static_cast<int>(v);
        if (IsCorner(vertex, 1.0f, 0.0f))
            nAlongU = static_cast<int>(v);
        if (IsCorner(vertex, 0.0f, 1.0f))
            nAlongV = static_cast<int>(v);
    }
    const float fWidth =
        nOrigin >= 0 && nAlongU >= 0 ? Distance(pVertices[nOrigin], pVertices[nAlongU]) : 0.0f;
    const float fHeight =
        nOrigin >= 0 && nAlongV >= 0 ? Distance(pVertices[nOrigin], pVertices[nAlongV]) : 0.0f;
    // A screen without its corners has no size to lay its LEDs out on.
    if (!(fWidth > kTiny) || !(fHeight > kTiny))
    {
        DebugLog(
            "LED screens: \"%s\" has no texture corners (0, 0), (1, 0) and (0, 1) of some size; left out\n",
            pszPath);
        delete pMesh;
        return;
    }
    pMesh->LoadEffect("BackgroundLayer.fx");
    if (gGlobalGameManager)
        pMesh->SetTexture(gGlobalGameManager->m_apSharedTextures[kSharedStarFlareTexture]);
    pMesh->UploadGeometry(1, 0);
    auto* pScreen = new CLEDScreen();
    pScreen->m_pMesh = pMesh;
    pScreen->m_fWidth = fWidth;
    pScreen->m_fHeight = fHeight;
    pScreen->m_vCentre = vSum * (1.0f / static_cast<float>(nVertices));
    // The plane's normal: the screen's u edge across its v edge, from its (0, 0) corner.
    const TRenderVertex& o = pVertices[nOrigin];
    const D3DXVECTOR3 vU(pVertices[nAlongU].x - o.x, pVertices[nAlongU].y - o.y, pVertices[nAlongU].z - o.z);
    const D3DXVECTOR3 vV(pVertices[nAlongV].x - o.x, pVertices[nAlongV].y - o.y, pVertices[nAlongV].z - o.z);
    D3DXVECTOR3 vNormal(vU.y * vV.z - vU.z * vV.y, vU.z * vV.x - vU.x * vV.z, vU.x * vV.y - vU.y * vV.x);
    const float fLength = std::sqrt(vNormal.x * vNormal.x + vNormal.y * vNormal.y + vNormal.z * vNormal.z);
    pScreen->m_vNormal = fLength > kTiny ? vNormal * (1.0f / fLength) : D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    m_Screens.Add(pScreen);
}

void CBackScreens::Create()
{
    CGameManager* pManager = gGlobalGameManager;
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pManager || !pScene || !pScene->m_pLevelData)
        return;
    const std::string base = MeshBaseName(pScene->m_pLevelData->m_strLEDScreenCMF.c_str());
    if (base.empty())
        return;
    for (int n = 1; n <= kMostMeshFiles; ++n)
    {
        char szName[64];
        std::snprintf(szName, sizeof szName, "%02d.CMF", n);
        const String path = pManager->m_strDataFolder + "CMF/" + base.c_str() + szName;
        if (!FileExists(path.c_str()))
            break;
        AddScreen(path.c_str());
    }
    if (m_Screens.IsEmpty())
        return;
    SetLEDSize(kDefaultLEDSize);
    pManager->LoadTexture(String("SingleLED.dds"), &m_pLEDTexture, 0);
    // Quads made from a picture loaded before are made again from this one.
    if (m_pLEDQuadTarget)
        m_pLEDQuadTarget->m_bHolds = 0;
    pManager->LoadTexture(pScene->m_pLevelData->m_strLEDContent, &m_pContentTexture, 0);
    if (CGraphicsDevice* pDevice = GetGraphicsDevice())
    {
        const UINT nWidth = pDevice->GetBackBufferDesc().Width;
        const UINT nHeight = pDevice->GetBackBufferDesc().Height;
        m_pScreenTarget = MakeTarget(nWidth / 2, nHeight / 2, kTargetFlags | kRenderTargetOwnDepth);
        m_pGlowTarget = MakeTarget(nWidth / 4, nHeight / 4, kTargetFlags);
        m_pWideGlowScratch = MakeTarget(nWidth / 8, nHeight / 8, kTargetFlags);
        m_pWideGlowTarget = MakeTarget(nWidth / 8, nHeight / 8, kTargetFlags);
    }
    // Sorted before the settings are read: "Screen" elements count in the drawing order, the order
    // they are saved in, so that a saved file reads back onto the same screens.
    SortScreens();
    LoadSettings();
}

void CBackScreens::SetLEDSize(float fSize)
{
    m_fLEDSize = fSize;
    for (CLEDScreen* pScreen : m_Screens)
    {
        pScreen->m_nColumns = fSize > 0.0f ? static_cast<unsigned>(pScreen->m_fWidth / fSize) : 0;
        pScreen->m_nRows = fSize > 0.0f ? static_cast<unsigned>(pScreen->m_fHeight / fSize) : 0;
    }
}

void CBackScreens::Update()
{
    if (!IsShowing())
        return;
    D3DXVECTOR3 vEye(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 vLookAt(0.0f, 0.0f, 0.0f);
    if (gGlobalPointerToScene && gGlobalPointerToScene->m_pCamera)
        gGlobalPointerToScene->m_pCamera->ComputeDefaultView(vEye, vLookAt);
    const int nRound = CurrentRoundIndex();
    float fContentWidth = 0.0f;
    float fContentHeight = 0.0f;
    GetTextureHandleSize(m_pContentTexture, &fContentWidth, &fContentHeight);
    for (CLEDScreen* pScreen : m_Screens)
    {
        D3DXMATRIX scale;
        D3DXMATRIX move;
        const float s = kWorldScale * m_fCenterZ;
        D3DXMatrixScaling(&scale, s, -s, s);
        D3DXMatrixTranslation(&move, m_fCenterX + vLookAt.x, m_fCenterY + vLookAt.y, 0.0f);
        D3DXMatrixMultiply(&pScreen->m_pMesh->m_matWorld, &scale, &move);
        if (nRound >= 0 && nRound < pScreen->m_RoundTones.GetSize())
        {
            for (int t = 0; t < SCREEN_TONE_COUNT; ++t)
                for (int i = 0; i < 3; ++i)
                    pScreen->m_afTones[t][i] = pScreen->m_RoundTones[nRound].afTones[t][i];
        }
        CContentScroller& scroller = pScreen->m_Scroller;
        scroller.m_fMinSpeed = 0.1f;
        scroller.m_fMaxSpeed = 0.2f;
        scroller.m_fSpeedScale = m_fBaseSpeed;
        if (!scroller.m_bInitialised)
        {
            // A picture without size keeps the weights as they are.
            if (fContentWidth > 0.0f && fContentHeight > 0.0f)
            {
                D3DXVECTOR3 vWeights(1.0f / fContentWidth, 1.0f / fContentHeight, 0.0f);
                const float fLength = std::sqrt(vWeights.x * vWeights.x + vWeights.y * vWeights.y);
                scroller.m_vAxisWeights = vWeights * (1.0f / fLength);
            }
            scroller.m_bInitialised = 1;
            scroller.Reset();
        }
        scroller.Advance();
    }
}

D3DXVECTOR4 CBackScreens::LEDTexel() const
{
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    GetTextureHandleSize(m_pLEDTexture, &fWidth, &fHeight);
    fWidth = std::max(std::floor(fWidth), 1.0f);
    fHeight = std::max(std::floor(fHeight), 1.0f);
    return D3DXVECTOR4(1.0f / fWidth, 1.0f / fHeight, fWidth, fHeight);
}

void CBackScreens::RenderLEDQuads(CBaseEffect* pEffect)
{
    const D3DXVECTOR4 vTexel = LEDTexel();
    const auto nWidth = static_cast<UINT>(vTexel.z);
    const auto nHeight = static_cast<UINT>(vTexel.w);
    CLEDToneTarget* pTarget = SizedToneTarget(m_pLEDQuadTarget, nWidth, nHeight);
    if (pTarget->m_bHolds)
        return;
    SetVector(pEffect, "LEDTexel", vTexel);
    pEffect->SetTextureHandle(pEffect->GetParameterByName("L1"), m_pLEDTexture);
    pEffect->SetTechniqueByName("LEDQuads");
    pTarget->Begin(0);
    DrawEffectFullScreen(pEffect);
    pTarget->End();
    pTarget->m_bHolds = 1;
}

void CBackScreens::RenderTones()
{
    if (!m_Screens.IsEmpty() && m_Screens[0]->m_pMesh->GetEffect())
        RenderLEDQuads(m_Screens[0]->m_pMesh->GetEffect());
    float fContentWidth = 0.0f;
    float fContentHeight = 0.0f;
    GetTextureHandleSize(m_pContentTexture, &fContentWidth, &fContentHeight);
    for (CLEDScreen* pScreen : m_Screens)
    {
        CBaseEffect* pEffect = pScreen->m_pMesh->GetEffect();
        if (!pEffect)
            continue;
        // A screen without LEDs keeps one texel, so that its draw still has a tone to fetch.
        const UINT nColumns = std::max(pScreen->m_nColumns, 1u);
        const UINT nRows = std::max(pScreen->m_nRows, 1u);
        CLEDToneTarget* pTarget = SizedToneTarget(pScreen->m_pToneTarget, nColumns, nRows);
        // The content window across the whole screen; a picture without size shows one texel's worth
        // rather than dividing by nothing.
        const float fScale = pScreen->m_fContentScale;
        const D3DXVECTOR3& vAt = pScreen->m_Scroller.m_vCurrent;
        const D3DXVECTOR4 vStart(vAt.x, vAt.y, 0.0f, 0.0f);
        const D3DXVECTOR4 vSize(
            fContentWidth > 0.0f ? fScale * static_cast<float>(pScreen->m_nColumns) / fContentWidth : 0.0f,
            fContentHeight > 0.0f ? fScale * static_cast<float>(pScreen->m_nRows) / fContentHeight : 0.0f,
            0.0f, 0.0f);
        TLEDToneSource source;
        source.pContent = m_pContentTexture;
        for (int t = 0; t < SCREEN_TONE_COUNT; ++t)
            source.aTones[t] = pScreen->GetToneColor(t);
        source.columns = TexelsAlong(nColumns, vStart.x, vSize.x, fContentWidth);
        source.rows = TexelsAlong(nRows, vStart.y, vSize.y, fContentHeight);
        // The window wanders a small part of a texel a frame: most frames show the tones of the last.
        if (pTarget->m_bHolds && source == pScreen->m_TonedFrom)
            continue;
        SetVector(pEffect, "LowTone", ToneVector(source.aTones[SCREEN_TONE_LOW]));
        SetVector(pEffect, "MidTone", ToneVector(source.aTones[SCREEN_TONE_MID]));
        SetVector(pEffect, "HighTone", ToneVector(source.aTones[SCREEN_TONE_HIGH]));
        SetVector(pEffect, "ContentSize", vSize);
        SetVector(pEffect, "ContentStart", vStart);
        pEffect->SetTextureHandle(pEffect->GetParameterByName("BaseTexture"), m_pContentTexture);
        pEffect->SetTechniqueByName("Tones");
        pTarget->Begin(0);
        DrawEffectFullScreen(pEffect);
        pTarget->End();
        pTarget->m_bHolds = 1;
        pScreen->m_TonedFrom = std::move(source);
    }
}

void CBackScreens::RenderScreens(int bToTarget)
{
    if (!IsShowing())
        return;
    RenderTones();
    SetState(D3DRS_ZENABLE, TRUE);
    SetState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    SetState(D3DRS_ZWRITEENABLE, TRUE);
    SetState(D3DRS_ALPHATESTENABLE, FALSE);
    SetState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetState(D3DRS_ALPHABLENDENABLE, bToTarget ? FALSE : TRUE);
    SetState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    SetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (CLEDScreen* pScreen : m_Screens)
    {
        CRenderObject* pMesh = pScreen->m_pMesh;
        CBaseEffect* pEffect = pMesh->GetEffect();
        if (!pEffect || !pScreen->m_pToneTarget || !m_pLEDQuadTarget)
            continue;
        const float fColumns = static_cast<float>(pScreen->m_nColumns);
        const float fRows = static_cast<float>(pScreen->m_nRows);
        SetVector(pEffect, "ScreenRes", D3DXVECTOR4(fColumns, fRows, 0.0f, 0.0f));
        SetVector(pEffect, "InvScreenRes",
                  D3DXVECTOR4(fColumns > 0.0f ? 1.0f / fColumns : 0.0f, fRows > 0.0f ? 1.0f / fRows : 0.0f,
                              0.0f, 0.0f));
        pEffect->SetTechniqueByName(bToTarget ? "Screens" : "ScreensEdges");
        pEffect->SetTexture(pEffect->GetParameterByName("Tones"), pScreen->m_pToneTarget->GetColorTexture());
        pEffect->SetTextureHandle(pEffect->GetParameterByName("L1"), m_pLEDTexture);
        pEffect->SetTexture(pEffect->GetParameterByName("LEDQuads"), m_pLEDQuadTarget->GetColorTexture());
        SetVector(pEffect, "LEDTexel", LEDTexel());
        pMesh->Render(0);
    }
}

float CBackScreens::FlashAmount(float fNow) const
{
    const float fElapsed = fNow - m_fFlashStart;
    if (!(m_fFlashDuration > kTiny) || !(fElapsed >= 0.0f) || !(m_fFlashDuration > fElapsed))
        return 0.0f;
    const float t = fElapsed / m_fFlashDuration;
    const float u = t <= 0.5f ? 2.0f * t : 2.0f * (1.0f - t);
    return m_fFlashStrength * (3.0f * u * u - 2.0f * u * u * u) * 0.5f;
}

void CBackScreens::RenderGlow()
{
    if (!IsShowing() || !m_pScreenTarget || !m_pGlowTarget || !m_pWideGlowScratch || !m_pWideGlowTarget)
        return;
    // Before the screens' target is begun: the tones have targets of their own.
    RenderTones();
    m_pScreenTarget->Begin(1);
    // Cleared to transparent black: the glow is laid over the frame by its alpha, so only the LEDs'
    // light may carry any (cleared opaque, the glow would black out the frame around the screens).
    if (CWGraphicsDevice* pDevice = Device())
        pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000u, 1.0f, 0);
    RenderScreens(1);
    m_pScreenTarget->End();
    DownsampleTarget4x4(nullptr, m_pGlowTarget, m_pScreenTarget, 0);
    // Halved once more, each texel the mean of a 4 x 4 block of the screens' target: the wide blur
    // works on that eighth-size picture, and the glow over the frame is what it makes of it. The
    // fine blur's reach (a texel of the eighth-size picture) is lost within the wide blur's (six of
    // them), so the halving stands in for it, its filtered fetches a pixel down from seven to one.
    DownsampleTarget4x4(nullptr, m_pWideGlowTarget, m_pGlowTarget, 0);
    // The flash raises each blur's multiplier. The blur's weights are normalised, which would cancel
    // it, so the raise is handed on as a gain: the multipliers' growth over their resting values, on
    // both passes (the fine blur's share folded into the wide blur's, as both passes of each gave it).
    const float f = FlashAmount(GameClockNow());
    const float fFineGain = (kFineGlowMultiplier + f) / kFineGlowMultiplier;
    const float fWide = kWideGlowBlur.fMultiplier + f;
    const float fGain = fWide / kWideGlowBlur.fMultiplier * fFineGain;
    // The screens' own effect blurs: its taps are fetched where the vertices put them.
    CBaseEffect* pBlur = m_Screens[0]->m_pMesh->GetEffect();
    const float fShrink =
        static_cast<float>(m_pWideGlowScratch->GetWidth()) / static_cast<float>(m_pGlowTarget->GetWidth());
    BlurTargetIntoByTaps(pBlur, "GlowBlur", m_pWideGlowScratch, m_pWideGlowTarget,
                         kWideGlowBlur.fScale * fShrink, 0.0f, kWideGlowBlur.fSigma, fWide, fGain);
    BlurTargetIntoByTaps(pBlur, "GlowBlur", m_pWideGlowTarget, m_pWideGlowScratch,
                         kWideGlowBlur.fScale * fShrink, kRightAngle, kWideGlowBlur.fSigma, fWide, fGain);
}

void CBackScreens::Render()
{
    if (!IsShowing())
        return;
    if (!m_bGlowOnly)
        RenderScreens(0);
    RenderGlowOver();
}

void CBackScreens::RenderGlowOver()
{
    CBaseEffect* pEffect = m_Screens[0]->m_pMesh->GetEffect();
    if (!pEffect || !m_pWideGlowTarget)
        return;
    SetState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    SetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    pEffect->SetTexture(pEffect->GetParameterByName("g_tex0"), m_pWideGlowTarget->GetColorTexture());
    pEffect->SetTechniqueByName("GlowOver");
    DrawEffectFullScreen(pEffect);
}

void CBackScreens::Flash(float fDuration, float fStrength)
{
    m_fFlashStart = GameClockNow();
    m_fFlashDuration = fDuration;
    m_fFlashStrength = fStrength;
}

void CBackScreens::SetToneAll(int nTone, float fHue, float fLightness, float fSaturation)
{
    const float afHLS[3] = {fHue, fLightness, fSaturation};
    for (CLEDScreen* pScreen : m_Screens)
        pScreen->SetRoundTone(nTone, afHLS);
}

int CBackScreens::CompareScreens(const CLEDScreen& a, const CLEDScreen& b)
{
    const auto allInFront = [](const CLEDScreen& of, const CLEDScreen& plane)
    {
        const float fLimit = plane.m_vCentre.x * plane.m_vNormal.x + plane.m_vCentre.y * plane.m_vNormal.y +
                             plane.m_vCentre.z * plane.m_vNormal.z;
        const TRenderVertex* pVertices = of.m_pMesh ? of.m_pMesh->GetVertices() : nullptr;
        if (!pVertices)
            return false;
        for (unsigned v = 0; v < of.m_pMesh->GetVertexCount(); ++v)
        {
            const float fAt = pVertices[v].x * plane.m_vNormal.x + pVertices[v].y * plane.m_vNormal.y +
                              pVertices[v].z * plane.m_vNormal.z;
            if (!(fAt > fLimit))
                return false;
        }
        return true;
    };
    const bool bAFront = allInFront(a, b);
    const bool bBFront = allInFront(b, a);
    if (bAFront && !bBFront)
        return 1;
    if (bBFront && !bAFront)
        return -1;
    return 0;
}

void CBackScreens::SortScreens()
{
    m_Front.Resize(m_Screens.GetSize());
    m_Back.Resize(m_Screens.GetSize());
    SortRange(0, m_Screens.GetSize());
}

void CBackScreens::SortRange(int nStart, int nEnd)
{
    while (nEnd - nStart > 1)
    {
        // The pivot: the first screen with the fewest conflicts (the smaller of its two counts).
        int nPivot = nStart;
        int nFewest = INT32_MAX;
        for (int i = nStart; i < nEnd; ++i)
        {
            int nAhead = 0;
            int nBehind = 0;
            for (int j = nStart; j < nEnd; ++j)
            {
                if (j == i)
                    continue;
                const int nOrder = CompareScreens(*m_Screens[i], *m_Screens[j]);
                nAhead += nOrder == 1 ? 1 : 0;
                nBehind += nOrder == -1 ? 1 : 0;
            }
            const int nConflicts = std::min(nAhead, nBehind);
            if (nConflicts < nFewest)
            {
                nFewest = nConflicts;
                nPivot = i;
            }
        }
        std::swap(m_Screens[nStart], m_Screens[nPivot]);
        CLEDScreen* pPivot = m_Screens[nStart];
        m_Front.Resize(0);
        m_Back.Resize(0);
        for (int j = nStart + 1; j < nEnd; ++j)
        {
            if (CompareScreens(*pPivot, *m_Screens[j]) < 1)
                m_Back.Add(m_Screens[j]);
            else
                m_Front.Add(m_Screens[j]);
        }
        int nAt = nStart;
        for (int k = m_Back.GetSize() - 1; k >= 0; --k)
            m_Screens[nAt++] = m_Back[k];
        const int nPivotAt = nAt;
        m_Screens[nAt++] = pPivot;
        for (int k = m_Front.GetSize() - 1; k >= 0; --k)
            m_Screens[nAt++] = m_Front[k];
        SortRange(nStart, nPivotAt);
        nStart = nPivotAt + 1;
    }
}
