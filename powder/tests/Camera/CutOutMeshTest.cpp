// Cut-out meshes: outline polygons triangulated into a quality mesh with holes, the outline files beside
// a render mask, and the mesh's vertices on the level picture.
#include "powder/Render/CutOutMesh.h"
#include "powder/Render/OutlineTriangulation.h"
#include "powder/Render/RememberedOutlineMesh.h"
#include "powder/tests/Camera/OutlinePolygons.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using outline_polygons::Rectangle;
using outline_polygons::Reversed;
using outline_polygons::TPolygon;

// Checks the outline mesher, the mesh it keeps between loads and the cut-out layer built from
// outline files. Outlines are written as plain point vectors, which the helpers convert and
// triangulate; the resulting mesh is judged by its area, its smallest angle and where its
// triangles lie, or compared exactly with a second mesh. The layer tests write outline files to a
// temporary folder and compare what LoadOutlines builds with a direct triangulation or with
// another load. The triangulation buffer and the kept mesh outlive a call, so tests that need a
// fresh start call FreeTriangulationBuffer first.
DynArray<D3DXVECTOR2> ToDynArray(const TPolygon& points)
{
    DynArray<D3DXVECTOR2> out;
    for (const D3DXVECTOR2& p : points)
        out.Add(p);
    return out;
}

// Keeps the order, which carries meaning: the first polygon is the outer outline and the later
// ones are holes.
DynArray<DynArray<D3DXVECTOR2>> Outlines(const std::vector<TPolygon>& polygons)
{
    DynArray<DynArray<D3DXVECTOR2>> out;
    for (const TPolygon& polygon : polygons)
        out.Add(ToDynArray(polygon));
    return out;
}

// The order of the fields matters, because later tests build one as TMesh{vertices, indices, 1}.
struct TMesh
{
    DynArray<D3DXVECTOR2> vertices;
    DynArray<unsigned long> indices;
    int bMade = 0;
};

TMesh Triangulate(const std::vector<TPolygon>& polygons)
{
    TMesh mesh;
    mesh.bMade = TriangulateOutlines(Outlines(polygons), mesh.vertices, mesh.indices);
    return mesh;
}

// Measuring is done in double, so that its own rounding stays far below the 1e-3 tolerance of the
// area checks.
struct TPoint
{
    double x, y;
};

TPoint Exact(const D3DXVECTOR2& v)
{
    return {static_cast<double>(v.x), static_cast<double>(v.y)};
}

// Half the cross product of two sides: (0, 0), (4, 0), (0, 3) gives 0.5 * 12 = 6. The absolute
// value makes the winding irrelevant, and it also means that overlapping triangles add to the
// total instead of cancelling out.
double TriangleArea(const D3DXVECTOR2& fa, const D3DXVECTOR2& fb, const D3DXVECTOR2& fc)
{
    const TPoint a = Exact(fa);
    const TPoint b = Exact(fb);
    const TPoint c = Exact(fc);
    return 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// Takes the angle at each corner from the dot product of its two sides over their lengths; (0, 0),
// (1, 0), (0, 1) gives 45. The three points must be distinct, or a length is zero.
double SmallestAngleDegrees(const D3DXVECTOR2& fa, const D3DXVECTOR2& fb, const D3DXVECTOR2& fc)
{
    const TPoint corners[3] = {Exact(fa), Exact(fb), Exact(fc)};
    double fSmallest = 180.0;
    for (int i = 0; i < 3; ++i)
    {
        const TPoint& p = corners[i];
        const TPoint& q = corners[(i + 1) % 3];
        const TPoint& r = corners[(i + 2) % 3];
        const double ux = q.x - p.x;
        const double uy = q.y - p.y;
        const double vx = r.x - p.x;
        const double vy = r.y - p.y;
        const double fCos = (ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy));
        // Rounding can push the cosine of a nearly flat corner just past 1 or -1, where acos has
        // no result; the clamp prevents that.
        fSmallest = std::min(fSmallest, std::acos(std::clamp(fCos, -1.0, 1.0)) * 180.0 / 3.14159265358979);
    }
    return fSmallest;
}

// A mesh without triangles keeps these starting values, area 0 and angle 180, so an angle check
// means something only beside an area check.
struct TMeasure
{
    double fArea = 0.0;
    double fSmallestAngle = 180.0;
    int nTrianglesInside = 0;
};

// The mesh's area, its smallest angle and how many triangles have their centre in the rectangle.
TMeasure Measure(const TMesh& mesh, float x0, float y0, float x1, float y1)
{
    TMeasure m;
    // Steps through whole triples only, so indices left over at the end would not be read.
    for (int i = 0; i + 2 < mesh.indices.GetSize(); i += 3)
    {
        const D3DXVECTOR2& a = mesh.vertices[static_cast<int>(mesh.indices[i])];
        const D3DXVECTOR2& b = mesh.vertices[static_cast<int>(mesh.indices[i + 1])];
        const D3DXVECTOR2& c = mesh.vertices[static_cast<int>(mesh.indices[i + 2])];
        m.fArea += TriangleArea(a, b, c);
        m.fSmallestAngle = std::min(m.fSmallestAngle, SmallestAngleDegrees(a, b, c));
        const D3DXVECTOR2 centre = (a + b + c) / 3.0f;
        // A centre on the border does not count. The rectangle affects only this count; area and
        // angle are always those of the whole mesh.
        if (centre.x > x0 && centre.x < x1 && centre.y > y0 && centre.y < y1)
            ++m.nTrianglesInside;
    }
    return m;
}

// Compares exactly, with no tolerance, and in order: the same triangles listed differently count
// as another mesh. bMade is not compared, so two empty meshes are equal.
bool SameMesh(const TMesh& a, const TMesh& b)
{
    if (a.vertices.GetSize() != b.vertices.GetSize() || a.indices.GetSize() != b.indices.GetSize())
        return false;
    for (int i = 0; i < a.vertices.GetSize(); ++i)
    {
        if (a.vertices[i] != b.vertices[i])
            return false;
    }
    for (int i = 0; i < a.indices.GetSize(); ++i)
    {
        if (a.indices[i] != b.indices[i])
            return false;
    }
    return true;
}

TEST(OutlineTriangulationTest, ARectangleWithAHoleIsCutWithNoThinTriangles)
{
    // The hole either way round: its interior is found by the even-odd rule, not by its winding.
    for (bool bReversed : {false, true})
    {
        SCOPED_TRACE(bReversed ? "hole reversed" : "hole as drawn");
        const TPolygon hole = Rectangle(4.0f, 2.0f, 6.5f, 4.0f);
        const TMesh mesh =
            Triangulate({Rectangle(0.0f, 0.0f, 10.0f, 6.0f), bReversed ? Reversed(hole) : hole});
        ASSERT_TRUE(mesh.bMade);
        const TMeasure m = Measure(mesh, 4.0f, 2.0f, 6.5f, 4.0f);
        // The outer outline covers 10 * 6 = 60 and the hole 2.5 * 2 = 5. Together with the count
        // of zero below, this shows that the hole is empty and the rest is covered once.
        EXPECT_NEAR(60.0 - 5.0, m.fArea, 1e-3);
        EXPECT_EQ(0, m.nTrianglesInside);
        EXPECT_GE(m.fSmallestAngle, 20.0);
    }
}

TEST(OutlineTriangulationTest, AConcaveHoleIsCutWhereverItsFirstEdgeLies)
{
    // A U whose first edge runs along the inside of the notch: one unit to the left of that edge's
    // middle is outside the hole.
    const TPolygon u = {{5.0f, 4.0f}, {5.0f, 2.0f}, {3.0f, 2.0f}, {3.0f, 8.0f}, {5.0f, 8.0f}, {5.0f, 6.0f},
                        {7.0f, 6.0f}, {7.0f, 8.0f}, {9.0f, 8.0f}, {9.0f, 2.0f}, {7.0f, 2.0f}, {7.0f, 4.0f}};
    for (bool bReversed : {false, true})
    {
        SCOPED_TRACE(bReversed ? "reversed" : "as drawn");
        const TMesh mesh = Triangulate({Rectangle(0.0f, 0.0f, 12.0f, 10.0f), bReversed ? Reversed(u) : u});
        ASSERT_TRUE(mesh.bMade);
        const TMeasure notch = Measure(mesh, 5.0f, 2.0f, 7.0f, 4.0f);
        // The hole is two legs of 2 * 6 and a bar of 2 * 2 between them, 28 in all, taken from 12
        // * 10 = 120. The area is the whole mesh's, although the rectangle measured is the notch.
        EXPECT_NEAR(120.0 - 28.0, notch.fArea, 1e-3);
        EXPECT_EQ(0, Measure(mesh, 3.0f, 2.0f, 5.0f, 8.0f).nTrianglesInside) << "the left leg is a hole";
        EXPECT_GT(notch.nTrianglesInside, 0) << "the notch between the legs is not";
    }
}

TEST(OutlineTriangulationTest, RepeatedPointsAndShortOutlinesAreLeftOut)
{
    const TPolygon outer = Rectangle(0.0f, 0.0f, 10.0f, 6.0f);
    TPolygon closed = outer;
    closed.push_back(outer.front());
    TPolygon doubled = {outer[0], outer[1], outer[1], outer[2], outer[3], outer[3]};
    const TMesh plain = Triangulate({outer});
    ASSERT_TRUE(plain.bMade);
    EXPECT_TRUE(SameMesh(plain, Triangulate({closed}))) << "a last point repeating the first";
    EXPECT_TRUE(SameMesh(plain, Triangulate({doubled}))) << "points repeated in place";
    // The third point repeats the first, which leaves two distinct points and no area, so the
    // result must equal the mesh without a hole.
    EXPECT_TRUE(SameMesh(plain, Triangulate({outer, {{2.0f, 2.0f}, {3.0f, 3.0f}, {2.0f, 2.0f}}})))
        << "a hole of two distinct points";
    // The first outline is too short to use, and the rectangle after it does not move up to take
    // its place as the outer one.
    const TMesh none = Triangulate({{{0.0f, 0.0f}, {5.0f, 5.0f}}, Rectangle(1.0f, 1.0f, 2.0f, 2.0f)});
    EXPECT_FALSE(none.bMade) << "no outer outline";
    EXPECT_TRUE(none.vertices.IsEmpty());
    EXPECT_TRUE(none.indices.IsEmpty());
}

TEST(OutlineTriangulationTest, TheSameOutlinesGiveTheSameMeshAlsoInTheGamesFloatingPointMode)
{
    const std::vector<TPolygon> outlines = {
        {{0.0f, 0.0f}, {900.0f, 40.0f}, {1000.0f, 700.0f}, {450.0f, 1000.0f}, {30.0f, 600.0f}},
        Rectangle(300.0f, 300.0f, 420.0f, 380.0f),
        Reversed(Rectangle(600.0f, 500.0f, 700.0f, 800.0f))};
    const TMesh first = Triangulate(outlines);
    ASSERT_TRUE(first.bMade);
    EXPECT_TRUE(SameMesh(first, Triangulate(outlines)));
    // This control register belongs to the thread, so its old value is kept and put back right
    // after the call; otherwise later tests would run in the changed mode.
    const unsigned int mxcsr = _mm_getcsr();
    // Clears the rounding bits, which selects rounding to nearest, and turns on flushing tiny
    // results to zero and reading tiny inputs as zero.
    _mm_setcsr((mxcsr & ~0x6000u) | 0x8000u | 0x0040u);
    const TMesh inGameMode = Triangulate(outlines);
    _mm_setcsr(mxcsr);
    EXPECT_TRUE(SameMesh(first, inGameMode));
}

TEST(OutlineTriangulationTest, MeshesBeyondSixteenBitIndicesAreRefused)
{
    // A circle of 70,000 points needs more vertices than 16-bit indices can reach.
    TPolygon circle;
    // Neighbours are about 2 * pi * 500 / 70000 = 0.045 apart, far more than the float step of
    // about 0.0001 at this size, so no two of them merge into a repeated point.
    for (int i = 0; i < 70000; ++i)
    {
        const double a = 2.0 * 3.14159265358979 * i / 70000.0;
        circle.emplace_back(static_cast<float>(960.0 + 500.0 * std::cos(a)),
                            static_cast<float>(540.0 + 500.0 * std::sin(a)));
    }
    const TMesh mesh = Triangulate({circle});
    EXPECT_FALSE(mesh.bMade);
    EXPECT_TRUE(mesh.vertices.IsEmpty());
    EXPECT_TRUE(mesh.indices.IsEmpty());
}

// Only the form of the result is checked: every index names an existing vertex and the indices
// make whole triangles. bMade is not looked at, so a refusal with empty arrays passes too.
TEST(OutlineTriangulationTest, CrossingOutlinesAreCutAtTheirCrossings)
{
    const std::vector<std::vector<TPolygon>> inputs = {
        // A figure of eight as the outer outline.
        {{{0.0f, 0.0f}, {10.0f, 10.0f}, {10.0f, 0.0f}, {0.0f, 10.0f}}},
        // A hole that leaves the outer outline.
        {Rectangle(0.0f, 0.0f, 10.0f, 10.0f), Rectangle(8.0f, 4.0f, 14.0f, 6.0f)},
        // Two holes across each other.
        {Rectangle(0.0f, 0.0f, 10.0f, 10.0f), Rectangle(2.0f, 4.0f, 8.0f, 6.0f),
         Rectangle(4.0f, 2.0f, 6.0f, 8.0f)},
    };
    for (const auto& input : inputs)
    {
        const TMesh mesh = Triangulate(input);
        for (unsigned long index : mesh.indices)
            EXPECT_LT(static_cast<int>(index), mesh.vertices.GetSize());
        EXPECT_EQ(0, mesh.indices.GetSize() % 3);
    }
}

TEST(OutlineTriangulationTest, TheEdgeListIsKeptUntilFreed)
{
    TMesh mesh = Triangulate({Rectangle(0.0f, 0.0f, 4.0f, 4.0f)});
    EXPECT_TRUE(HasTriangulationBuffer());
    // After this the next triangulation has to build its buffer again, and the mesh made below
    // shows that it can.
    FreeTriangulationBuffer();
    EXPECT_FALSE(HasTriangulationBuffer());
    mesh = Triangulate({Rectangle(0.0f, 0.0f, 4.0f, 4.0f)});
    EXPECT_TRUE(mesh.bMade);
    // A single polygon on its own.
    DynArray<D3DXVECTOR2> vertices;
    DynArray<unsigned long> indices;
    const TPolygon square = Rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    ASSERT_TRUE(TriangulatePolygon(square.data(), 4, vertices, indices));
    EXPECT_TRUE(SameMesh(mesh, TMesh{vertices, indices, 1}));
}

// Pixels count from 1 and downwards, the level from 0 and upwards: x is (px - 1) * scale and y is
// (1081 - py) * scale. Pixel (961, 271) at scale 1 gives (960, 810), with u = 960 / 1920 = 0.5 and
// v = 270 / 1080 = 0.25. The scale moves the point but leaves the texture coordinates alone.
TEST(CutOutMeshTest, PicturePixelsBecomeLevelPointsAndTextureCoordinates)
{
    const struct
    {
        D3DXVECTOR2 vPixel;
        float fScale;
        D3DXVECTOR3 vPosition;
        float u, v;
    } cases[] = {
        {{1.0f, 1.0f}, 1.0f, {0.0f, 1080.0f, -5.0f}, 0.0f, 0.0f},
        {{1.0f, 1.0f}, 0.5f, {0.0f, 540.0f, -5.0f}, 0.0f, 0.0f},
        {{1921.0f, 1081.0f}, 2.0f, {3840.0f, 0.0f, -5.0f}, 1.0f, 1.0f},
        {{961.0f, 271.0f}, 1.0f, {960.0f, 810.0f, -5.0f}, 0.5f, 0.25f},
    };
    for (const auto& c : cases)
    {
        const TRenderVertex vertex = CutOutVertex(c.vPixel, c.fScale);
        EXPECT_FLOAT_EQ(c.vPosition.x, vertex.x);
        EXPECT_FLOAT_EQ(c.vPosition.y, vertex.y);
        EXPECT_FLOAT_EQ(c.vPosition.z, vertex.z);
        EXPECT_NEAR(c.u, vertex.u0, 1e-6f);
        EXPECT_NEAR(c.v, vertex.v0, 1e-6f);
        EXPECT_EQ(0xFFFFFFFFu, vertex.color);
        EXPECT_FLOAT_EQ(1.0f, vertex.nz);
    }
}

// The stream writes six significant digits by default. The whole numbers used here survive that
// unchanged, but a point with a longer fraction would come back rounded and its mesh would not
// match a direct triangulation.
std::string OutlineFile(const TPolygon& points)
{
    std::ostringstream text;
    text << "<Outline>\n  <color>0</color>\n  <count>" << points.size() << "</count>\n  <data>";
    for (const D3DXVECTOR2& p : points)
        text << p.x << ' ' << p.y << ' ';
    text << "</data>\n</Outline>\n";
    return text.str();
}

struct DeleteLayer
{
    void operator()(CCutOutMesh* p) const { delete p; }
};

TEST(CutOutMeshTest, TheOutlineFilesBesideTheMaskAreNumberedWithoutGaps)
{
    testkit::TempDir folder;
    const TPolygon outer = Rectangle(1.0f, 1.0f, 1921.0f, 1081.0f);
    const TPolygon first = Rectangle(200.0f, 200.0f, 400.0f, 300.0f);
    const TPolygon third = Rectangle(1200.0f, 600.0f, 1400.0f, 800.0f);
    // The picture has to exist, as the missing mask below shows, but its contents can be any text
    // because only the outlines are read.
    folder.WriteFile("Front_RenderMask.JPG", "not read");
    folder.WriteFile("Front_RenderMask0.XML", OutlineFile(outer));
    folder.WriteFile("Front_RenderMask1.XML", OutlineFile(first));
    // Number 2 is absent, so the search ends after 1 and this outline must not become a hole.
    folder.WriteFile("Front_RenderMask3.XML", OutlineFile(third));
    std::unique_ptr<CCutOutMesh, DeleteLayer> pMesh(new CCutOutMesh());
    ASSERT_NE(nullptr, pMesh);
    EXPECT_EQ(0, pMesh->LoadOutlines((folder.Path() / "Missing_RenderMask.JPG").string().c_str()));
    ASSERT_EQ(1, pMesh->LoadOutlines((folder.Path() / "Front_RenderMask.JPG").string().c_str()));

    // Only the outlines before the gap belong to the expected mesh; if number 3 were read as well,
    // the counts below would differ.
    const TMesh expected = Triangulate({outer, first});
    ASSERT_EQ(static_cast<unsigned>(expected.vertices.GetSize()), pMesh->GetVertexCount());
    ASSERT_EQ(static_cast<unsigned>(expected.indices.GetSize() / 3), pMesh->GetTriangleCount());
    for (int i = 0; i < expected.indices.GetSize(); ++i)
        EXPECT_EQ(expected.indices[i], pMesh->GetIndices()[i]);
    for (int i = 0; i < expected.vertices.GetSize(); ++i)
        EXPECT_EQ(CutOutVertex(expected.vertices[i], 1.0f).x, pMesh->GetVertices()[i].x);
    // A mask's mesh stands for the layer in every view.
    for (const float fTexelsPerPixel : {0.0f, 1.0f, 64.0f})
        EXPECT_TRUE(pMesh->CoversAt(fTexelsPerPixel));
}

// Takes the repeated closing point through the file path, with two masks in one folder kept apart
// by their names. Vertices are compared by number and indices one by one.
TEST(CutOutMeshTest, AFileThatRepeatsItsFirstPointGivesTheSameMesh)
{
    testkit::TempDir folder;
    const TPolygon outer = {{1.0f, 1.0f}, {1800.0f, 40.0f}, {1900.0f, 1000.0f}, {50.0f, 1060.0f}};
    TPolygon closed = outer;
    closed.push_back(outer.front());
    folder.WriteFile("A_RenderMask.JPG", "");
    folder.WriteFile("A_RenderMask0.XML", OutlineFile(outer));
    folder.WriteFile("B_RenderMask.JPG", "");
    folder.WriteFile("B_RenderMask0.XML", OutlineFile(closed));
    std::unique_ptr<CCutOutMesh, DeleteLayer> pA(new CCutOutMesh());
    std::unique_ptr<CCutOutMesh, DeleteLayer> pB(new CCutOutMesh());
    ASSERT_EQ(1, pA->LoadOutlines((folder.Path() / "A_RenderMask.JPG").string().c_str()));
    ASSERT_EQ(1, pB->LoadOutlines((folder.Path() / "B_RenderMask.JPG").string().c_str()));
    ASSERT_EQ(pA->GetVertexCount(), pB->GetVertexCount());
    ASSERT_EQ(pA->GetTriangleCount(), pB->GetTriangleCount());
    for (unsigned i = 0; i < pA->GetTriangleCount() * 3; ++i)
        EXPECT_EQ(pA->GetIndices()[i], pB->GetIndices()[i]);
}

// A level loaded again reads the same outlines and takes the kept mesh: it is the mesh a fresh
// triangulation gives, and outlines that differ in any way get their own.
TEST(RememberedOutlineMeshTest, TheKeptMeshIsTheFreshMeshOfTheOutlinesAskedFor)
{
    const TPolygon outer = {
        {0.0f, 0.0f}, {900.0f, 40.0f}, {1000.0f, 700.0f}, {450.0f, 1000.0f}, {30.0f, 600.0f}};
    const TPolygon hole = Rectangle(300.0f, 300.0f, 420.0f, 380.0f);
    TPolygon nudged = outer;
    // Moves the point by a single float step, about 0.00006 at 1000, so a comparison of outlines
    // with any tolerance would wrongly return the kept mesh.
    nudged[2].x = std::nextafter(nudged[2].x, 2000.0f);
    const struct
    {
        const char* what;
        std::vector<TPolygon> outlines;
    } steps[] = {
        {"the first outlines", {outer, hole}},
        {"the same again", {outer, hole}},
        {"a hole less", {outer}},
        {"a point one step away", {nudged}},
        {"no usable outer outline", {{{0.0f, 0.0f}, {1.0f, 1.0f}}}},
        {"the first again after a refusal", {outer, hole}},
        {"a hole more", {outer, hole, Reversed(Rectangle(600.0f, 500.0f, 700.0f, 800.0f))}},
    };
    // Starts without a kept mesh, so the first row has to be triangulated.
    FreeTriangulationBuffer();
    // The order of the rows is part of the test, since each one meets what the row before left
    // behind. Only the second asks for the same outlines again; the later ones must not be given
    // the mesh kept before them.
    for (const auto& step : steps)
    {
        const TMesh fresh = Triangulate(step.outlines);
        const TKeptOutlineMesh* pKept = KeptMeshOfOutlines(Outlines(step.outlines));
        // A null pointer is the refusal and must come exactly when the direct triangulation
        // refuses as well. The test only reads the kept mesh and does not delete it.
        ASSERT_EQ(fresh.bMade != 0, pKept != nullptr) << step.what;
        if (pKept)
        {
            EXPECT_TRUE(SameMesh(fresh, TMesh{pKept->vertices, pKept->indices, 1})) << step.what;
        }
    }
}

// The layer a reload builds from the kept mesh holds the same bytes as one built after the kept mesh
// was freed.
TEST(RememberedOutlineMeshTest, AReloadedMaskGivesTheBytesOfAFreshLoad)
{
    testkit::TempDir folder;
    folder.WriteFile("Front_RenderMask.JPG", "not read");
    folder.WriteFile("Front_RenderMask0.XML",
                     OutlineFile({{1.0f, 1.0f}, {1800.0f, 40.0f}, {1900.0f, 1000.0f}, {50.0f, 1060.0f}}));
    folder.WriteFile("Front_RenderMask1.XML", OutlineFile(Rectangle(200.0f, 200.0f, 400.0f, 300.0f)));
    const std::string mask = (folder.Path() / "Front_RenderMask.JPG").string();
    const auto load = [&mask]()
    {
        std::unique_ptr<CCutOutMesh, DeleteLayer> pMesh(new CCutOutMesh());
        // This has to be EXPECT: the ASSERT macros return without a value, which a lambda that
        // returns the mesh does not allow.
        EXPECT_EQ(1, pMesh->LoadOutlines(mask.c_str()));
        return pMesh;
    };
    // Three loads follow: the first with nothing kept, the second from the mesh the first left,
    // and the third after another free, so it triangulates anew.
    FreeTriangulationBuffer();
    const auto pFirst = load();
    const auto pReloaded = load();
    FreeTriangulationBuffer();
    const auto pFresh = load();
    for (const CCutOutMesh* pMesh : {pReloaded.get(), pFresh.get()})
    {
        // The counts must match before the bytes are compared, because memcmp takes its length
        // from pMesh and would otherwise read past the end of a shorter pFirst.
        ASSERT_EQ(pFirst->GetVertexCount(), pMesh->GetVertexCount());
        ASSERT_EQ(pFirst->GetTriangleCount(), pMesh->GetTriangleCount());
        // Covers every byte of the vertices, so position, normal, colour and texture coordinates
        // all have to agree exactly.
        EXPECT_EQ(0, std::memcmp(pFirst->GetVertices(), pMesh->GetVertices(),
                                 pMesh->GetVertexCount() * sizeof(TRenderVertex)));
        EXPECT_EQ(0, std::memcmp(pFirst->GetIndices(), pMesh->GetIndices(),
                                 pMesh->GetTriangleCount() * 3 * sizeof(std::uint16_t)));
    }
}

} // namespace
