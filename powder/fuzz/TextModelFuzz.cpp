// The text model reader as a libFuzzer target. The entry point itself is compiled only into the
// fuzzer (RE_FUZZ_ENTRY); the test program replays the corpus through the same body.

#include "powder/fuzz/TextModelFuzz.h"

#include "powder/Effects/TextModel.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace
{
void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "text model reader broke a rule: %s\n", rule);
        std::abort();
    }
}

// Every entry kept came from at least one token, and every token takes at least one byte.
void CheckShape(const CTextModelShape& shape, std::size_t size)
{
    Require(static_cast<std::size_t>(shape.positions.GetSize()) <= size, "positions within the input");
    Require(shape.indices.IsEmpty() || shape.indices.GetSize() == shape.positions.GetSize(),
            "no indices, or one per position");
}

void CheckNode(const CTextModelNode& node, std::size_t size, int nDepth)
{
    Require(nDepth < CTextModelNode::kMostDepth, "nesting within the depth followed");
    for (const CTextModelCurve& curve : node.transform.curves)
        Require(static_cast<std::size_t>(curve.keyData.GetSize()) <= size, "key numbers within the input");
    Require(static_cast<std::size_t>(node.mesh.polygons.GetSize()) <= size, "polygons within the input");
    Require(static_cast<std::size_t>(node.mesh.shapeKeys.GetSize()) <= size, "keys within the input");
    CheckShape(node.mesh.baseShape, size);
    for (const CTextModelShape& key : node.mesh.shapeKeys)
        CheckShape(key, size);
    for (const CTextModelNode& child : node.children)
        CheckNode(child, size, nDepth + 1);
}
} // namespace

int TextModelFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CTextModelScene scene;
    scene.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckNode(scene.root, size, 0);
    return 0;
}

#ifdef RE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return TextModelFuzzOne(data, size);
}
#endif
