#include "powder/bench/FrameFillPlan.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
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
    kJelly,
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

    // A level layer's quad through the camera.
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
        step.rects.push_back(Project(target, c.x - h.x, c.y - h.y, c.x + h.x, c.y + h.y, c.z));
        m_Plan.steps.push_back(step);
    }

    // One draw per particle type that takes part in the pass, with the blend the type sets, each quad
    // sampling the source (-1: the sprite).
    void Particles(int target, int nPass, int source = -1)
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
            step.sourceTarget = source;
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

    // The jelly image the final blend reads, worked out from the height map once a pixel over the
    // rectangle the scene's frame worked it out over (nothing when it drew no jelly). Every pixel of
    // the rectangle is written, so plain OpenGL needs no clear before it.
    void JellyImage()
    {
        CParticleSystem* system = m_Scene.m_pParticles;
        CParticleSystemRenderer* renderer = system ? system->GetRenderer() : nullptr;
        if (!renderer || !renderer->GetJellyImage())
            return;
        const D3DRECT& rect = renderer->GetJellyRect();
        if (rect.x2 <= rect.x1 || rect.y2 <= rect.y1)
            return;
        FillStep step;
        step.target = kJelly;
        step.sourceTarget = kHeight;
        step.rects.push_back(FillRect{static_cast<float>(rect.x1), static_cast<float>(rect.y1),
                                      static_cast<float>(rect.x2), static_cast<float>(rect.y2)});
        m_Plan.steps.push_back(step);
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

    // A world rectangle on the target's letterboxed viewport, clipped to it.
    FillRect Project(int target, float left, float bottom, float right, float top, float z) const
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
    // Made at the first final blend that draws jelly; until then a stand-in nothing draws into.
    CParticleSystemRenderer* renderer = scene.m_pParticles ? scene.m_pParticles->GetRenderer() : nullptr;
    CBaseRenderTarget* jelly = renderer ? renderer->GetJellyImage() : nullptr;
    if (!jelly || !TargetOf(jelly, plan.targets[kJelly]))
        plan.targets[kJelly] = FillTarget{1, 1, D3DFMT_A8R8G8B8, false};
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
    // The drops' and bodies' jelly, then their quads blending it.
    build.JellyImage();
    build.Particles(kBackBuffer, PARTICLE_PASS_POST_SCENE, kJelly);
    build.Particles(kBackBuffer, PARTICLE_PASS_POST_SCENE_LATE);
    plan.presentTarget = kBackBuffer;
    return true;
}
