// The libFuzzer target of the camera's position file, the tracked boxes and the outline mesher. The
// entry point is compiled only into the fuzzer (RE_FUZZ_ENTRY); the test program replays the corpus.

#include "powder/fuzz/CameraDataFuzz.h"

#include "coreengine/XML/XMLParser.h"
#include "platform/win32/MessageBoxScript.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/TrackedBox.h"
#include "powder/Render/OutlineTriangulation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

// Outlines of the fuzz input stay small: a mesh of a few thousand points is refined in milliseconds.
constexpr int kMaxFuzzOutlines = 8;
// Has to stay a power of two, because MeshOutlines masks a count with kMaxFuzzPoints - 1; the mask
// lets through 0 to 255, so an outline never holds 256 points.
constexpr int kMaxFuzzPoints = 256;

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "camera data reader broke a rule: %s\n", rule);
        std::abort();
    }
}

// The parse result is ignored on purpose: malformed text may stop the parser anywhere, and the
// position must be finite whatever was read by then.
void ReadCamPosition(const std::uint8_t* data, std::size_t size)
{
    CFloatingCamera camera;
    CXMLParser parser;
    parser.SetCallback(&camera);
    parser.ParseBuffer(data, size);
    const D3DXVECTOR3& v = camera.GetDefaultPosition();
    Require(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z), "the default position is finite");
}

void ReadTrackedBox(const std::uint8_t* data, std::size_t size)
{
    MessageBoxScript boxes;
    CTrackedBox box;
    CXMLParser parser;
    parser.SetCallback(&box);
    parser.ParseBuffer(data, size);
    // The box is aligned with itself, so one input exercises both sides of the comparison.
    const int nRotation = box.AlignCorners(box);
    Require(nRotation >= 0 && nRotation < 4, "a rotation of the four corners");
}

void MeshOutlines(const std::uint8_t* data, std::size_t size)
{
    std::size_t at = 0;
    // Takes the next two bytes as a signed little-endian word, so FF FF reads as -1. At the end of
    // the input it returns false and leaves value alone; a single trailing byte is dropped.
    auto word = [&](int& value)
    {
        if (at + 2 > size)
            return false;
        value = static_cast<std::int16_t>(data[at] | (data[at + 1] << 8));
        at += 2;
        return true;
    };
    DynArray<DynArray<D3DXVECTOR2>> outlines;
    int nCount = 0;
    while (outlines.GetSize() < kMaxFuzzOutlines && word(nCount))
    {
        DynArray<D3DXVECTOR2>& outline = *outlines.AddNew();
        int x = 0;
        int y = 0;
        // The mask also tames negative and large counts: 300 gives 44 points, -1 gives 255, 256
        // gives an empty outline. The limit is tested before any word is taken, so the word after
        // the last pair is the next outline's count. An x without its y adds no point.
        for (int i = 0; i < (nCount & (kMaxFuzzPoints - 1)) && word(x) && word(y); ++i)
            outline.Add(D3DXVECTOR2(static_cast<float>(x), static_cast<float>(y)));
    }
    DynArray<D3DXVECTOR2> vertices;
    DynArray<unsigned long> indices;
    const int bMade = TriangulateOutlines(outlines, vertices, indices);
    // Together with the next check this admits only 0 and 1 as results, since any other value
    // would need indices both present and absent.
    Require(bMade == 0 || !indices.IsEmpty(), "a mesh has triangles");
    Require(bMade == 1 || (vertices.IsEmpty() && indices.IsEmpty()), "a refused mesh is empty");
    Require(indices.GetSize() % 3 == 0, "three indices a triangle");
    Require(vertices.GetSize() <= kMaxMeshVertices, "16-bit indices reach every vertex");
    for (unsigned long index : indices)
        Require(index < static_cast<unsigned long>(vertices.GetSize()), "indices name vertices");
}

} // namespace

int CameraDataFuzzOne(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // An unknown first byte is ignored, not reported. After a known one the rest may be zero bytes
    // long.
    switch (data[0])
    {
    case 'C':
        ReadCamPosition(data + 1, size - 1);
        break;
    case 'B':
        ReadTrackedBox(data + 1, size - 1);
        break;
    case 'M':
        MeshOutlines(data + 1, size - 1);
        break;
    default:
        break;
    }
    return 0;
}

#ifdef RE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return CameraDataFuzzOne(data, size);
}
#endif
