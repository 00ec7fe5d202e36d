#pragma once

// The outline mesher's triangulation storage, kept from call to call. A triangulation takes its vertices
// and faces in blocks of the same growing sizes every time; blocks fresh from the system cost a page
// fault per page, which made a third of a mesh's time. The blocks handed back are kept until
// FreeTriangulationBuffer frees them.
//
// Main thread only, like the rest of the mesher. Included by the outline triangulation (and its test
// against CGAL's stock mesher).

#include <cstddef>
#include <memory>

#include "powder/Render/BadFaceHeap.h"

#include <CGAL/tags.h>

// The kept blocks, by their size in bytes.
class CKeptMeshBlocks
{
public:
    static void* Take(std::size_t nBytes);
    static void Give(void* p, std::size_t nBytes);
    static void FreeAll();
    static bool IsEmpty();
};

template <class T> class CKeptBlockAllocator
{
public:
    using value_type = T;

    CKeptBlockAllocator() = default;
    template <class U> explicit CKeptBlockAllocator(const CKeptBlockAllocator<U>&) {}

    T* allocate(std::size_t n) { return static_cast<T*>(CKeptMeshBlocks::Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { CKeptMeshBlocks::Give(p, n * sizeof(T)); }

    friend bool operator==(const CKeptBlockAllocator&, const CKeptBlockAllocator&) { return true; }
    friend bool operator!=(const CKeptBlockAllocator&, const CKeptBlockAllocator&) { return false; }
};

// A mesh vertex with its number in the mesh's vertex list, and a creation stamp: CGAL orders vertex
// handles (the refinement's clusters of small angles among them) by stamp where a vertex has one and
// by address where not, and addresses made the mesh depend on where the allocator put the blocks.
template <class Gt, class Vb> class CNumberedVertexBase : public Vb
{
public:
    template <typename Tds2> struct Rebind_TDS
    {
        using Other = CNumberedVertexBase<Gt, typename Vb::template Rebind_TDS<Tds2>::Other>;
    };
    using Vb::Vb;

    using Has_timestamp = CGAL::Tag_true;
    std::size_t time_stamp() const { return m_nTimeStamp; }
    void set_time_stamp(const std::size_t& nStamp) { m_nTimeStamp = nStamp; }

    unsigned long m_nNumber = 0;

private:
    // Unstamped until the triangulation stamps it on creation.
    std::size_t m_nTimeStamp = static_cast<std::size_t>(-1);
};

// CGAL's triangulation keeps its vertices and faces in containers that allocate through std::allocator
// of the record type; for the mesher's own records that is the kept blocks.
template <class Gt, class Vb>
class std::allocator<CNumberedVertexBase<Gt, Vb>> : public CKeptBlockAllocator<CNumberedVertexBase<Gt, Vb>>
{
public:
    allocator() = default;
    template <class U> allocator(const allocator<U>&) {}
};

template <class Gt, class Fb>
class std::allocator<CHeapQueuedFaceBase<Gt, Fb>> : public CKeptBlockAllocator<CHeapQueuedFaceBase<Gt, Fb>>
{
public:
    allocator() = default;
    template <class U> allocator(const allocator<U>&) {}
};
