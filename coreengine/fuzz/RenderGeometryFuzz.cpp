/*
 * Gives the same bytes to the file reader and to a render object and aborts when the two results
 * do not fit together. Each input gets a new object with a known triangle: after a refusal that
 * triangle is looked for again, after an acceptance the object is compared with what the reader
 * returned.
 */
#include "coreengine/fuzz/RenderGeometryFuzz.h"

#include "coreengine/Graphics/Render/RenderGeometryFile.h"
#include "coreengine/Graphics/Render/RenderObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

void Require(bool rule, const char* what)
{
    if (!rule)
    {
        std::fprintf(stderr, "render geometry fuzz: %s\n", what);
        std::abort();
    }
}

struct DeleteObject
{
    void operator()(CRenderObject* object) const { delete object; }
};

// A triangle the object holds before each input, so a refusal can be seen to change nothing.
void GiveStartingGeometry(CRenderObject& object)
{
    // Sets x to 0.5, 1.5 and 2.5 and the first index to 2; the refusal check looks for the 2.5 and
    // the 2, so change both places together.
    object.CreateGeometry(3, 1);
    for (unsigned i = 0; i < 3; ++i)
        object.GetVertices()[i].x = static_cast<float>(i) + 0.5f;
    object.GetIndices()[0] = 2;
}

} // namespace

int RenderGeometryFuzzOne(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<CRenderObject, DeleteObject> object(new CRenderObject());
    Require(object != nullptr, "no render object");
    GiveStartingGeometry(*object);

    TRenderGeometryFile geometry;
    const bool accepted = ParseRenderGeometryFile(data, size, &geometry, nullptr);
    const int loaded = object->LoadGeometryFromMemory(data, size);
    // Only a return of exactly 1 counts as loaded.
    Require(accepted == (loaded == 1), "the reader and the object disagree");
    if (!accepted)
    {
        Require(object->GetVertexCount() == 3 && object->GetTriangleCount() == 1,
                "a refusal changed the counts");
        Require(object->GetVertices()[2].x == 2.5f && object->GetIndices()[0] == 2,
                "a refusal changed the data");
        return 0;
    }
    // Widened to 64 bits before the size products below are formed.
    const std::uint64_t n = geometry.nVertexCount;
    const std::uint64_t t = geometry.nTriangleCount;
    Require(size == kRenderGeometryHeaderBytes + n * sizeof(TRenderVertex) + t * kRenderIndexBytesPerTriangle,
            "a file was taken whose size is not its header's");
    Require(object->GetVertexCount() == n && object->GetTriangleCount() == t,
            "the object holds other counts");
    // With no vertices every index fails, so such a file may hold no triangles either.
    for (std::uint64_t i = 0; i < t * 3; ++i)
        Require(object->GetIndices()[i] < n, "an index outside the vertices was taken");
    // Skipped for no vertices, since memcmp needs valid pointers even for zero bytes.
    if (n)
        Require(std::memcmp(object->GetVertices(), geometry.pVertexBytes, n * sizeof(TRenderVertex)) == 0,
                "the vertices differ from the file's");
    return 0;
}

#if defined(RE_FUZZ_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return RenderGeometryFuzzOne(data, size);
}
#endif
