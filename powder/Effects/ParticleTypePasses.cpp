// What each particle type draws in which pass: technique, textures and the device's render states.
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Effects/ParticleTypes.h"
#include "powder/Scene/GameScene.h"

namespace
{
// Marks a field whose device state Apply leaves as it was, so the pass inherits whatever was set
// before it. Zero could not serve, because a zero depth or alphaTest means "switch it off".
constexpr DWORD kUnchanged = 0xFFFFFFFFu;
constexpr float kLetterboxAspect = 1.6f;

// One blend equation: source times its factor, combined by op with destination times its factor.
// Direct3D numbers its blend operations from 1, which leaves op 0 free to mean "no equation".
struct TBlend
{
    DWORD op;
    DWORD source;
    DWORD destination;
};

// One row of the pass table. Depth: 0 off, 1 test (less-or-equal) without writes, 2 test with
// writes, kUnchanged leaves the depth states alone; the same for the other unchanged fields.
struct TPassStates
{
    // Has no unchanged form: Apply writes it for every row, so it needs a real operation and
    // factors.
    TBlend colour;
    // Separate alpha blending when its operation is not 0.
    TBlend alpha;
    DWORD depth;
    // Alpha test off (0), greater-or-equal against the value (1 .. 255), or unchanged.
    DWORD alphaTest;
    // Only 1 acts, by turning culling off. Any other value leaves the cull mode alone; no row can
    // turn culling back on.
    DWORD cullNone;
    // Only 1 acts, by turning the stencil test off, in the same way as cullNone.
    DWORD stencilOff;
};

constexpr TBlend kNoSeparateAlpha{0, 0, 0};
constexpr TBlend kAlphaBlend{D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
constexpr TBlend kAdditive{D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE};
constexpr TBlend kOneOne{D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ONE};
// Adds the source only as far as the destination's alpha leaves room: a source of 0.5 over a
// destination of 0.25 with alpha 0.25 gives 0.5 * 0.75 + 0.25 = 0.625. Used on the alpha channel
// as well, it lets overlapping quads approach 1 without passing it.
constexpr TBlend kHeightBlend{D3DBLENDOP_ADD, D3DBLEND_INVDESTALPHA, D3DBLEND_ONE};

CWGraphicsDevice* Device()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    return graphics ? graphics->GetDeviceWrapper() : nullptr;
}

// Writes one row to the device, or does nothing when there is no device. Nothing is restored
// afterwards, so the states hold until someone sets them again, and a later row with unchanged
// fields picks them up.
void Apply(const TPassStates& states)
{
    CWGraphicsDevice* device = Device();
    if (!device)
        return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_BLENDOP, states.colour.op);
    device->SetRenderState(D3DRS_SRCBLEND, states.colour.source);
    device->SetRenderState(D3DRS_DESTBLEND, states.colour.destination);
    // Written in both cases: without the explicit FALSE, a row with no alpha equation would go on
    // using the one of an earlier pass.
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, states.alpha.op != 0 ? TRUE : FALSE);
    if (states.alpha.op != 0)
    {
        device->SetRenderState(D3DRS_BLENDOPALPHA, states.alpha.op);
        device->SetRenderState(D3DRS_SRCBLENDALPHA, states.alpha.source);
        device->SetRenderState(D3DRS_DESTBLENDALPHA, states.alpha.destination);
    }
    if (states.depth != kUnchanged)
    {
        device->SetRenderState(D3DRS_ZENABLE, states.depth != 0 ? TRUE : FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, states.depth == 2 ? TRUE : FALSE);
        // The comparison matters only while the depth test is on, so depth 0 leaves it as it was.
        if (states.depth != 0)
            device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    }
    if (states.alphaTest != kUnchanged)
    {
        device->SetRenderState(D3DRS_ALPHATESTENABLE, states.alphaTest != 0 ? TRUE : FALSE);
        // The reference counts in 255ths: 128 keeps pixels whose alpha is about one half or more
        // and drops the rest.
        if (states.alphaTest != 0)
        {
            device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
            device->SetRenderState(D3DRS_ALPHAREF, states.alphaTest);
        }
    }
    if (states.cullNone == 1)
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (states.stencilOff == 1)
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
}

void SetTexture(CBaseEffect* pEffect, const char* pszName, CTextureHandle* pTexture)
{
    pEffect->SetTextureHandle(pEffect->GetParameterByName(pszName), pTexture);
}

// A null target binds a null texture, so the effect does not keep the texture of an earlier draw
// under that name.
void SetTarget(CBaseEffect* pEffect, const char* pszName, CBaseRenderTarget* pTarget)
{
    SetTexture(pEffect, pszName, pTarget ? pTarget->GetTexture() : nullptr);
}

CGameScene* Scene()
{
    return gGlobalPointerToScene;
}

// Takes a pointer to member rather than the texture itself, so the scene is checked for null here,
// before the member is read, and not in every SetupPass.
CTextureHandle* SceneTexture(CTextureHandle* CGameScene::*pMember)
{
    return Scene() ? Scene()->*pMember : nullptr;
}

// The slot is used as an index unchecked by this function, so callers pass one of the shared slot
// constants.
CTextureHandle* SharedTexture(int nSlot)
{
    return gGlobalGameManager ? gGlobalGameManager->m_apSharedTextures[nSlot] : nullptr;
}

// The liquid look of the bodies in the final scene pass, shared by the liquid, jelly and bomb types.
void SetUpFinalBlend(CBaseEffect* pEffect)
{
    CGameScene* pScene = Scene();
    CGameManager* pManager = gGlobalGameManager;
    pEffect->SetTechniqueByName("Liquid_FinalBlend");
    pEffect->SetFloat(pEffect->GetParameterByName("BWTinter"),
                      pScene ? pScene->GetFlipEffectStrength() : 0.0f);
    D3DXVECTOR3 vEye(0.0f, 0.0f, 0.0f);
    if (CGraphicsDevice* graphics = GetGraphicsDevice())
        graphics->GetCameraPosition(&vEye);
    pEffect->SetFloat3(pEffect->GetParameterByName("CamPos"), &vEye.x);
    // Stays zero when there is no game manager; the effect is then still given a value rather than
    // keeping an old one.
    float afResolution[2] = {0.0f, 0.0f};
    if (pManager)
    {
        D3DVIEWPORT9 view{};
        // The resolution is the size of the letterboxed view at the 1.6 aspect, not that of the
        // whole back buffer.
        pManager->ComputeLetterbox(&view, kLetterboxAspect);
        afResolution[0] = static_cast<float>(view.Width);
        afResolution[1] = static_cast<float>(view.Height);
    }
    pEffect->SetFloat2(pEffect->GetParameterByName("Resolution"), afResolution);
    pEffect->SetFloat(pEffect->GetParameterByName("UVStep"), 0.2f);
    pEffect->SetFloat(pEffect->GetParameterByName("UseDepthJelly"), 0.0f);
    SetTarget(pEffect, "Background", pManager ? pManager->m_apRenderTargets[GAME_RT_SCENE_COPY] : nullptr);
    // Without a scene these parameters are skipped and keep their last values, unlike Background
    // above, which is set to null when its source is absent.
    if (pScene)
    {
        SetTexture(pEffect, "MainLayerNormal", pScene->m_pNormalMap);
        CGraphicsLayer* pMain = pScene->GetMainLayer();
        SetTexture(pEffect, "MainLayer", pMain ? pMain->GetTexture() : nullptr);
        SetTarget(pEffect, "BWTexture", pScene->m_pShadowTarget);
        SetTarget(pEffect, "BaseTexture", pScene->m_pHeightTarget);
        pScene->SetFrontLayerParameters(pEffect);
    }
    float s = pManager ? pManager->m_fSceneBrightness : 0.0f;
    // Held to 0 .. 1, so a brightness of 1.3 scales by 1. The fourth component of the scale below
    // stays 1 whatever the brightness.
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    const D3DXVECTOR4 vScale(s, s, s, 1.0f);
    pEffect->SetVector(pEffect->GetParameterByName("ScaleColor"), &vScale);
    // Tests against the depth already there without writing any, so overlapping quads of this pass
    // do not hide one another.
    Apply({kAlphaBlend, kNoSeparateAlpha, 1, 0, 1, 1});
}

// The drops' and bodies' height map: inverse destination alpha, one, on both channels.
void SetUpHeightMap(CBaseEffect* pEffect, CTextureHandle* pBallTexture)
{
    SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pDropHeightMap));
    SetTexture(pEffect, "BallTexture", pBallTexture);
    Apply({kHeightBlend, kHeightBlend, 0, kUnchanged, 1, 1});
}
} // namespace

// Returns 1 once the effect and device are ready for the pass, and 0, with nothing touched, when
// the type takes no part in it. The other SetupPass methods keep the same contract.
int CLiquidParticleType::SetupPass(CBaseEffect* pEffect, int nPass)
{
    switch (nPass)
    {
    // Names no technique, so the one already set on the effect is used; the same holds for the
    // paint pass.
    case PARTICLE_PASS_HEIGHT:
        SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pDropHeightMap));
        SetTexture(pEffect, "BallTexture", SceneTexture(&CGameScene::m_pJellySpriteAlpha));
        Apply({kHeightBlend, kHeightBlend, 0, kUnchanged, 1, kUnchanged});
        return 1;
    case PARTICLE_PASS_PAINT:
        SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pSemiHardBall));
        // Colour is mixed by the source's alpha while the alpha channel sums up. Depth, alpha
        // test, culling and stencil stay as the pass found them.
        Apply({kAlphaBlend, kOneOne, kUnchanged, kUnchanged, kUnchanged, kUnchanged});
        return 1;
    case PARTICLE_PASS_GLOW:
        pEffect->SetTechniqueByName("Liquid_GlowPass");
        SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pSemiHardBall));
        Apply({kAdditive, kOneOne, kUnchanged, kUnchanged, kUnchanged, kUnchanged});
        return 1;
    case PARTICLE_PASS_POST_SCENE:
        SetUpFinalBlend(pEffect);
        return 1;
    default:
        return 0;
    }
}

// Shares the height and final blend set-up with other types, but takes part in the shadow pass and
// not in paint or glow.
int CJellyParticleType::SetupPass(CBaseEffect* pEffect, int nPass)
{
    switch (nPass)
    {
    case PARTICLE_PASS_HEIGHT:
        SetUpHeightMap(pEffect, SceneTexture(&CGameScene::m_pJellySpriteAlpha));
        return 1;
    case PARTICLE_PASS_SHADOW:
        SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pBallTexture));
        Apply({kAlphaBlend, kNoSeparateAlpha, 0, kUnchanged, 1, kUnchanged});
        return 1;
    case PARTICLE_PASS_POST_SCENE:
        SetUpFinalBlend(pEffect);
        return 1;
    default:
        return 0;
    }
}

// Differs from the jelly only in the height pass; every other pass, and the answer 0 for those it
// skips, comes from the base class.
int CBombParticleType::SetupPass(CBaseEffect* pEffect, int nPass)
{
    if (nPass != PARTICLE_PASS_HEIGHT)
        return CJellyParticleType::SetupPass(pEffect, nPass);
    // The source is added whole and the destination fades by the source's alpha, so an opaque
    // texel replaces the height below it. A source of 0.5 with alpha 0.5 over 0.8 gives 0.5 + 0.4
    // = 0.9.
    constexpr TBlend kBombHeight{D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA};
    SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pDropHeightMap));
    SetTexture(pEffect, "BallTexture", SceneTexture(&CGameScene::m_pJellySpriteAlphaBombs));
    Apply({kBombHeight, kBombHeight, 0, kUnchanged, 1, 1});
    return 1;
}

int CConfettiParticleType::SetupPass(CBaseEffect* pEffect, int nPass)
{
    if (nPass == PARTICLE_PASS_STANDARD)
    {
        pEffect->SetTechniqueByName("ConfettiStandard");
        SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pSemiHardBall));
        // This row writes depth, which is why it also needs the alpha test: pixels under 128 are
        // dropped before they can write depth, so a quad's transparent corners do not hide what is
        // drawn behind them later.
        Apply({kAlphaBlend, kNoSeparateAlpha, 2, 128, 1, kUnchanged});
        return 1;
    }
    if (nPass == PARTICLE_PASS_GLOW)
    {
        pEffect->SetTechniqueByName("ConfettiGlow");
        SetTexture(pEffect, "BaseTexture", SharedTexture(kSharedStarFlareTexture));
        Apply({kAdditive, kOneOne, 0, kUnchanged, 1, kUnchanged});
        return 1;
    }
    return 0;
}

int CTextParticleType::SetupPass(CBaseEffect* pEffect, int nPass)
{
    if (nPass != PARTICLE_PASS_STANDARD && nPass != PARTICLE_PASS_POST_SCENE_LATE)
        return 0;
    // The two passes differ in the technique alone; texture and states are shared.
    pEffect->SetTechniqueByName(nPass == PARTICLE_PASS_STANDARD ? "TextStandard_Back" : "TextStandard_Front");
    SetTexture(pEffect, "BaseTexture", SharedTexture(kSharedDigitsTexture));
    Apply({kAlphaBlend, kNoSeparateAlpha, 1, 0, 1, kUnchanged});
    return 1;
}

int CGlowParticles::SetupPass(CBaseEffect* pEffect, int nPass)
{
    if (nPass != PARTICLE_PASS_STANDARD && nPass != PARTICLE_PASS_GLOW)
        return 0;
    const bool bStandard = nPass == PARTICLE_PASS_STANDARD;
    pEffect->SetTechniqueByName(bStandard ? "Streaks_Standard" : "Streaks_Glow");
    SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pBallTexture));
    // The standard pass tests depth without writing it; the glow pass ignores depth and adds its
    // light instead of mixing it.
    Apply({bStandard ? kAlphaBlend : kAdditive, kNoSeparateAlpha, bStandard ? 1u : 0u, 0, 1, kUnchanged});
    return 1;
}

// Both passes use the same technique, texture and states, so the sparkle adds light and ignores
// depth in the standard pass too.
int CSparkleParticles::SetupPass(CBaseEffect* pEffect, int nPass)
{
    if (nPass != PARTICLE_PASS_STANDARD && nPass != PARTICLE_PASS_GLOW)
        return 0;
    pEffect->SetTechniqueByName("SparkleGlow");
    SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pSparkle));
    Apply({kAdditive, kOneOne, 0, 0, 1, kUnchanged});
    return 1;
}

int CBombLEDClipOnParticleType::SetupPass(CBaseEffect* pEffect, int nPass)
{
    if (nPass == PARTICLE_PASS_HEIGHT)
    {
        // The source is weighted by the alpha already in the height map, so it adds nothing where
        // that is 0. With destination alpha 0.5, a source of 0.8 with alpha 0.25 over 0.4 gives
        // 0.4 + 0.3 = 0.7.
        constexpr TBlend kClipOnHeight{D3DBLENDOP_ADD, D3DBLEND_DESTALPHA, D3DBLEND_INVSRCALPHA};
        // Zero times the source plus one times the destination: the map's alpha, which the colour
        // equation reads, stays as it was however many clips overlap.
        constexpr TBlend kKeepAlpha{D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_ONE};
        pEffect->SetTechniqueByName("ClipOnHeighMap");
        SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pBombClipOnBank));
        Apply({kClipOnHeight, kKeepAlpha, 0, 0, 1, kUnchanged});
        return 1;
    }
    if (nPass == PARTICLE_PASS_GLOW)
    {
        pEffect->SetTechniqueByName("ClipOnGlow");
        SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pBombClipOnBank));
        Apply({kAdditive, kNoSeparateAlpha, 0, 0, 1, kUnchanged});
        return 1;
    }
    return 0;
}

int CBombThornsParticleType::SetupPass(CBaseEffect* pEffect, int nPass)
{
    if (nPass != PARTICLE_PASS_HEIGHT)
        return 0;
    // Keeps the larger of source and destination, so 0.6 over 0.4 leaves 0.6 and overlapping
    // thorns do not pile up. Direct3D applies no blend factors to a maximum.
    constexpr TBlend kThorns{D3DBLENDOP_MAX, D3DBLEND_INVDESTALPHA, D3DBLEND_ONE};
    pEffect->SetTechniqueByName("ClipOnHeighMap");
    SetTexture(pEffect, "BaseTexture", SceneTexture(&CGameScene::m_pBombClipOnBank));
    Apply({kThorns, kThorns, 0, 0, 1, kUnchanged});
    return 1;
}
