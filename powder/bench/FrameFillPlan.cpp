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
#include "powder/Render/CutOutMesh.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/GlowLayer.h"
#include "powder/Scene/MainLayerCutOut.h"

#include <algorithm>
#include <cmath>

namespace
{
using fillbench::FillBlend;
using fillbench::FillPicture;
using fillbench::FillPlan;
using fillbench::FillPoint;
using fillbench::FillQuad;
using fillbench::FillRect;
using fillbench::FillStep;
using fillbench::FillTarget;

enum TargetSlot
{
    // The back buffer, which the final pass writes whole: the picture lives in the window.
    kWindow,
    // The main scene target (with its own depth), which the scene draws into and the final pass reads.
    kScene,
    kSceneCopy,
    kGlow,
    kSmallGlow,
    kBlurWork,
    kShadow,
    kPaint,
    kHeight,
    kJelly,
    kTargetCount
};

constexpr float kLetterboxAspect = 1.6f;
constexpr float kParticleReach = 2.0f;
// A streak is as long as this many seconds of its velocity ("StreakVertex").
constexpr float kStreakStretch = 0.05f;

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

// The corners of a record's quad in the world, in order round it, where the effect's vertex stage
// puts them for a type whose quad is not the square of kParticleReach sizes about the record: a
// confetti piece square to its spin axis, a streak stretched along its velocity, a glyph from its
// lower left corner. False for the square.
bool ShapedQuad(int nType, int nPass, const TParticle& p, D3DXVECTOR3 (&corners)[4])
{
    constexpr float kRound[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    const D3DXVECTOR3& o = p.m_vPos;
    if (nType == PARTICLE_CONFETTI && nPass == PARTICLE_PASS_STANDARD)
    {
        const float length = std::sqrt(D3DXVec3Dot(&p.m_vAxis, &p.m_vAxis));
        const D3DXVECTOR3 n = length > 0.0f ? p.m_vAxis * (1.0f / length) : D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        const D3DXVECTOR3 across = std::fabs(n.z) < 0.9f ? D3DXVECTOR3(0, 0, 1) : D3DXVECTOR3(1, 0, 0);
        D3DXVECTOR3 t;
        D3DXVec3Cross(&t, &n, &across);
        D3DXVec3Normalize(&t, &t);
        D3DXVECTOR3 b;
        D3DXVec3Cross(&b, &n, &t);
        for (int k = 0; k < 4; ++k)
            corners[k] = o + t * (kRound[k][0] * p.m_fSize) + b * (kRound[k][1] * p.m_fSize);
        return true;
    }
    if (nType == PARTICLE_GLOW)
    {
        const float speed = std::sqrt(p.m_vVel.x * p.m_vVel.x + p.m_vVel.y * p.m_vVel.y);
        const float ax = speed > 0.0f ? p.m_vVel.x / speed : 1.0f;
        const float ay = speed > 0.0f ? p.m_vVel.y / speed : 0.0f;
        const float stretch = std::max(p.m_fSize, speed * kStreakStretch);
        const float half = p.m_fSize * 0.5f;
        for (int k = 0; k < 4; ++k)
            corners[k] = D3DXVECTOR3(o.x + ax * kRound[k][0] * stretch - ay * kRound[k][1] * half,
                                     o.y + ay * kRound[k][0] * stretch + ax * kRound[k][1] * half, o.z);
        return true;
    }
    if (nType == PARTICLE_TEXT)
    {
        const float width = p.m_vVel.z * p.m_fSize;
        for (int k = 0; k < 4; ++k)
            corners[k] = D3DXVECTOR3(o.x + (kRound[k][0] > 0.0f ? width : 0.0f),
                                     o.y + (kRound[k][1] > 0.0f ? p.m_fSize : 0.0f), o.z);
        return true;
    }
    return false;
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
        Push(step);
    }

    // The rectangles of the target the scene's frame cleared (the whole target without a scissor, as
    // the device clears it; nothing when it cleared none).
    void ClearRects(int target, const std::vector<D3DRECT>& rects)
    {
        const FillTarget& t = m_Plan.targets[static_cast<size_t>(target)];
        const bool bWhole = rects.size() == 1 && rects[0].x1 == 0 && rects[0].y1 == 0 &&
                            rects[0].x2 == static_cast<LONG>(t.width) &&
                            rects[0].y2 == static_cast<LONG>(t.height);
        if (rects.empty())
            return;
        FillStep step;
        step.kind = FillStep::Kind::Clear;
        step.target = target;
        for (const D3DRECT& rect : bWhole ? std::vector<D3DRECT>{} : rects)
            step.rects.push_back(FillRect{static_cast<float>(rect.x1), static_cast<float>(rect.y1),
                                          static_cast<float>(rect.x2), static_cast<float>(rect.y2)});
        Push(step);
    }

    // The whole letterboxed area of the target, sampling another target or the sprite.
    void FullTarget(int target, int source, const FillBlend& blend)
    {
        FillStep step;
        step.target = target;
        step.sourceTarget = source;
        step.blend = blend;
        step.rects.push_back(Letterbox(target));
        Push(step);
    }

    // A layer's draw on the target (and the second one), depth-tested, without its rectangles yet.
    static FillStep LayerStep(int target, int second, const FillBlend& blend, bool depthWrite)
    {
        FillStep step;
        step.target = target;
        step.secondTarget = second;
        step.blend = blend;
        step.depthTest = true;
        step.depthWrite = depthWrite;
        return step;
    }

    // A level layer's quad through the camera, reading the part of the layer's picture that shows.
    void Layer(CGraphicsLayer* layer, int target, int second, const FillBlend& blend, bool depthWrite)
    {
        if (!layer)
            return;
        const D3DXVECTOR3& c = layer->GetCenter();
        const D3DXVECTOR3& h = layer->GetHalfSize();
        FillStep step = LayerStep(target, second, blend, depthWrite);
        FillRect whole;
        step.rects.push_back(Project(target, c.x - h.x, c.y - h.y, c.x + h.x, c.y + h.y, c.z, &whole));
        step.picture = PictureOf(layer);
        step.uv = ShownPart(step.rects.back(), whole);
        Push(step);
    }

    // The scene's cut-out mesh when the scene draws it in the main layer's place on the target.
    const CCutOutMesh* CutOutFor(int target) const
    {
        CGraphicsLayer* main = m_Scene.GetMainLayer();
        if (!main)
            return nullptr;
        const FillRect box = Letterbox(target);
        D3DVIEWPORT9 view{};
        view.X = static_cast<DWORD>(box.left);
        view.Y = static_cast<DWORD>(box.top);
        view.Width = static_cast<DWORD>(box.right - box.left);
        view.Height = static_cast<DWORD>(box.bottom - box.top);
        return CutOutForViewport(m_Scene, *main, view);
    }

    // The main layer drawn as the scene's cut-out mesh: each triangle as a square as large on screen,
    // reading the layer's picture.
    void CutOut(const CCutOutMesh& mesh, CGraphicsLayer* layer, int target, int second,
                const FillBlend& blend, bool depthWrite)
    {
        const TRenderVertex* vertices = mesh.GetVertices();
        const std::uint16_t* indices = mesh.GetIndices();
        if (!layer || !vertices || !indices)
            return;
        FillStep step = LayerStep(target, second, blend, depthWrite);
        step.picture = PictureOf(layer);
        for (unsigned t = 0; t < mesh.GetTriangleCount(); ++t)
        {
            D3DXVECTOR3 corners[3];
            for (int k = 0; k < 3; ++k)
            {
                const TRenderVertex& v = vertices[indices[t * 3 + k]];
                corners[k] = D3DXVECTOR3(v.x, v.y, v.z);
            }
            step.rects.push_back(AsLarge(target, corners));
        }
        Push(step);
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
                D3DXVECTOR3 corners[4];
                if (ShapedQuad(t, nPass, *p, corners))
                {
                    step.quads.push_back(AsQuad(target, corners));
                    continue;
                }
                const float reach = p->m_fSize * kParticleReach;
                step.rects.push_back(Project(target, p->m_vPos.x - reach, p->m_vPos.y - reach,
                                             p->m_vPos.x + reach, p->m_vPos.y + reach, p->m_vPos.z));
            }
            Push(step);
        }
    }

    // The jelly image the final blend reads, worked out from the height map once a pixel over the
    // rectangles the scene's frame worked it out over (nothing when it drew no jelly). Every pixel of
    // the rectangles is written, so plain OpenGL needs no clear before it.
    void JellyImage()
    {
        CParticleSystem* system = m_Scene.m_pParticles;
        CParticleSystemRenderer* renderer = system ? system->GetRenderer() : nullptr;
        if (!renderer || !renderer->GetJellyImage())
            return;
        const D3DRECT& box = renderer->GetJellyRect();
        if (box.x2 <= box.x1 || box.y2 <= box.y1)
            return;
        FillStep step;
        step.target = kJelly;
        step.sourceTarget = kHeight;
        for (const D3DRECT& rect : renderer->GetJellyRects())
            step.rects.push_back(FillRect{static_cast<float>(rect.x1), static_cast<float>(rect.y1),
                                          static_cast<float>(rect.x2), static_cast<float>(rect.y2)});
        Push(step);
    }

    // The pass the steps from here on belong to.
    void Pass(const char* pszPass) { m_pszPass = pszPass; }

private:
    void Push(FillStep& step)
    {
        step.pass = m_pszPass;
        m_Plan.steps.push_back(step);
    }

    FillRect Letterbox(int target) const
    {
        const FillTarget& t = m_Plan.targets[static_cast<size_t>(target)];
        D3DVIEWPORT9 view{};
        ComputeLetterboxOfSize(&view, t.width, t.height, kLetterboxAspect);
        return FillRect{static_cast<float>(view.X), static_cast<float>(view.Y),
                        static_cast<float>(view.X + view.Width), static_cast<float>(view.Y + view.Height)};
    }

    // A world point in pixels of the target's letterboxed viewport.
    D3DXVECTOR2 ToPixel(const FillRect& view, const D3DXVECTOR3& at) const
    {
        D3DXVECTOR4 p;
        const D3DXVECTOR4 world(at.x, at.y, at.z, 1.0f);
        D3DXVec4Transform(&p, &world, &m_ViewProjection);
        const float w = p.w != 0.0f ? p.w : 1.0f;
        return D3DXVECTOR2(view.left + (p.x / w * 0.5f + 0.5f) * (view.right - view.left),
                           view.top + (0.5f - p.y / w * 0.5f) * (view.bottom - view.top));
    }

    static FillRect ClipTo(const FillRect& view, FillRect out)
    {
        out.left = std::max(out.left, view.left);
        out.top = std::max(out.top, view.top);
        out.right = std::max(std::min(out.right, view.right), out.left);
        out.bottom = std::max(std::min(out.bottom, view.bottom), out.top);
        return out;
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
                const D3DXVECTOR2 px = ToPixel(view, D3DXVECTOR3(x, y, z));
                out.left = std::min(out.left, px.x);
                out.right = std::max(out.right, px.x);
                out.top = std::min(out.top, px.y);
                out.bottom = std::max(out.bottom, px.y);
            }
        if (pWhole)
            *pWhole = out;
        return ClipTo(view, out);
    }

    // The quad on screen, corners around it as ShapedQuad gives them, in the order a strip takes them.
    // Plain OpenGL draws the same turned shape: a thin diagonal streak touches many more partly covered
    // blocks of pixels than a square as large, and costs the rasteriser accordingly.
    FillQuad AsQuad(int target, const D3DXVECTOR3 (&corners)[4]) const
    {
        const FillRect view = Letterbox(target);
        constexpr int kStripOrder[4] = {0, 1, 3, 2};
        FillQuad quad;
        for (int k = 0; k < 4; ++k)
        {
            const D3DXVECTOR2 px = ToPixel(view, corners[kStripOrder[k]]);
            quad.corners[k] = FillPoint{px.x, px.y};
        }
        return quad;
    }

    // A square as large on screen as the triangle (or quad), about its middle, clipped to the viewport:
    // the yardstick fills as many pixels as the shape covers (its box would count far more for a thin
    // diagonal one).
    template <int N> FillRect AsLarge(int target, const D3DXVECTOR3 (&corners)[N]) const
    {
        const FillRect view = Letterbox(target);
        D3DXVECTOR2 px[N];
        D3DXVECTOR2 middle(0.0f, 0.0f);
        for (int k = 0; k < N; ++k)
        {
            px[k] = ToPixel(view, corners[k]);
            middle += px[k] * (1.0f / N);
        }
        float twiceArea = 0.0f;
        for (int k = 0; k < N; ++k)
            twiceArea += px[k].x * px[(k + 1) % N].y - px[(k + 1) % N].x * px[k].y;
        const float half = std::sqrt(std::fabs(twiceArea) * 0.5f) * 0.5f;
        return ClipTo(view, FillRect{middle.x - half, middle.y - half, middle.x + half, middle.y + half});
    }

    CGameScene& m_Scene;
    FillPlan& m_Plan;
    D3DXMATRIX m_ViewProjection;
    const char* m_pszPass = "";
};

bool BuildTargets(CGameScene& scene, FillPlan& plan)
{
    CGameManager* manager = gGlobalGameManager;
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (!manager || !graphics)
        return false;
    plan.targets.assign(kTargetCount, FillTarget{});
    const D3DSURFACE_DESC& back = graphics->GetBackBufferDesc();
    plan.targets[kWindow] = FillTarget{back.Width, back.Height, back.Format, false, true};
    CBaseRenderTarget* main = manager->GetRenderTarget(GAME_RT_MAIN_SCENE);
    if (!TargetOf(main, plan.targets[kScene]))
        return false;
    plan.targets[kScene].depthStencil = main->HasOwnDepth() != 0;
    // Made at the first final blend that draws jelly; until then a stand-in nothing draws into.
    CParticleSystemRenderer* renderer = scene.m_pParticles ? scene.m_pParticles->GetRenderer() : nullptr;
    CBaseRenderTarget* jelly = renderer ? renderer->GetJellyImage() : nullptr;
    if (!jelly || !TargetOf(jelly, plan.targets[kJelly]))
        plan.targets[kJelly] = FillTarget{1, 1, D3DFMT_A8R8G8B8, false};
    return TargetOf(manager->GetRenderTarget(GAME_RT_SCENE_COPY), plan.targets[kSceneCopy]) &&
           TargetOf(manager->GetRenderTarget(GAME_RT_GLOW_IMAGE), plan.targets[kGlow]) &&
           TargetOf(manager->GetRenderTarget(GAME_RT_GLOW_SMALL), plan.targets[kSmallGlow]) &&
           TargetOf(manager->GetRenderTarget(GAME_RT_GLOW_WORK), plan.targets[kBlurWork]) &&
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
    build.Pass("shadow");
    build.Clear(kShadow);
    build.Particles(kShadow, PARTICLE_PASS_SHADOW);
    build.Pass("paint");
    if (scene.m_bClearTargets)
        build.Clear(kPaint);
    build.Particles(kPaint, PARTICLE_PASS_PAINT);
    // The glow with its trail (last frame's small glow), downsampled and blurred both ways into the
    // small glow the final image reads.
    build.Pass("glow");
    if (scene.m_bClearTargets)
        build.Clear(kGlow);
    else
        build.FullTarget(kGlow, kSmallGlow, alpha);
    if (const CCutOutMesh* mesh = GlowsMainLayer(scene) ? build.CutOutFor(kGlow) : nullptr)
        build.CutOut(*mesh, scene.GetMainLayer(), kGlow, -1, Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE), false);
    else if (GlowsMainLayer(scene))
        build.Layer(scene.GetMainLayer(), kGlow, -1, Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE), false);
    build.Particles(kGlow, PARTICLE_PASS_GLOW);
    // A glow image exactly twice the small glow's size may be read straight into the blur's first pass.
    const FillTarget& image = plan.targets[kGlow];
    const FillTarget& small = plan.targets[kSmallGlow];
    if (image.width == 2 * small.width && image.height == 2 * small.height && GlowBlurFoldsDownsample())
        build.FullTarget(kBlurWork, kGlow, none);
    else
    {
        build.FullTarget(kSmallGlow, kGlow, none);
        build.FullTarget(kBlurWork, kSmallGlow, none);
    }
    build.FullTarget(kSmallGlow, kBlurWork, none);
    // The height map.
    build.Pass("height");
    build.ClearRects(kHeight, scene.m_HeightDrawn.LastClear());
    build.Particles(kHeight, PARTICLE_PASS_HEIGHT);
    // The scene: the back layer into both colour targets, the front layers, the bodies.
    // Cleared once, with the scene copy bound as the second target.
    build.Pass("main");
    build.Clear(kScene);
    build.Clear(kSceneCopy);
    if (!scene.m_Layers.IsEmpty())
        build.Layer(scene.m_Layers[0], kScene, kSceneCopy, none, false);
    FillBlend front = alpha;
    front.separateAlpha = true;
    front.alphaSource = D3DBLEND_ONE;
    front.alphaDestination = D3DBLEND_ONE;
    if (scene.m_pFrontLayer)
        build.Layer(scene.m_pFrontLayer, kScene, kSceneCopy, front, true);
    else
        for (int k = 1; k < scene.m_Layers.GetSize(); ++k)
        {
            if (const CCutOutMesh* mesh = k == 1 ? build.CutOutFor(kScene) : nullptr)
                build.CutOut(*mesh, scene.GetMainLayer(), kScene, kSceneCopy, front, true);
            else
                build.Layer(scene.m_Layers[k], kScene, kSceneCopy, front, true);
        }
    build.Particles(kScene, PARTICLE_PASS_STANDARD);
    // The drops' and bodies' jelly, then their quads blending it.
    build.Pass("liquid");
    build.JellyImage();
    build.Particles(kScene, PARTICLE_PASS_POST_SCENE, kJelly);
    build.Pass("late");
    build.Particles(kScene, PARTICLE_PASS_POST_SCENE_LATE);
    // The final image pass: the scene target over the whole back buffer, which then lives in the window
    // (the present is the swap alone).
    build.Pass("final");
    build.FullTarget(kWindow, kScene, none);
    plan.presentTarget = kWindow;
    return true;
}
