// When a slice's square quads may go as point sprites: the side of the largest sprite in pixels, and
// how far a square sprite strays from the quad it stands for in views that keep squares square and
// in views that do not.
#include "powder/Effects/ParticlePointSprites.h"

#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "testkit/graphics/RecordingEffect.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

const D3DVIEWPORT9 kView{0, 0, 1280, 720, 0.0f, 1.0f};
constexpr float kPi = 3.14159265f;

TQuadBounds BoxAround(float x, float y, float z, float reach)
{
    TQuadBounds box;
    box.Add(x - reach, y - reach, z);
    box.Add(x + reach, y + reach, z);
    return box;
}

D3DXMATRIX Looking(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up, float fAspect)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&projection, 45.0f * kPi / 180.0f, fAspect, 10.0f, 10000.0f);
    return view * projection;
}

TEST(ParticlePointSprites, OrthographicViewGivesTheQuadsSideExactly)
{
    D3DXMATRIX projection;
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, 1280.0f, 0.0f, 720.0f, -10.0f, 10.0f);
    // A record of size 5 reaches 10 either way: 20 pixels across, one world unit a pixel.
    const TPointSpriteFit fit =
        PointSpriteFitOf(projection, kView, BoxAround(300.0f, 200.0f, 0.0f, 10.0f), 5.0f);
    EXPECT_FLOAT_EQ(20.0f, fit.fLargestSide);
    EXPECT_FLOAT_EQ(0.0f, fit.fStray);
    EXPECT_FLOAT_EQ(4.0f, PointScaleOf(projection, kView));
}

struct TFitCase
{
    const char* pszName;
    D3DXVECTOR3 vEye;
    D3DXVECTOR3 vUp;
    float fAspect;
    bool bStaysWithinHalfAPixel;
};

TEST(ParticlePointSprites, StrayFromTheQuadOnlyWhereTheViewDoesNotKeepSquaresSquare)
{
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    const float fAspect = 1280.0f / 720.0f;
    const TFitCase cases[] = {
        {"straight down on the level", {400.0f, 300.0f, 1000.0f}, up, fAspect, true},
        {"from one side", {700.0f, 300.0f, 1000.0f}, up, fAspect, false},
        {"from below", {400.0f, -100.0f, 1000.0f}, up, fAspect, false},
        {"turned about the view", {400.0f, 300.0f, 1000.0f}, {0.2f, 1.0f, 0.0f}, fAspect, false},
        {"stretched by another aspect", {400.0f, 300.0f, 1000.0f}, up, 4.0f / 3.0f, false},
    };
    for (const TFitCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const D3DXMATRIX viewProjection = Looking(c.vEye, {400.0f, 300.0f, 0.0f}, c.vUp, c.fAspect);
        // Squares of up to 12 units about the middle of the level, about 45 pixels across.
        const TPointSpriteFit fit =
            PointSpriteFitOf(viewProjection, kView, BoxAround(400.0f, 300.0f, 0.0f, 300.0f), 12.0f);
        EXPECT_GT(fit.fLargestSide, 30.0f);
        EXPECT_LT(fit.fLargestSide, 60.0f);
        EXPECT_EQ(c.bStaysWithinHalfAPixel, fit.fStray <= 0.5f) << fit.fStray;
    }
}

TEST(ParticlePointSprites, BoxReachingBehindTheEyeHasNoSide)
{
    const D3DXMATRIX viewProjection =
        Looking({400.0f, 300.0f, 1000.0f}, {400.0f, 300.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1280.0f / 720.0f);
    TQuadBounds box = BoxAround(400.0f, 300.0f, 0.0f, 10.0f);
    box.Add(400.0f, 300.0f, 1200.0f);
    EXPECT_LT(PointSpriteFitOf(viewProjection, kView, box, 2.0f).fLargestSide, 0.0f);
    EXPECT_LT(PointSpriteFitOf(viewProjection, kView, TQuadBounds{}, 2.0f).fLargestSide, 0.0f);
}

// An effect with techniques, whose handles are their names.
class TechniquesEffect : public testkit::RecordingEffect
{
public:
    explicit TechniquesEffect(std::set<std::string> names)
        : RecordingEffect({"PointScale"}), m_Techniques(std::move(names))
    {
    }
    D3DXHANDLE GetTechniqueByName(const char* name) override
    {
        const auto found = m_Techniques.find(name);
        return found == m_Techniques.end() ? nullptr : found->c_str();
    }

private:
    std::set<std::string> m_Techniques;
};

struct TTwinCase
{
    const char* pszName;
    const char* pszTechnique;
    float fLargestSize;
    bool bTilted;
    bool bEnabled;
    const char* pszExpected; // null: quads
};

TEST(ParticlePointSprites, ChoosesThePointTwinOnlyForSquaresThatFit)
{
    TechniquesEffect effect({"Standard", "Standard_Points", "GlowMap", "Streaks_Glow", "Streaks_Glow_Points",
                             "HeightMap", "HeightMap_Points"});
    CParticlePointSprites sprites;
    sprites.Init(&effect);
    D3DXMATRIX straight;
    D3DXMatrixOrthoOffCenterLH(&straight, 0.0f, 1280.0f, 0.0f, 720.0f, -10.0f, 10.0f);
    // The same view with w growing along x: squares on its right come out smaller than on its left.
    D3DXMATRIX tilted = straight;
    tilted._14 = 0.001f;
    // A record of size 16 is a square of 64 pixels, the largest the device here draws whole.
    const TTwinCase cases[] = {
        {"a square technique", "Standard", 16.0f, false, true, "Standard_Points"},
        {"another", "HeightMap", 2.0f, false, true, "HeightMap_Points"},
        {"squares beyond the largest point", "Standard", 16.5f, false, true, nullptr},
        {"a technique without a twin", "GlowMap", 2.0f, false, true, nullptr},
        {"a technique of other shapes", "Streaks_Glow", 2.0f, false, true, nullptr},
        {"a tilted view", "Standard", 16.0f, true, true, nullptr},
        {"points turned off", "Standard", 2.0f, false, false, nullptr},
    };
    for (const TTwinCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        sprites.SetEnabled(c.bEnabled);
        sprites.BeginPass(effect, c.bTilted ? tilted : straight, kView, 64.0f);
        const D3DXHANDLE points =
            sprites.PointTechniqueFor(effect.GetTechniqueByName(c.pszTechnique),
                                      BoxAround(300.0f, 200.0f, 0.0f, 64.0f), c.fLargestSize);
        if (!c.pszExpected)
            EXPECT_EQ(nullptr, points);
        else
            EXPECT_STREQ(c.pszExpected, points);
    }
    ASSERT_EQ(1u, effect.floats.count("PointScale"));
    EXPECT_FLOAT_EQ(4.0f, effect.floats["PointScale"][0]);
}

} // namespace
