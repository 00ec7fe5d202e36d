#include "powder/bench/FrameFillPlan.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/ParticleSystemRenderer.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/GlowLayer.h"

#include <algorithm>

namespace
{
using fillbench::FillBlend;
using fillbench::FillPicture;
using fillbench::FillPlan;
using fillbench::FillRect;
using fillbench::FillStep;
using fillbench::FillTarget;

enum TargetSlot
{
    kBackBuffer,
    kSceneCopy,
    kGlow,
    kSmallGlow,
    kBlurWork,
    kBlurredGlow,
    kShadow,
    kPaint,
    kHeight,
    kTargetCount
};

constexpr float kLetterboxAspect = 1.6f;
constexpr float kParticleReach = 2.0f;

CWGraphicsDevice* Device()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    return graphics ? graphics->GetDeviceWrapper() : nullptr;
}

bool TargetOf(CBaseRenderTarget* target, FillTarget& out)
{
    CWGraphicsSurface* surface = target ? target->GetColorSurface() : nullptr;
    D3DSURFACE_DESC desc{};
    if (!surface || !surface->GetDesc(&desc))
        return false;
    out = FillTarget{desc.Width, desc.Height, desc.Format, false};
    return true;
}

FillBlend Blend(DWORD source, DWORD destination)
{
    FillBlend blend;
    blend.enabled = true;
    blend.source = source;
    blend.destination = destination;
    return blend;
}

// The blend and depth the device holds now, as a particle type's pass set them.
void ReadDeviceStates(FillStep& step)
{
    CWGraphicsDevice* device = Device();
    auto state = [device](D3DRENDERSTATETYPE type)
    {
        DWORD value = 0;
        device->GetRenderState(type, &value);
        return value;
    };
    step.blend.enabled = state(D3DRS_ALPHABLENDENABLE) != FALSE;
    step.blend.op = state(D3DRS_BLENDOP);
    step.blend.source = state(D3DRS_SRCBLEND);
    step.blend.destination = state(D3DRS_DESTBLEND);
    step.blend.separateAlpha = state(D3DRS_SEPARATEALPHABLENDENABLE) != FALSE;
    step.blend.alphaOp = state(D3DRS_BLENDOPALPHA);
    step.blend.alphaSource = state(D3DRS_SRCBLENDALPHA);
    step.blend.alphaDestination = state(D3DRS_DESTBLENDALPHA);
    step.depthTest = state(D3DRS_ZENABLE) != FALSE;
    step.depthWrite = step.depthTest && state(D3DRS_ZWRITEENABLE) != FALSE;
}

class CPlanBuilder
{
public:
    CPlanBuilder(CGameScene& scene, FillPlan& plan) : m_Scene(scene), m_Plan(plan)
    {
        m_ViewProjection = scene.m_matView * scene.m_matProj;
    }

    void Clear(int target)
    {
        FillStep step;
        step.kind = FillStep::Kind::Clear;
        step.target = target;
        m_Plan.steps.push_back(step);
    }

    // The whole letterboxed area of the target, sampling another target or the sprite.
    void FullTarget(int target, int source, const FillBlend& blend)
    {
        FillStep step;
        step.target = target;
        step.sourceTarget = source;
        step.blend = blend;
        step.rects.push_back(Letterbox(target));
        m_Plan.steps.push_back(step);
    }

    // A level layer's quad through the camera, reading the part of the layer's picture that shows.
    void Layer(CGraphicsLayer* layer, int target, int second, const FillBlend& blend, bool depthWrite)
    {
        if (!layer)
            return;
        const D3DXVECTOR3& c = layer->GetCenter();
        const D3DXVECTOR3& h = layer->GetHalfSize();
        FillStep step;
        step.target = target;
        step.secondTarget = second;
        step.blend = blend;
        step.depthTest = true;
        step.depthWrite = depthWrite;
        FillRect whole;
        step.rects.push_back(Project(target, c.x - h.x, c.y - h.y, c.x + h.x, c.y + h.y, c.z, &whole));
        step.picture = PictureOf(layer);
        step.uv = ShownPart(step.rects.back(), whole);
        m_Plan.steps.push_back(step);
    }

    // One draw per particle type that takes part in the pass, with the blend the type sets.
    void Particles(int target, int nPass)
    {
        CParticleSystem* system = m_Scene.m_pParticles;
        CParticleSystemRenderer* renderer = system ? system->GetRenderer() : nullptr;
        CBaseEffect* effect = renderer ? renderer->GetEffect() : nullptr;
        if (!effect)
            return;
        for (int t = 0; t < system->GetTypeCount(); ++t)
        {
            CBaseParticleType& type = system->GetSlice(t);
            if (type.m_nDrawCount == 0 || !type.SetupPass(effect, nPass))
                continue;
            FillStep step;
            step.target = target;
            ReadDeviceStates(step);
            for (std::uint32_t i = 0; i < type.m_nDrawCount; ++i)
            {
                const TParticle* p = system->GetRecord(static_cast<int>(type.m_nFirst + i));
                const float reach = p->m_fSize * kParticleReach;
                step.rects.push_back(Project(target, p->m_vPos.x - reach, p->m_vPos.y - reach,
                                             p->m_vPos.x + reach, p->m_vPos.y + reach, p->m_vPos.z));
            }
            m_Plan.steps.push_back(step);
        }
    }

private:
    FillRect Letterbox(int target) const
    {
        const FillTarget& t = m_Plan.targets[static_cast<size_t>(target)];
        D3DVIEWPORT9 view{};
        ComputeLetterboxOfSize(&view, t.width, t.height, kLetterboxAspect);
        return FillRect{static_cast<float>(view.X), static_cast<float>(view.Y),
                        static_cast<float>(view.X + view.Width), static_cast<float>(view.Y + view.Height)};
    }

    // The size, format and levels of the layer's picture (none when it has no texture).
    static FillPicture PictureOf(CGraphicsLayer* layer)
    {
        CTextureHandle* handle = layer->GetTexture();
        CWGraphicsTexture* texture = handle ? handle->GetTexture() : nullptr;
        D3DSURFACE_DESC desc{};
        if (!texture || FAILED(texture->GetLevelDesc(0, &desc)))
            return FillPicture{};
        return FillPicture{desc.Width, desc.Height, desc.Format, std::max<UINT>(1, texture->GetLevelCount())};
    }

    // Where the clipped rectangle lies within the whole one, as texture coordinates of the whole.
    static FillRect ShownPart(const FillRect& shown, const FillRect& whole)
    {
        const float w = whole.right - whole.left;
        const float h = whole.bottom - whole.top;
        if (w <= 0.0f || h <= 0.0f)
            return FillRect{0.0f, 0.0f, 1.0f, 1.0f};
        return FillRect{(shown.left - whole.left) / w, (shown.top - whole.top) / h,
                        (shown.right - whole.left) / w, (shown.bottom - whole.top) / h};
    }

    // A world rectangle on the target's letterboxed viewport, clipped to it; the rectangle before
    // clipping to *pWhole when asked.
    FillRect Project(int target, float left, float bottom, float right, float top, float z,
                     FillRect* pWhole = nullptr) const
    {
        const FillRect view = Letterbox(target);
        FillRect out{view.right, view.bottom, view.left, view.top};
        const float xs[2] = {left, right};
        const float ys[2] = {bottom, top};
        for (float x : xs)
            for (float y : ys)
            {
                D3DXVECTOR4 p;
                const D3DXVECTOR4 world(x, y, z, 1.0f);
                D3DXVec4Transform(&p, &world, &m_ViewProjection);
                const float w = p.w != 0.0f ? p.w : 1.0f;
                const float px = view.left + (p.x / w * 0.5f + 0.5f) * (view.right - view.left);
                const float py = view.top + (0.5f - p.y / w * 0.5f) * (view.bottom - view.top);
                out.left = std::min(out.left, px);
                out.right = std::max(out.right, px);
                out.top = std::min(out.top, py);
                out.bottom = std::max(out.bottom, py);
            }
        if (pWhole)
            *pWhole = out;
        out.left = std::max(out.left, view.left);
        out.top = std::max(out.top, view.top);
        out.right = std::max(std::min(out.right, view.right), out.left);
        out.bottom = std::max(std::min(out.bottom, view.bottom), out.top);
        return out;
    }

    CGameScene& m_Scene;
    FillPlan& m_Plan;
    D3DXMATRIX m_ViewProjection;
};

bool BuildTargets(CGameScene& scene, FillPlan& plan)
{
    CGameManager* manager = gGlobalGameManager;
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (!manager || !graphics)
        return false;
    plan.targets.assign(kTargetCount, FillTarget{});
    const D3DSURFACE_DESC& back = graphics->GetBackBufferDesc();
    plan.targets[kBackBuffer] = FillTarget{back.Width, back.Height, back.Format, true};
    return TargetOf(manager->GetRenderTarget(GAME_RT_SCENE_COPY), plan.targets[kSceneCopy]) &&
           TargetOf(manager->GetRenderTarget(GAME_RT_GLOW_IMAGE), plan.targets[kGlow]) &&
           TargetOf(manager->GetRenderTarget(GAME_RT_GLOW_SMALL), plan.targets[kSmallGlow]) &&
           TargetOf(manager->GetRenderTarget(GAME_RT_GLOW_WORK), plan.targets[kBlurWork]) &&
           TargetOf(manager->GetRenderTarget(GAME_RT_GLOW), plan.targets[kBlurredGlow]) &&
           TargetOf(scene.m_pShadowTarget, plan.targets[kShadow]) &&
           TargetOf(scene.m_pPaintTarget, plan.targets[kPaint]) &&
           TargetOf(scene.m_pHeightTarget, plan.targets[kHeight]);
}
} // namespace

bool BuildFrameFillPlan(CGameScene& scene, FillPlan& plan)
{
    plan = FillPlan{};
    if (!BuildTargets(scene, plan))
        return false;
    CPlanBuilder build(scene, plan);
    const FillBlend none;
    const FillBlend alpha = Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    // The masks.
    build.Clear(kShadow);
    build.Particles(kShadow, PARTICLE_PASS_SHADOW);
    if (scene.m_bClearTargets)
        build.Clear(kPaint);
    build.Particles(kPaint, PARTICLE_PASS_PAINT);
    // The glow with its trail, downsampled, blurred both ways and stretched into the blurred glow.
    build.FullTarget(kGlow, kBlurredGlow, alpha);
    if (scene.m_bClearTargets)
        build.Clear(kGlow);
    if (GlowsMainLayer(scene))
        build.Layer(scene.GetMainLayer(), kGlow, -1, Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE), false);
    build.Particles(kGlow, PARTICLE_PASS_GLOW);
    build.FullTarget(kSmallGlow, kGlow, none);
    build.FullTarget(kBlurWork, kSmallGlow, none);
    build.FullTarget(kSmallGlow, kBlurWork, none);
    build.FullTarget(kBlurredGlow, kSmallGlow, none);
    // The height map.
    build.Clear(kHeight);
    build.Particles(kHeight, PARTICLE_PASS_HEIGHT);
    // The scene: the back layer into both colour targets, the front layers, the bodies.
    build.Clear(kBackBuffer);
    // The main layer pass clears again with the scene copy bound as the second target.
    build.Clear(kBackBuffer);
    build.Clear(kSceneCopy);
    if (!scene.m_Layers.IsEmpty())
        build.Layer(scene.m_Layers[0], kBackBuffer, kSceneCopy, none, false);
    FillBlend front = alpha;
    front.separateAlpha = true;
    front.alphaSource = D3DBLEND_ONE;
    front.alphaDestination = D3DBLEND_ONE;
    if (scene.m_pFrontLayer)
        build.Layer(scene.m_pFrontLayer, kBackBuffer, kSceneCopy, front, true);
    else
        for (int k = 1; k < scene.m_Layers.GetSize(); ++k)
            build.Layer(scene.m_Layers[k], kBackBuffer, kSceneCopy, front, true);
    build.Particles(kBackBuffer, PARTICLE_PASS_STANDARD);
    build.Particles(kBackBuffer, PARTICLE_PASS_POST_SCENE);
    build.Particles(kBackBuffer, PARTICLE_PASS_POST_SCENE_LATE);
    plan.presentTarget = kBackBuffer;
    return true;
}
