// The outline mesher against CGAL's stock Delaunay mesher: the mesher assembles CGAL's refinement levels
// with its own bad-face queue, conflict zones and storage, and must cover what the stock mesher covers
// from the same outlines (the shipped cave mask, a long wavy ring, holes either way round, crossing
// outlines), as finely and with no smaller angle.
#include "powder/Lines/OutlineFile.h"
#include "powder/Render/KeptMeshBlocks.h"
#include "powder/Render/OutlineRings.h"
#include "powder/Render/OutlineTriangulation.h"
#include "powder/tests/Camera/OutlinePolygons.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_criteria_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
// CGAL's mesh records, the vertices with the mesher's creation stamps: without them CGAL orders vertices
// by address, and the stock mesher's result would depend on where its blocks were allocated.
using StockTds = CGAL::Triangulation_data_structure_2<
    CNumberedVertexBase<Kernel, CGAL::Delaunay_mesh_vertex_base_2<Kernel>>,
    CGAL::Delaunay_mesh_face_base_2<Kernel>>;
using StockCdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, StockTds, CGAL::Exact_predicates_tag>;
using StockCriteria = CGAL::Delaunay_mesh_criteria_2<StockCdt>;
using StockMesher = CGAL::Delaunay_mesher_2<StockCdt, StockCriteria>;

using outline_polygons::Rectangle;
using outline_polygons::Reversed;
using outline_polygons::TPolygon;

// Corner coordinates are held in double although our mesh stores floats, so that areas and angles
// are worked out at the same precision for both meshers.
struct TTriangle
{
    double ax, ay, bx, by, cx, cy;
};

// Half the cross product of the two edges leaving corner a. The absolute value makes the winding
// irrelevant: (0,0), (4,0), (0,3) gives 0.5 * |4 * 3 - 0 * 0| = 6 in either order.
double Area(const TTriangle& t)
{
    return 0.5 * std::fabs((t.bx - t.ax) * (t.cy - t.ay) - (t.cx - t.ax) * (t.by - t.ay));
}

// Takes the angle at corner i between the edges to the two other corners, from their dot product
// over their lengths, and keeps the least of the three. A right triangle with sides 3, 4 and 5
// gives 36.87.
double SmallestAngleDegrees(const TTriangle& t)
{
    const double x[3] = {t.ax, t.bx, t.cx};
    const double y[3] = {t.ay, t.by, t.cy};
    double fSmallest = 180.0;
    for (int i = 0; i < 3; ++i)
    {
        const double ux = x[(i + 1) % 3] - x[i];
        const double uy = y[(i + 1) % 3] - y[i];
        const double vx = x[(i + 2) % 3] - x[i];
        const double vy = y[(i + 2) % 3] - y[i];
        const double fCos = (ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy));
        // Rounding can push the cosine of a very thin corner just past 1, where acos gives NaN;
        // the clamp turns that into an angle of 0 or 180.
        fSmallest = std::min(fSmallest, std::acos(std::clamp(fCos, -1.0, 1.0)) * 180.0 / 3.14159265358979);
    }
    return fSmallest;
}

// Runs the outline mesher and unpacks its index list into separate triangles. A failure comes back
// as an empty list, which the test rejects, so it cannot pass as a mesh of zero area.
std::vector<TTriangle> Ours(const std::vector<TPolygon>& polygons)
{
    DynArray<DynArray<D3DXVECTOR2>> outlines;
    for (const TPolygon& polygon : polygons)
    {
        DynArray<D3DXVECTOR2>* pOutline = outlines.AddNew();
        for (const D3DXVECTOR2& p : polygon)
            pOutline->Add(p);
    }
    DynArray<D3DXVECTOR2> vertices;
    DynArray<unsigned long> indices;
    std::vector<TTriangle> triangles;
    if (!TriangulateOutlines(outlines, vertices, indices))
        return triangles;
    // Three indices in a row make one triangle; the bound i + 2 keeps the reads inside the list.
    for (int i = 0; i + 2 < indices.GetSize(); i += 3)
    {
        const D3DXVECTOR2& a = vertices[static_cast<int>(indices[i])];
        const D3DXVECTOR2& b = vertices[static_cast<int>(indices[i + 1])];
        const D3DXVECTOR2& c = vertices[static_cast<int>(indices[i + 2])];
        triangles.push_back({a.x, a.y, b.x, b.y, c.x, c.y});
    }
    return triangles;
}

// The same rings and hole seeds through CGAL's own mesher, refined one point at a time.
class CStockMesh
{
public:
    // Builds the constraints from all rings first, then refines. Polygon 0 is the outer outline
    // and the later ones are holes, so the order of the list matters.
    explicit CStockMesh(const std::vector<TPolygon>& polygons)
    {
        std::vector<Kernel::Point_2> points;
        std::vector<std::pair<std::size_t, std::size_t>> segments;
        std::vector<Kernel::Point_2> seeds;
        for (std::size_t n = 0; n < polygons.size(); ++n)
        {
            // The ring goes through the same OutlineRing as the rest of the renderer's outline
            // code, so both meshers are compared on prepared rings and not on raw points.
            const TPolygon ring = OutlineRing(polygons[n].data(), static_cast<int>(polygons[n].size()));
            D3DXVECTOR2 seed;
            // A hole without an interior point is left out whole, edges included. This test comes
            // before any point is added, so the index lists stay in step.
            if (ring.empty() ||
                (n > 0 && !FindInteriorPoint(ring.data(), static_cast<int>(ring.size()), seed)))
                continue;
            if (n > 0)
                seeds.emplace_back(seed.x, seed.y);
            // Index of this ring's first point in the shared list. A ring of four points starting
            // at 10 gives the segments 10-11, 11-12, 12-13 and 13-10, the last one closing it.
            const std::size_t f = points.size();
            for (std::size_t i = 0; i < ring.size(); ++i)
            {
                points.emplace_back(ring[i].x, ring[i].y);
                segments.emplace_back(f + i, i + 1 < ring.size() ? f + i + 1 : f);
            }
        }
        // Outlines may cross: with Exact_predicates_tag CGAL splits crossing constraints at a new
        // vertex. The diagonals of the figure of eight, for example, meet at (5, 5).
        m_Cdt.insert_constraints(points.begin(), points.end(), segments.begin(), segments.end());
        // The bound is the squared sine of the smallest angle wanted: the root of 0.125 is 0.3536,
        // the sine of about 20.7 degrees, which is the figure the test uses below.
        StockMesher mesher(m_Cdt, StockCriteria(0.125));
        // With false the seeds mark regions to leave unmeshed, so each hole stays empty up to its
        // constrained edges. The seeds have to be set before init, which marks the domain and
        // collects the first bad faces.
        mesher.set_seeds(seeds.begin(), seeds.end(), false);
        mesher.init();
        while (!mesher.is_refinement_done())
            mesher.step_by_step_refine_mesh();
    }
    std::vector<TTriangle> Triangles() const
    {
        std::vector<TTriangle> triangles;
        // The triangulation fills the convex hull of its points, so faces in holes and in the
        // hollows outside the outline have to be skipped by their domain flag. The flags live in
        // the faces and outlast the mesher, which was local to the constructor.
        for (auto f = m_Cdt.finite_faces_begin(); f != m_Cdt.finite_faces_end(); ++f)
        {
            if (!f->is_in_domain())
                continue;
            // Rounding the stock corners as well keeps float loss from counting as a difference
            // between the meshes.
            const Kernel::Point_2 a = Rounded(f->vertex(0)->point());
            const Kernel::Point_2 b = Rounded(f->vertex(1)->point());
            const Kernel::Point_2 c = Rounded(f->vertex(2)->point());
            triangles.push_back({a.x(), a.y(), b.x(), b.y(), c.x(), c.y()});
        }
        return triangles;
    }
    // Looks the point up in the unrounded triangulation. A point outside the hull lands in an
    // infinite face, whose domain flag says nothing about cover, so that is ruled out first.
    bool Covers(double x, double y) const
    {
        const StockCdt::Face_handle f = m_Cdt.locate(Kernel::Point_2(x, y));
        return f != nullptr && !m_Cdt.is_infinite(f) && f->is_in_domain();
    }

private:
    // The mesh hands its vertices on in single precision.
    static Kernel::Point_2 Rounded(const Kernel::Point_2& p)
    {
        return Kernel::Point_2(static_cast<float>(p.x()), static_cast<float>(p.y()));
    }

    StockCdt m_Cdt;
};

double TotalArea(const std::vector<TTriangle>& triangles)
{
    double fArea = 0.0;
    for (const TTriangle& t : triangles)
        fArea += Area(t);
    return fArea;
}

// Starts from 180, which no smallest angle can exceed, so an empty list would look perfect; the
// test therefore asserts that both lists hold triangles beforehand.
double SmallestAngle(const std::vector<TTriangle>& triangles)
{
    double fSmallest = 180.0;
    for (const TTriangle& t : triangles)
        fSmallest = std::min(fSmallest, SmallestAngleDegrees(t));
    return fSmallest;
}

// Makes a closed ring without repeating its first point, as i stops one short of the full turn.
// The waves have whole frequencies, 17 and 43, so the ends meet smoothly.
TPolygon WavyRing(int nPoints, double fCentreX, double fCentreY, double fRadius)
{
    TPolygon ring;
    for (int i = 0; i < nPoints; ++i)
    {
        const double a = 2.0 * 3.14159265358979 * i / nPoints;
        // The two waves change the radius by at most 15 percent together: with 500 it stays
        // between 425 and 575. It remains positive, so the ring does not cross itself.
        const double r = fRadius * (1.0 + 0.1 * std::sin(17.0 * a) + 0.05 * std::sin(43.0 * a));
        ring.emplace_back(static_cast<float>(fCentreX + r * std::cos(a)),
                          static_cast<float>(fCentreY + 0.9 * r * std::sin(a)));
    }
    return ring;
}

// Loads the four mask outlines in file order; the first becomes the outer outline and the other
// three are handled as holes by CStockMesh.
std::vector<TPolygon> CaveMask()
{
    std::vector<TPolygon> outlines;
    for (int n = 0; n < 4; ++n)
    {
        const std::string path = std::string(RE_CONTENT_SOURCE_DIR) +
                                 "/Data/Maps/Cavern/CavernFront_RenderMask" + std::to_string(n) + ".XML";
        DynArray<D3DXVECTOR2> points;
        int nCount = 0;
        int nColour = 0;
        LoadOutline(String(path.c_str()), points, nCount, nColour);
        outlines.emplace_back(points.begin(), points.end());
    }
    return outlines;
}

struct TCase
{
    const char* name;
    std::vector<TPolygon> outlines;
};

TEST(StockMesherMatchTest, TheMesherCoversWhatCgalsOwnMesherCoversWithTheSameQuality)
{
    // The points trace an H: bars from x 3 to 5 and 7 to 9, both from y 2 to 8, and a crossbar
    // from y 4 to 6. Its area is 12 + 12 + 4 = 28, which leaves 92 of the 12 by 10 rectangle.
    const TPolygon u = {{5.0f, 4.0f}, {5.0f, 2.0f}, {3.0f, 2.0f}, {3.0f, 8.0f}, {5.0f, 8.0f}, {5.0f, 6.0f},
                        {7.0f, 6.0f}, {7.0f, 8.0f}, {9.0f, 8.0f}, {9.0f, 2.0f}, {7.0f, 2.0f}, {7.0f, 4.0f}};
    const std::vector<TCase> cases = {
        {"the shipped cave mask", CaveMask()},
        {"a wavy ring of 4,096 points", {WavyRing(4096, 960.0, 540.0, 500.0)}},
        {"a ring with ringed holes either way round",
         {WavyRing(700, 960.0, 540.0, 500.0), WavyRing(90, 800.0, 500.0, 80.0),
          Reversed(WavyRing(120, 1150.0, 600.0, 100.0))}},
        {"a rectangle with a hole", {Rectangle(0.0f, 0.0f, 10.0f, 6.0f), Rectangle(4.0f, 2.0f, 6.5f, 4.0f)}},
        {"a concave hole", {Rectangle(0.0f, 0.0f, 12.0f, 10.0f), Reversed(u)}},
        {"a figure of eight", {{{0.0f, 0.0f}, {10.0f, 10.0f}, {10.0f, 0.0f}, {0.0f, 10.0f}}}},
        {"a hole leaving the outline",
         {Rectangle(0.0f, 0.0f, 10.0f, 10.0f), Rectangle(8.0f, 4.0f, 14.0f, 6.0f)}},
        {"holes across each other",
         {Rectangle(0.0f, 0.0f, 10.0f, 10.0f), Rectangle(2.0f, 4.0f, 8.0f, 6.0f),
          Rectangle(4.0f, 2.0f, 6.0f, 8.0f)}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CStockMesh stock(c.outlines);
        const std::vector<TTriangle> stockTriangles = stock.Triangles();
        const std::vector<TTriangle> ours = Ours(c.outlines);
        ASSERT_FALSE(stockTriangles.empty());
        ASSERT_FALSE(ours.empty());
        const double fStockArea = TotalArea(stockTriangles);
        // The tolerance scales with the area, since the cases run from tens of units to whole
        // screens. The rectangle with a hole covers 60 - 5 = 55, so 0.000055 is allowed.
        EXPECT_NEAR(fStockArea, TotalArea(ours), 1e-6 * fStockArea);
        // With the same area, every triangle inside the stock mesh's cover means the same cover.
        int nOutside = 0;
        // A triangle is judged by its centroid, which lies strictly inside it and so avoids the
        // shared edges where a lookup could fall on either side.
        for (const TTriangle& t : ours)
            nOutside += stock.Covers((t.ax + t.bx + t.cx) / 3.0, (t.ay + t.by + t.cy) / 3.0) ? 0 : 1;
        EXPECT_EQ(0, nOutside);
        // Sharp input corners can hold the stock mesh below the bound, and then ours need only
        // match it: 12 degrees there asks for 11.999 here. Where the stock mesh does better than
        // 20.7, ours need not follow.
        EXPECT_GE(SmallestAngle(ours), std::min(SmallestAngle(stockTriangles), 20.7) - 1e-3);
        // Refinement points differ only where CGAL's queue breaks ties its own way.
        EXPECT_NEAR(static_cast<double>(stockTriangles.size()), static_cast<double>(ours.size()),
                    0.01 * static_cast<double>(stockTriangles.size()));
    }
    // Meshes made again from the kept storage, and after it was freed, are the same.
    const std::vector<TPolygon> cave = CaveMask();
    DynArray<D3DXVECTOR2> firstVertices;
    DynArray<unsigned long> firstIndices;
    DynArray<DynArray<D3DXVECTOR2>> outlines;
    for (const TPolygon& polygon : cave)
    {
        DynArray<D3DXVECTOR2>* pOutline = outlines.AddNew();
        for (const D3DXVECTOR2& p : polygon)
            pOutline->Add(p);
    }
    ASSERT_TRUE(TriangulateOutlines(outlines, firstVertices, firstIndices));
    // The first pass meshes with the storage left from the previous run, the second after freeing
    // it; the order matters, because freeing first would leave nothing kept to try.
    for (bool bFreed : {false, true})
    {
        if (bFreed)
        {
            FreeTriangulationBuffer();
            EXPECT_TRUE(CKeptMeshBlocks::IsEmpty());
        }
        DynArray<D3DXVECTOR2> vertices;
        DynArray<unsigned long> indices;
        ASSERT_TRUE(TriangulateOutlines(outlines, vertices, indices));
        // Exact equality is meant here, with no tolerance. Passing both ends makes a difference in
        // length fail as well.
        EXPECT_TRUE(std::equal(vertices.begin(), vertices.end(), firstVertices.begin(), firstVertices.end()));
        EXPECT_TRUE(std::equal(indices.begin(), indices.end(), firstIndices.begin(), firstIndices.end()));
    }
}

} // namespace
