// The quality triangulation of outline polygons, on CGAL's constrained Delaunay triangulation and its
// Delaunay mesher. CGAL is used in this file only.
#include "powder/Render/OutlineTriangulation.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/Render/OutlineRings.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_criteria_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <exception>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Delaunay_mesh_vertex_base_2<Kernel>;
using FaceBase = CGAL::Delaunay_mesh_face_base_2<Kernel>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Crossing outlines are cut at their crossing points.
using Triangulation =
    CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure, CGAL::Exact_predicates_tag>;
using Criteria = CGAL::Delaunay_mesh_criteria_2<Triangulation>;
using Mesher = CGAL::Delaunay_mesher_2<Triangulation, Criteria>;
using Point = Kernel::Point_2;
using Segment = std::pair<std::size_t, std::size_t>;

// The default criteria: B = 0.125 bounds the shortest edge against the circumradius, so no angle is
// below arcsin(sqrt(B)), about 20.7 degrees; the triangles' size is not bounded.
constexpr double kShapeBound = 0.125;

// The edges of the outlines as index pairs into the point list, kept from call to call: one list for
// outline sets and one for single polygons.
std::unique_ptr<std::vector<Segment>> gpOutlineSegments;
std::unique_ptr<std::vector<Segment>> gpPolygonSegments;

std::vector<Segment>& SegmentBuffer(std::unique_ptr<std::vector<Segment>>& pBuffer)
{
    if (!pBuffer)
        pBuffer = std::make_unique<std::vector<Segment>>();
    pBuffer->clear();
    return *pBuffer;
}

struct TRings
{
    std::vector<Point> points;
    std::vector<Point> holeSeeds;
};

// Appends the ring's points and its closed chain of edges.
void AddRing(const std::vector<D3DXVECTOR2>& ring, TRings& rings, std::vector<Segment>& segments)
{
    const std::size_t f = rings.points.size();
    for (std::size_t i = 0; i < ring.size(); ++i)
    {
        rings.points.emplace_back(ring[i].x, ring[i].y);
        segments.emplace_back(f + i, i + 1 < ring.size() ? f + i + 1 : f);
    }
}

// The in-domain triangles of the refined mesh; 0 when refinement would pass the vertex limit.
int Mesh(const TRings& rings, const std::vector<Segment>& segments, DynArray<D3DXVECTOR2>& vertices,
         DynArray<unsigned long>& indices)
{
    Triangulation cdt;
    cdt.insert_constraints(rings.points.begin(), rings.points.end(), segments.begin(), segments.end());
    Mesher mesher(cdt, Criteria(kShapeBound));
    mesher.set_seeds(rings.holeSeeds.begin(), rings.holeSeeds.end(), false);
    mesher.init();
    // Step by step, so that outlines that would need an endless refinement stop at the limit.
    while (!mesher.is_refinement_done())
    {
        if (cdt.number_of_vertices() > static_cast<std::size_t>(kMaxMeshVertices))
        {
            DEBUG_LOG_AT("the outlines need more than %d vertices; the mesh is refused", kMaxMeshVertices);
            return 0;
        }
        mesher.step_by_step_refine_mesh();
    }
    if (cdt.number_of_vertices() > static_cast<std::size_t>(kMaxMeshVertices))
    {
        DEBUG_LOG_AT("the outlines need more than %d vertices; the mesh is refused", kMaxMeshVertices);
        return 0;
    }
    std::unordered_map<Triangulation::Vertex_handle, unsigned long> numbers;
    numbers.reserve(cdt.number_of_vertices());
    vertices.Resize(static_cast<int>(cdt.number_of_vertices()));
    unsigned long nNext = 0;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
    {
        numbers.emplace(v, nNext);
        vertices[static_cast<int>(nNext++)] =
            D3DXVECTOR2(static_cast<float>(v->point().x()), static_cast<float>(v->point().y()));
    }
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
    {
        if (!f->is_in_domain())
            continue;
        for (int k = 0; k < 3; ++k)
            indices.Add(numbers[f->vertex(k)]);
    }
    return indices.IsEmpty() ? 0 : 1;
}

int MeshOrRefuse(const TRings& rings, const std::vector<Segment>& segments, DynArray<D3DXVECTOR2>& vertices,
                 DynArray<unsigned long>& indices)
{
    int bMeshed = 0;
    try
    {
        bMeshed = Mesh(rings, segments, vertices, indices);
    }
    catch (const std::exception& error)
    {
        DEBUG_LOG_AT("the outlines could not be triangulated: %s", error.what());
        bMeshed = 0;
    }
    if (!bMeshed)
    {
        vertices.Resize(0);
        indices.Resize(0);
    }
    return bMeshed;
}
} // namespace

int TriangulateOutlines(const DynArray<DynArray<D3DXVECTOR2>>& outlines, DynArray<D3DXVECTOR2>& vertices,
                        DynArray<unsigned long>& indices)
{
    vertices.Resize(0);
    indices.Resize(0);
    std::vector<Segment>& segments = SegmentBuffer(gpOutlineSegments);
    TRings rings;
    for (int n = 0; n < outlines.GetSize(); ++n)
    {
        const std::vector<D3DXVECTOR2> ring = OutlineRing(outlines[n].GetData(), outlines[n].GetSize());
        if (ring.empty())
        {
            if (n == 0)
            {
                DEBUG_LOG_AT("the outer outline has fewer than three points; no mesh");
                return 0;
            }
            DEBUG_LOG_AT("outline %d has fewer than three points and is left out", n);
            continue;
        }
        if (n > 0)
        {
            D3DXVECTOR2 vSeed;
            if (!FindInteriorPoint(ring.data(), static_cast<int>(ring.size()), vSeed))
            {
                DEBUG_LOG_AT("hole %d encloses no area and is left out", n);
                continue;
            }
            rings.holeSeeds.emplace_back(vSeed.x, vSeed.y);
        }
        AddRing(ring, rings, segments);
    }
    if (rings.points.empty())
        return 0;
    return MeshOrRefuse(rings, segments, vertices, indices);
}

int TriangulatePolygon(const D3DXVECTOR2* pPoints, int nCount, DynArray<D3DXVECTOR2>& vertices,
                       DynArray<unsigned long>& indices)
{
    vertices.Resize(0);
    indices.Resize(0);
    std::vector<Segment>& segments = SegmentBuffer(gpPolygonSegments);
    const std::vector<D3DXVECTOR2> ring = OutlineRing(pPoints, nCount);
    if (ring.empty())
        return 0;
    TRings rings;
    AddRing(ring, rings, segments);
    return MeshOrRefuse(rings, segments, vertices, indices);
}

void FreeTriangulationBuffer()
{
    gpOutlineSegments.reset();
    gpPolygonSegments.reset();
}

bool HasTriangulationBuffer()
{
    return gpOutlineSegments != nullptr;
}
