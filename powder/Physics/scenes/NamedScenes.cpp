/*
 * Builds small repeatable physics worlds in code and hands each to the caller as an owned scene.
 * Build matches the name and runs one builder, which fills a new scene with lines, bodies and
 * starting velocities and returns it before any step has run. A group must exist before its balls,
 * and balls before their springs and elements, because those take their rest length or area from
 * the current positions. The point order of a line decides its front: it lies to the right of the
 * walking direction.
 */
#include "powder/Physics/scenes/NamedScenes.h"

#include "coreengine/math/FastTrig.h"
#include "powder/Physics/scenes/KeyframeSequence.h"

#include <array>

namespace NamedScenes
{

namespace
{

constexpr float kTwoPi = 6.2831853f;
constexpr float kLineRadius = 2.0f;

// Rocks a line about its pivot: +amplitude, -amplitude and back over 8 seconds, looping.
void RockLine(CNamedScene& scene, CLineObject& line, const D3DXVECTOR2& vPivot, float fAmplitude)
{
    const D3DXVECTOR2 p = LayerPointOf(scene, vPivot);
    // The pivot is the same in all the keys, so the line turns without travelling. The last key
    // repeats the first pose, which lets the loop restart without a jump.
    std::vector<TPivotKey> keys = {{0.0f, p, 0.0f, 1.0f},
                                   {2.0f, p, fAmplitude, 1.0f},
                                   {6.0f, p, -fAmplitude, 1.0f},
                                   {8.0f, p, 0.0f, 1.0f}};
    scene.Animate(line, new CKeyframeSequence(std::move(keys), IAnimationSequence::kPlayLoop), true);
}

std::unique_ptr<CNamedScene> BuildFreeBall()
{
    auto pScene = std::make_unique<CNamedScene>();
    pScene->AddBall(*pScene->AddGroup(), D3DXVECTOR2(960.0f, 500.0f), kBallRadius,
                    D3DXVECTOR2(120.0f, 300.0f));
    return pScene;
}

std::unique_ptr<CNamedScene> BuildSpringPair()
{
    auto pScene = std::make_unique<CNamedScene>();
    pScene->m_fGravity = 0.0f;
    pScene->m_bContacts = false;
    CSceneGroup& group = *pScene->AddGroup();
    CBasicBall* pLeft = pScene->AddBall(group, D3DXVECTOR2(900.0f, 540.0f), kBallRadius);
    CBasicBall* pRight = pScene->AddBall(group, D3DXVECTOR2(900.0f + kSpringPairStart, 540.0f), kBallRadius);
    CBallSpring* pSpring = pScene->Connect(pRight, pLeft, kSpringPairK, 0.0f);
    // Connect has just taken the current distance of 50 as the rest length, so these calls must
    // follow it. Setting 40 leaves the spring stretched by 10, which starts the motion.
    pScene->Physics().SetSpringRestLength(*pSpring, kSpringPairRest);
    pScene->Physics().SetInitRestLength(*pSpring, kSpringPairRest);
    return pScene;
}

void AddFloor(CNamedScene& scene, float fLeft, float fRight, float fY)
{
    // Walked right to left, so its front faces up.
    scene.AddLine({D3DXVECTOR2(fRight, fY), D3DXVECTOR2(fLeft, fY)}, kLineRadius);
}

std::unique_ptr<CNamedScene> BuildAreaRing()
{
    auto pScene = std::make_unique<CNamedScene>();
    AddFloor(*pScene, 400.0f, 1500.0f, 200.0f);
    AddRingBody(*pScene, D3DXVECTOR2(960.0f, 400.0f), D3DXVECTOR2(40.0f, 0.0f));
    return pScene;
}

std::unique_ptr<CNamedScene> BuildBallOnRotatingLine()
{
    auto pScene = std::make_unique<CNamedScene>();
    CLineObject* pLine =
        pScene->AddLine({D3DXVECTOR2(1160.0f, 500.0f), D3DXVECTOR2(760.0f, 500.0f)}, kLineRadius);
    // The pivot is the midpoint of the line, (1160 + 760) / 2 = 960; the ball below starts 40
    // units to its right, so the rocking lifts and lowers it.
    RockLine(*pScene, *pLine, D3DXVECTOR2(960.0f, 500.0f), 0.3f);
    // Laid on the line at the contact distance: a lone ball has no damping, so one dropped from
    // above would keep bouncing instead of riding the line.
    pScene->AddBall(*pScene->AddGroup(), D3DXVECTOR2(1000.0f, 500.0f + kLineRadius + kBallRadius),
                    kBallRadius);
    return pScene;
}

// Lays the balls out 8 units apart in one group and ties each to the one before, so every spring
// starts at rest. If the pool runs out, the shorter chain built so far stays in the scene, already
// connected.
void AddSpringChain(CNamedScene& scene, const D3DXVECTOR2& vStart, int nBalls)
{
    CSceneGroup& group = *scene.AddGroup();
    CBasicBall* pPrev = nullptr;
    for (int i = 0; i < nBalls; ++i)
    {
        CBasicBall* pBall =
            scene.AddBall(group, vStart + D3DXVECTOR2(8.0f * static_cast<float>(i), 0.0f), kBallRadius);
        if (!pBall)
            return;
        if (pPrev)
            scene.Connect(pPrev, pBall, 20000.0f, 100.0f);
        pPrev = pBall;
    }
}

std::unique_ptr<CNamedScene> BuildPlayground()
{
    auto pScene = std::make_unique<CNamedScene>();
    CNamedScene& scene = *pScene;
    // The walls are walked clockwise (y up), so they face inward.
    scene.AddLine({D3DXVECTOR2(100.0f, 100.0f), D3DXVECTOR2(100.0f, 1000.0f), D3DXVECTOR2(1820.0f, 1000.0f),
                   D3DXVECTOR2(1820.0f, 100.0f), D3DXVECTOR2(100.0f, 100.0f)},
                  kLineRadius);
    CLineObject* pPaddle =
        scene.AddLine({D3DXVECTOR2(1210.0f, 450.0f), D3DXVECTOR2(710.0f, 450.0f)}, kLineRadius);
    RockLine(scene, *pPaddle, D3DXVECTOR2(960.0f, 450.0f), 0.35f);
    // Walked down to the left, so the front of the ramp faces up and to the left.
    scene.AddLine({D3DXVECTOR2(1700.0f, 600.0f), D3DXVECTOR2(1300.0f, 400.0f)}, kLineRadius);
    AddRingBody(scene, D3DXVECTOR2(800.0f, 800.0f), D3DXVECTOR2(150.0f, 0.0f));
    AddRingBody(scene, D3DXVECTOR2(1500.0f, 850.0f), D3DXVECTOR2(-80.0f, 50.0f));
    AddSpringChain(scene, D3DXVECTOR2(500.0f, 900.0f), 6);
    // Each ball gets its own group, so these balls push one another as well as the other bodies.
    // Position and velocity vary with i: ball 0 starts at (300, 700) moving at (-300, 0), ball 19
    // at (1440, 833) moving at (403, 209).
    for (int i = 0; i < 20; ++i)
    {
        const float f = static_cast<float>(i);
        scene.AddBall(*scene.AddGroup(), D3DXVECTOR2(300.0f + 60.0f * f, 700.0f + 7.0f * f), kBallRadius,
                      D3DXVECTOR2(37.0f * f - 300.0f, 11.0f * f));
    }
    return pScene;
}

} // namespace

// Measures from the layer's lower left corner and flips y. On a layer spanning 0..1920 by 0..1080,
// level point (960, 270) becomes (0.5, 0.75). Points outside the layer are not clamped.
D3DXVECTOR2 LayerPointOf(const CNamedScene& scene, const D3DXVECTOR2& vLevel)
{
    const TLayerFrame& layer = scene.Layer();
    const D3DXVECTOR2 lo = layer.vCentre - layer.vHalfSize;
    return D3DXVECTOR2((vLevel.x - lo.x) / (2.0f * layer.vHalfSize.x),
                       1.0f - (vLevel.y - lo.y) / (2.0f * layer.vHalfSize.y));
}

CSceneGroup* AddRingBody(CNamedScene& scene, const D3DXVECTOR2& vCentre, const D3DXVECTOR2& vVelocity)
{
    CSceneGroup* pGroup = scene.AddGroup();
    CBasicBall* pCentre = scene.AddBall(*pGroup, vCentre, kBallRadius, vVelocity);
    std::array<CBasicBall*, kRingBalls> ring{};
    for (int k = 0; k < kRingBalls; ++k)
    {
        const float a = kTwoPi * static_cast<float>(k) / static_cast<float>(kRingBalls);
        const D3DXVECTOR2 offset(kRingRadius * FastCos(a), kRingRadius * FastSin(a));
        ring[k] = scene.AddBall(*pGroup, vCentre + offset, kBallRadius, vVelocity);
        // Springs and elements come only after the whole ring exists, so running out here leaves
        // loose balls with nothing joining them.
        if (!pCentre || !ring[k])
            return pGroup;
    }
    for (int k = 0; k < kRingBalls; ++k)
    {
        CBasicBall* pBall = ring[k];
        scene.Connect(pCentre, pBall, kBodySpringK, kBodySpringD);
        // Links to the next ball and the one after it, wrapping at the end: ball 7 connects to 0
        // and 1. With the spokes from the centre, that makes 24 springs.
        scene.Connect(pBall, ring[(k + 1) % kRingBalls], kBodySpringK, kBodySpringD);
        scene.Connect(pBall, ring[(k + 2) % kRingBalls], kBodySpringK, kBodySpringD);
        // Adding kRingBalls before the modulo keeps the index from going negative: for k = 0 it
        // gives 7. Each triangle runs counter-clockwise, so all the elements have the same
        // winding.
        scene.AddElement(pCentre, ring[(k + kRingBalls - 1) % kRingBalls], pBall, kBodyAreaK);
    }
    return pGroup;
}

// The comparison is exact and case-sensitive. A new scene needs a branch here and an entry in
// Names, since neither is derived from the other.
std::unique_ptr<CNamedScene> Build(std::string_view name)
{
    if (name == "FreeBall")
        return BuildFreeBall();
    if (name == "SpringPair")
        return BuildSpringPair();
    if (name == "AreaRing")
        return BuildAreaRing();
    if (name == "BallOnRotatingLine")
        return BuildBallOnRotatingLine();
    if (name == "Playground")
        return BuildPlayground();
    return nullptr;
}

const std::vector<std::string_view>& Names()
{
    static const std::vector<std::string_view> names = {"FreeBall", "SpringPair", "AreaRing",
                                                        "BallOnRotatingLine", "Playground"};
    return names;
}

} // namespace NamedScenes
