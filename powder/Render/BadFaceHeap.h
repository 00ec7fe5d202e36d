#pragma once

// The face level of CGAL's 2D Delaunay refinement with its bad faces in a binary heap. CGAL's own face
// level keeps them in a two-way tree map keyed by the faces' corner points, and its insertions and
// removals were most of the refinement's time. The heap hands the faces out in the same order (the
// worst shape first, among equal shapes the one queued first) and skips a face queued twice as CGAL's
// map does, so the refined mesh is the same triangle for triangle. Removed entries stay in the heap
// and are dropped when they reach its top; a table of live entries tells them apart without reading
// the face, which may have been destroyed since.
//
// Included by the outline triangulation alone (CGAL lives in that one file).

#include <CGAL/Mesh_2/Face_badness.h>
#include <CGAL/Mesher_level_default_implementations.h>
#include <CGAL/Meshes/Triangulation_mesher_level_traits_2.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// A mesh face that knows its live entry in the bad-face heap (0: none). New faces start with none, also
// when the triangulation hands out the slot of a destroyed face again.
template <class Gt, class Fb> class CHeapQueuedFaceBase : public Fb
{
public:
    template <typename Tds2> struct Rebind_TDS
    {
        using Other = CHeapQueuedFaceBase<Gt, typename Fb::template Rebind_TDS<Tds2>::Other>;
    };
    using Fb::Fb;

    std::uint32_t m_nHeapEntry = 0;
};

// The base of CGAL::Mesh_2::Refine_faces: the same hooks as CGAL's Refine_faces_base, over the heap.
template <typename Tr, typename Criteria, typename Previous>
class CBadFaceHeap : public CGAL::Triangulation_mesher_level_traits_2<Tr>,
                     public CGAL::No_test_point_conflict,
                     public CGAL::No_after_no_insertion
{
    using Traits = CGAL::Triangulation_mesher_level_traits_2<Tr>;
    using Vertex_handle = typename Tr::Vertex_handle;
    using Face_handle = typename Tr::Face_handle;
    using Point = typename Tr::Point;
    using Zone = typename Traits::Zone;
    using Quality = typename Criteria::Quality;

    struct TEntry
    {
        Quality quality;
        std::uint32_t nEntry;
        Face_handle face;
    };
    // Heap order: the top is the smallest quality, the earliest entry among equals.
    static bool PopsAfter(const TEntry& a, const TEntry& b)
    {
        return b.quality < a.quality || (!(a.quality < b.quality) && a.nEntry > b.nEntry);
    }

public:
    using Traits::triangulation_ref_impl;

    // The heap and its table of live entries; SwapStorage lends the level storage kept from an earlier
    // refinement, so that a large heap does not take fresh memory every time.
    struct TStorage
    {
        std::vector<TEntry> heap;
        // Per entry number: 1 while its face is still queued under it.
        std::vector<std::uint8_t> live;
    };
    void SwapStorage(TStorage& storage) { std::swap(m_Storage, storage); }

    // Refine_faces names this type for its debugging views of the queue, which are never used here.
    struct Bad_faces
    {
        using Direct_entry = std::pair<Face_handle, Quality>;
        using const_iterator = const Direct_entry*;
    };

    CBadFaceHeap(Tr& cdt, Criteria& criteria, Previous& previous)
        : Traits(cdt), m_Criteria(criteria), m_Previous(previous)
    {
    }

    void scan_triangulation_impl()
    {
        m_Storage.heap.clear();
        m_Storage.live.assign(1, 0);
        Tr& cdt = triangulation_ref_impl();
        for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
        {
            if (f->is_in_domain())
                PushIfBad(f);
        }
    }

    Zone conflicts_zone_impl(const Point& p, Face_handle fh)
    {
        Zone zone;
        Tr& cdt = triangulation_ref_impl();
        zone.fh = cdt.locate(p, zone.locate_type, zone.i, fh);
        zone.parent_face = fh;
        cdt.get_conflicts_and_boundary(p, std::back_inserter(zone.faces),
                                       std::back_inserter(zone.boundary_edges), fh);
        return zone;
    }

    bool no_longer_element_to_refine_impl()
    {
        DropDeadTop();
        return m_Storage.heap.empty();
    }

    Face_handle get_next_element_impl()
    {
        DropDeadTop();
        m_CurrentBadness = m_Criteria.is_bad_object()(m_Storage.heap.front().quality);
        return m_Storage.heap.front().face;
    }

    void pop_next_element_impl()
    {
        DropDeadTop();
        Forget(m_Storage.heap.front().face);
        std::pop_heap(m_Storage.heap.begin(), m_Storage.heap.end(), PopsAfter);
        m_Storage.heap.pop_back();
    }

    Point refinement_point_impl(const Face_handle& f) const
    {
        return triangulation_ref_impl().circumcenter(f);
    }

    void before_conflicts_impl(const Face_handle&, const Point&)
    {
        m_Previous.set_imperative_refinement(m_CurrentBadness == CGAL::Mesh_2::IMPERATIVELY_BAD);
    }

    // The faces about to be replaced leave the queue and the domain; the new star is marked after.
    void before_insertion_impl(const Face_handle&, const Point&, Zone& zone)
    {
        for (const Face_handle& f : zone.faces)
        {
            if (f->is_in_domain())
                remove_bad_face(f);
            f->set_in_domain(false);
        }
    }

    void after_insertion_impl(const Vertex_handle& v)
    {
        auto fc = triangulation_ref_impl().incident_faces(v);
        const auto fcBegin = fc;
        do
        {
            fc->set_in_domain(true);
        } while (++fc != fcBegin);
        compute_new_bad_faces(v);
    }

    // The edge level's visitor calls these two after splitting a constrained edge.
    void compute_new_bad_faces(Vertex_handle v)
    {
        Tr& cdt = triangulation_ref_impl();
        auto fc = cdt.incident_faces(v);
        const auto fcBegin = fc;
        do
        {
            if (!cdt.is_infinite(fc) && fc->is_in_domain())
                PushIfBad(fc);
        } while (++fc != fcBegin);
    }

    void remove_bad_face(Face_handle fh)
    {
        if (fh->m_nHeapEntry != 0)
            Forget(fh);
    }

protected:
    Criteria& m_Criteria;
    Previous& m_Previous;

private:
    void PushIfBad(Face_handle fh)
    {
        Quality quality;
        if (m_Criteria.is_bad_object()(fh, quality) == CGAL::Mesh_2::NOT_BAD || fh->m_nHeapEntry != 0)
            return;
        const auto nEntry = static_cast<std::uint32_t>(m_Storage.live.size());
        m_Storage.live.push_back(1);
        fh->m_nHeapEntry = nEntry;
        m_Storage.heap.push_back(TEntry{quality, nEntry, fh});
        std::push_heap(m_Storage.heap.begin(), m_Storage.heap.end(), PopsAfter);
    }

    void Forget(Face_handle fh)
    {
        m_Storage.live[fh->m_nHeapEntry] = 0;
        fh->m_nHeapEntry = 0;
    }

    void DropDeadTop()
    {
        while (!m_Storage.heap.empty() && !m_Storage.live[m_Storage.heap.front().nEntry])
        {
            std::pop_heap(m_Storage.heap.begin(), m_Storage.heap.end(), PopsAfter);
            m_Storage.heap.pop_back();
        }
    }

    TStorage m_Storage;
    CGAL::Mesh_2::Face_badness m_CurrentBadness = CGAL::Mesh_2::NOT_BAD;
};
