// The quality triangulation of outline polygons, on CGAL's constrained Delaunay triangulation and the
// levels of its Delaunay mesher. CGAL is used in this file only (and the two headers only it includes).
#include "powder/Render/OutlineTriangulation.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/Render/BadFaceHeap.h"
#include "powder/Render/KeptMeshBlocks.h"
#include "powder/Render/OutlineRings.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_criteria_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <boost/container/small_vector.hpp>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
// Each vertex carries its number in the mesh's vertex list.
using VertexBase = CNumberedVertexBase<Kernel, CGAL::Delaunay_mesh_vertex_base_2<Kernel>>;
using FaceBase = CHeapQueuedFaceBase<Kernel, CGAL::Delaunay_mesh_face_base_2<Kernel>>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Crossing outlines are cut at their crossing points.
using Triangulation =
    CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure, CGAL::Exact_predicates_tag>;
using Criteria = CGAL::Delaunay_mesh_criteria_2<Triangulation>;
} // namespace

// The refinement's conflict zones in small in-place arrays: CGAL's lists took a heap node for every face
// and edge of every zone. The same members and insertion as CGAL's own traits.
template <>
struct CGAL::Triangulation_mesher_level_traits_2<Triangulation> : public Triangulation_ref_impl<Triangulation>
{
    using Tr = Triangulation;
    using Point = Tr::Point;
    using Vertex_handle = Tr::Vertex_handle;
    using Face_handle = Tr::Face_handle;
    using Edge = Tr::Edge;
    using Triangulation_ref_impl<Tr>::triangulation_ref_impl;

    explicit Triangulation_mesher_level_traits_2(Tr& cdt) : Triangulation_ref_impl<Tr>(cdt) {}

    struct Zone
    {
        using Faces = boost::container::small_vector<Face_handle, 16>;
        using Edges = boost::container::small_vector<Edge, 16>;
        using Faces_iterator = Faces::iterator;
        using Edges_iterator = Edges::iterator;

        Tr::Locate_type locate_type;
        Face_handle fh;
        int i;
        Face_handle parent_face;
        Faces faces;
        Edges boundary_edges;
    };

    Vertex_handle insert_impl(const Point& p, Zone& zone)
    {
        if (zone.locate_type == Tr::VERTEX)
            return zone.fh->vertex(zone.i);
        return triangulation_ref_impl().star_hole(p, zone.boundary_edges.begin(), zone.boundary_edges.end(),
                                                  zone.faces.begin(), zone.faces.end());
    }
};

namespace
{
// CGAL's Delaunay mesher put together from its own levels, with the bad faces in a heap (BadFaceHeap.h).
using Clusters = CGAL::Mesh_2::Clusters<Triangulation>;
using EdgeLevel =
    CGAL::Mesh_2::Refine_edges_with_clusters<Triangulation,
                                             CGAL::Mesh_2::Is_locally_conforming_Gabriel<Triangulation>>;
using FaceLevel = CGAL::Mesh_2::Refine_faces<Triangulation, Criteria, EdgeLevel,
                                             CBadFaceHeap<Triangulation, Criteria, EdgeLevel>>;
using LevelVisitor = CGAL::Mesh_2::Refine_edges_visitor_from_faces<FaceLevel>;
using Point = Kernel::Point_2;
using Segment = std::pair<std::size_t, std::size_t>;

// The default criteria: B = 0.125 bounds the shortest edge against the circumradius, so no angle is
// below arcsin(sqrt(B)), about 20.7 degrees; the triangles' size is not bounded.
constexpr double kShapeBound = 0.125;

// The edges of the outlines as index pairs into the point list, kept from call to call: one list for
// outline sets and one for single polygons.
std::unique_ptr<std::vector<Segment>> gpOutlineSegments;
std::unique_ptr<std::vector<Segment>> gpPolygonSegments;

// The bad-face heap's storage, kept like the edge lists.
using HeapStorage = CBadFaceHeap<Triangulation, Criteria, EdgeLevel>::TStorage;
std::unique_ptr<HeapStorage> gpHeapStorage;

HeapStorage& KeptHeapStorage()
{
    if (!gpHeapStorage)
        gpHeapStorage = std::make_unique<HeapStorage>();
    return *gpHeapStorage;
}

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

// The refinement, on the triangulation of the outlines, with the faces outside the outer outline and
// inside the holes out of the domain.
class CQualityRefinement
{
public:
    CQualityRefinement(Triangulation& cdt, const std::vector<Point>& holeSeeds)
        : m_Criteria(kShapeBound), m_Clusters(cdt), m_Edges(cdt, m_Clusters, m_NullLevel),
          m_Faces(cdt, m_Criteria, m_Edges), m_Visitor(m_Faces, m_Edges, m_NullVisitor)
    {
        m_Faces.SwapStorage(KeptHeapStorage());
        CGAL::Delaunay_mesher_2<Triangulation, Criteria>::mark_facets(cdt, holeSeeds.begin(), holeSeeds.end(),
                                                                      false);
        m_Clusters.create_clusters();
        m_Edges.scan_triangulation();
        m_Faces.scan_triangulation();
    }
    ~CQualityRefinement() { m_Faces.SwapStorage(KeptHeapStorage()); }
    CQualityRefinement(const CQualityRefinement&) = delete;
    CQualityRefinement& operator=(const CQualityRefinement&) = delete;

    bool IsDone() { return m_Faces.is_algorithm_done(); }
    // Inserts one point (an edge's split point or a bad face's centre).
    void Step() { m_Faces.try_to_insert_one_point(m_Visitor); }

private:
    Criteria m_Criteria;
    CGAL::Null_mesher_level m_NullLevel;
    CGAL::Null_mesh_visitor m_NullVisitor;
    Clusters m_Clusters;
    EdgeLevel m_Edges;
    FaceLevel m_Faces;
    LevelVisitor m_Visitor;
};

bool TooManyVertices(const Triangulation& cdt)
{
    if (cdt.number_of_vertices() <= static_cast<std::size_t>(kMaxMeshVertices))
        return false;
    DEBUG_LOG_AT("the outlines need more than %d vertices; the mesh is refused", kMaxMeshVertices);
    return true;
}

// The vertices in the triangulation's order and the in-domain triangles over them.
void CopyMesh(Triangulation& cdt, DynArray<D3DXVECTOR2>& vertices, DynArray<unsigned long>& indices)
{
    vertices.Resize(static_cast<int>(cdt.number_of_vertices()));
    D3DXVECTOR2* pVertex = vertices.GetData();
    unsigned long nNext = 0;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
    {
        v->m_nNumber = nNext++;
        *pVertex++ = D3DXVECTOR2(static_cast<float>(v->point().x()), static_cast<float>(v->point().y()));
    }
    int nInDomain = 0;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
        nInDomain += f->is_in_domain() ? 1 : 0;
    indices.Resize(3 * nInDomain);
    unsigned long* pIndex = indices.GetData();
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
    {
        if (!f->is_in_domain())
            continue;
        for (int k = 0; k < 3; ++k)
            *pIndex++ = f->vertex(k)->m_nNumber;
    }
}

// The in-domain triangles of the refined mesh; 0 when refinement would pass the vertex limit.
int Mesh(const TRings& rings, const std::vector<Segment>& segments, DynArray<D3DXVECTOR2>& vertices,
         DynArray<unsigned long>& indices)
{
    Triangulation cdt;
    cdt.insert_constraints(rings.points.begin(), rings.points.end(), segments.begin(), segments.end());
    CQualityRefinement refinement(cdt, rings.holeSeeds);
    // Step by step, so that outlines that would need an endless refinement stop at the limit.
    while (!refinement.IsDone())
    {
        if (TooManyVertices(cdt))
            return 0;
        refinement.Step();
    }
    if (TooManyVertices(cdt))
        return 0;
    CopyMesh(cdt, vertices, indices);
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

namespace
{
struct TKeptBlock
{
    std::size_t nBytes;
    void* p;
};

// The blocks handed back, freed at the latest when the program ends.
struct TKeptBlockList
{
    std::vector<TKeptBlock> blocks;

    TKeptBlockList() = default;
    TKeptBlockList(const TKeptBlockList&) = delete;
    TKeptBlockList& operator=(const TKeptBlockList&) = delete;
    ~TKeptBlockList() { FreeAll(); }

    void FreeAll()
    {
        for (const TKeptBlock& block : blocks)
            ::operator delete(block.p);
        blocks.clear();
        blocks.shrink_to_fit();
    }
};
TKeptBlockList gKeptBlocks;
} // namespace

void* CKeptMeshBlocks::Take(std::size_t nBytes)
{
    std::vector<TKeptBlock>& blocks = gKeptBlocks.blocks;
    for (std::size_t i = blocks.size(); i-- > 0;)
    {
        if (blocks[i].nBytes != nBytes)
            continue;
        void* p = blocks[i].p;
        blocks[i] = blocks.back();
        blocks.pop_back();
        return p;
    }
    return ::operator new(nBytes);
}

void CKeptMeshBlocks::Give(void* p, std::size_t nBytes)
{
    gKeptBlocks.blocks.push_back(TKeptBlock{nBytes, p});
}

void CKeptMeshBlocks::FreeAll()
{
    gKeptBlocks.FreeAll();
}

bool CKeptMeshBlocks::IsEmpty()
{
    return gKeptBlocks.blocks.empty();
}

namespace
{
std::unique_ptr<TKeptOutlineMesh> gpKeptMesh;
} // namespace

TKeptOutlineMesh& KeptOutlineMesh()
{
    if (!gpKeptMesh)
        gpKeptMesh = std::make_unique<TKeptOutlineMesh>();
    return *gpKeptMesh;
}

void FreeTriangulationBuffer()
{
    gpOutlineSegments.reset();
    gpPolygonSegments.reset();
    gpHeapStorage.reset();
    gpKeptMesh.reset();
    CKeptMeshBlocks::FreeAll();
}

bool HasTriangulationBuffer()
{
    return gpOutlineSegments != nullptr;
}
