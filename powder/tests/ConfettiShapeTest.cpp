// The confetti shapes of the built sample content: the table loads, a burst lands on the outline half
// a second later (without drag), never on the step from one outline to the next, and colours the
// pieces as the shape asks; a shape without an outline throws nothing.

#include "powder/Effects/ConfettiShape.h"
#include "SceneFixture.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Lines/LineLoader.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr float kScale = 100.0f;
const D3DXVECTOR3 kCentre(900.0f, 500.0f, 0.0f);

class ConfettiShapeTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        LoadConfettiShapeTable("Data/", shapes);
    }
    void TearDown() override
    {
        DeleteConfettiShapeTable(shapes);
        SceneTest::TearDown();
    }

    CConfettiShape& Shape(const char* pszName)
    {
        for (int i = 0; i < kConfettiShapeCount; ++i)
        {
            if (std::string(kConfettiShapeNames[i]) == pszName)
                return *shapes[i];
        }
        ADD_FAILURE() << "no shape " << pszName;
        return *shapes[0];
    }

    // Throws n pieces of the shape placed at kCentre with kScale, without spreads; their records.
    std::vector<TParticle> Throw(CConfettiShape& shape, int n, float fOffset = 0.0f)
    {
        shape.PlaceAt(kCentre, kScale);
        shape.m_pEmitter->m_fPosSpread = 0.0f;
        shape.m_pEmitter->m_fVelSpread = 0.0f;
        CParticleSystem& particles = *scene->m_pParticles;
        particles.ClearParticles(PARTICLE_CONFETTI);
        EXPECT_GE(shape.Emit(kCentre, n, fOffset), 0);
        std::vector<TParticle> pieces;
        const CBaseParticleType& confetti = particles.GetSlice(PARTICLE_CONFETTI);
        for (std::uint32_t i = confetti.m_nFirst; i < confetti.m_nLiveEnd; ++i)
            pieces.push_back(*particles.GetRecord(static_cast<int>(i)));
        return pieces;
    }

    // Where a piece would be after half a second without drag or gravity.
    static D3DXVECTOR2 HalfASecondOn(const TParticle& p)
    {
        return D3DXVECTOR2(p.m_vPos.x + 0.5f * p.m_vVel.x, p.m_vPos.y + 0.5f * p.m_vVel.y);
    }

    testkit::ScopedWorkingDir workingDir{std::filesystem::path(RE_BUILT_DATA_DIR).parent_path()};
    DynArray<CConfettiShape*> shapes;
};

float DistanceToSegment(const D3DXVECTOR2& p, const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const D3DXVECTOR2 ab = b - a;
    const float fLengthSq = ab.x * ab.x + ab.y * ab.y;
    const D3DXVECTOR2 ap = p - a;
    const float t = fLengthSq > 0.0f ? std::clamp((ap.x * ab.x + ap.y * ab.y) / fLengthSq, 0.0f, 1.0f) : 0.0f;
    const D3DXVECTOR2 d = ap - ab * t;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// The shape's outline files as the world sees them at kCentre and kScale: one polygon per file.
std::vector<std::vector<D3DXVECTOR2>> OutlinesOf(const char* pszName)
{
    std::vector<std::vector<D3DXVECTOR2>> outlines;
    for (int k = 0;; ++k)
    {
        CLineLoader loader;
        const std::string path = std::string("Data/Shapes/") + pszName + std::to_string(k) + ".XML";
        if (!loader.LoadOutline(path.c_str(), 2))
            return outlines;
        std::vector<D3DXVECTOR2>& outline = outlines.emplace_back();
        for (const D3DXVECTOR2& p : loader.GetPoints())
            outline.emplace_back(kCentre.x + (p.x / 512.0f - 1.0f) * kScale,
                                 kCentre.y + (1.0f - p.y / 512.0f) * kScale);
    }
}

float DistanceToOutlines(const D3DXVECTOR2& p, const std::vector<std::vector<D3DXVECTOR2>>& outlines)
{
    float fNearest = FLT_MAX;
    for (const std::vector<D3DXVECTOR2>& outline : outlines)
    {
        for (std::size_t i = 0; i + 1 < outline.size(); ++i)
            fNearest = std::min(fNearest, DistanceToSegment(p, outline[i], outline[i + 1]));
    }
    return fNearest;
}

TEST_F(ConfettiShapeTest, TheGamesShapesLoadFromTheSampleContent)
{
    ASSERT_EQ(kConfettiShapeCount, shapes.GetSize());
    ASSERT_EQ(22, kConfettiShapeCount);
    for (int i = 0; i < shapes.GetSize(); ++i)
    {
        SCOPED_TRACE(kConfettiShapeNames[i]);
        EXPECT_FALSE(shapes[i]->IsEmpty());
        EXPECT_EQ(shapes[i]->m_Points.GetSize() - 1, shapes[i]->m_Lengths.GetSize());
        EXPECT_GT(shapes[i]->m_fTotalLength, 2.0f);
    }
    EXPECT_EQ(2u, OutlinesOf("YinYang").size());
    EXPECT_EQ(2u, OutlinesOf("Rects").size());
    std::set<CConfettiShape*> picked;
    for (int i = 0; i < 500; ++i)
        picked.insert(GetRandomConfettiShape(shapes));
    EXPECT_EQ(22u, picked.size()) << "every shape is picked, and only shapes of the table";
    EXPECT_EQ(0u, picked.count(nullptr));
}

TEST_F(ConfettiShapeTest, PiecesReachTheOutlineAfterHalfASecondAndNeverItsJoins)
{
    for (const char* pszName : {"Star", "Rects", "YinYang"})
    {
        SCOPED_TRACE(pszName);
        const std::vector<std::vector<D3DXVECTOR2>> outlines = OutlinesOf(pszName);
        const std::vector<TParticle> pieces = Throw(Shape(pszName), 400);
        ASSERT_EQ(400u, pieces.size());
        for (const TParticle& p : pieces)
        {
            EXPECT_EQ(kCentre, p.m_vPos) << "no offset: all start at the centre";
            EXPECT_LT(DistanceToOutlines(HalfASecondOn(p), outlines), 0.01f);
            EXPECT_EQ(0.0f, p.m_fAge);
        }
    }
    // With an offset each starts that far out along its own way.
    for (const TParticle& p : Throw(Shape("Circle"), 16, 30.0f))
    {
        const D3DXVECTOR3 d = p.m_vPos - kCentre;
        EXPECT_NEAR(30.0f, std::sqrt(d.x * d.x + d.y * d.y), 1e-3f);
    }
}

TEST_F(ConfettiShapeTest, PiecesVaryTheShapesColourAndWhiteStaysWhite)
{
    CConfettiShape& shape = Shape("Star");
    shape.m_Color = 0xFFFFFFFFu;
    int nPureWhite = 0;
    for (const TParticle& p : Throw(shape, 200))
    {
        // A channel is varied by -16 .. +47 before it is clamped, then only lightened: white stays at
        // 239 or more, and pure white most of the time.
        EXPECT_EQ(0xDCu, p.m_Color >> 24);
        for (int nShift : {0, 8, 16})
            EXPECT_GE((p.m_Color >> nShift) & 0xFFu, 239u);
        nPureWhite += p.m_Color == 0xDCFFFFFFu ? 1 : 0;
    }
    EXPECT_GT(nPureWhite, 50);
    shape.m_Color = 0xFF000000u;
    std::set<std::uint32_t> colours;
    for (const TParticle& p : Throw(shape, 50))
    {
        EXPECT_EQ(0xDCu, p.m_Color >> 24);
        colours.insert(p.m_Color);
    }
    EXPECT_GT(colours.size(), 10u) << "darkness varied and lightened at random";
}

TEST_F(ConfettiShapeTest, AShapeWithoutAnOutlineThrowsNothing)
{
    testkit::TempDir folder;
    // A picture and an outline file with a single point: no segment to throw along.
    folder.WriteFile("Data/Shapes/Lonely.JPG", "not looked at");
    folder.WriteFile("Data/Shapes/Lonely0.XML", "<Outline><count>1</count><data>5 5</data></Outline>");
    const testkit::ScopedWorkingDir inFolder(folder.Path());
    const String data("Data/");
    struct TCase
    {
        const char* what;
        const char* pszName;
    };
    for (const TCase& c : {TCase{"no files", "Missing"}, TCase{"an outline of one point", "Lonely"}})
    {
        SCOPED_TRACE(c.what);
        CConfettiShape shape;
        EXPECT_FALSE(shape.Load(data, c.pszName, 1.0f));
        EXPECT_TRUE(shape.IsEmpty());
        const std::uint32_t nBefore = scene->m_pParticles->GetSlice(PARTICLE_CONFETTI).m_nLiveEnd;
        EXPECT_EQ(-1, shape.Emit(kCentre, 10, 0.0f));
        EXPECT_EQ(nBefore, scene->m_pParticles->GetSlice(PARTICLE_CONFETTI).m_nLiveEnd);
    }
}

} // namespace
