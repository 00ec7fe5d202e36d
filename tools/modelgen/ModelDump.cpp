/*
 * Writes a parsed text model out as indented text. DumpScene prints the scene's head and hands the
 * root to DumpNode, which prints one model and then calls itself for each child, one level deeper.
 * All of them append to a single stream, so the order of calls is the order of the text.
 */
#include "tools/modelgen/ModelDump.h"

#include "powder/Effects/TextModel.h"

#include <sstream>

namespace modelgen
{
namespace
{
// Streaming a null char pointer is undefined, so a string whose c_str() is null is printed as
// empty.
const char* Name(const String& text)
{
    return text.c_str() ? text.c_str() : "";
}

const char* Interpolation(int nInterpolation)
{
    switch (nInterpolation)
    {
    case CTextModelCurve::kLinear:
        return "LINEAR";
    case CTextModelCurve::kCubic:
        return "CUBIC";
    default:
        return "unknown";
    }
}

// An indexed shape puts the index before each position, as in "1:(1, -1, 0)". If there are fewer
// indices than positions, the remaining positions are printed without one.
void DumpShape(std::ostringstream& out, const std::string& indent, const char* pszWhat,
               const CTextModelShape& shape)
{
    out << indent << pszWhat << " \"" << Name(shape.strName) << "\" "
        << (shape.bIndexed ? "INDEXED" : "ORDERED") << ", " << shape.positions.GetSize() << " positions:";
    for (int i = 0; i < shape.positions.GetSize(); ++i)
    {
        out << ' ';
        if (shape.bIndexed && i < shape.indices.GetSize())
            out << shape.indices[i] << ':';
        out << '(' << shape.positions[i].x << ", " << shape.positions[i].y << ", " << shape.positions[i].z
            << ')';
    }
    out << '\n';
}

void DumpNode(std::ostringstream& out, const CTextModelNode& node, int nDepth)
{
    const std::string indent(static_cast<std::size_t>(nDepth) * 2, ' ');
    out << indent << "model \"" << Name(node.strName) << "\"\n";
    const std::string inner = indent + "  ";
    if (node.transform.bRead)
    {
        out << inner << "transform:";
        for (float f : node.transform.afHead)
            out << ' ' << f;
        out << ", " << node.transform.curves.GetSize() << " curves\n";
    }
    // Outside the bRead test, so curves are listed even when the transform's head was not read.
    for (const CTextModelCurve& curve : node.transform.curves)
    {
        out << inner << "curve " << Name(curve.strTarget) << '.' << Name(curve.strName) << ' '
            << Interpolation(curve.nInterpolation) << ": " << curve.nCurveCount << " curves, "
            << curve.nValuesPerKey << " values a key, " << curve.nKeyCount << " keys:";
        for (float f : curve.keyData)
            out << ' ' << f;
        out << '\n';
    }
    const CTextModelMesh& mesh = node.mesh;
    // The name decides whether a model has a mesh: without one, its shapes and polygons are not
    // printed.
    if (mesh.strName.Length() > 0)
    {
        out << inner << "mesh \"" << Name(mesh.strName) << "\"\n";
        DumpShape(out, inner + "  ", "shape", mesh.baseShape);
        for (const CTextModelShape& key : mesh.shapeKeys)
            DumpShape(out, inner + "  ", "key", key);
        out << inner << "  " << mesh.nPolygonCount << " polygons:";
        // The list is flat, each polygon being a vertex count followed by that many indices: 3 0 1
        // 2 3 0 2 3 prints as [0 1 2] [0 2 3]. The count is always stepped over, so the loop ends
        // even on a count of 0, and the inner bound stops a count that runs past the end.
        for (int i = 0; i < mesh.polygons.GetSize();)
        {
            const int nVertices = mesh.polygons[i++];
            out << " [";
            for (int v = 0; v < nVertices && i < mesh.polygons.GetSize(); ++v)
                out << (v ? " " : "") << mesh.polygons[i++];
            out << ']';
        }
        out << '\n';
    }
    for (const CTextModelNode& child : node.children)
        DumpNode(out, child, nDepth + 1);
}
} // namespace

std::string DumpScene(const CTextModelScene& scene)
{
    // Floats appear in the stream's default form of six significant digits, so 1.0 is written as
    // 1.
    std::ostringstream out;
    out << "scene: " << scene.afHead[0] << ' ' << scene.afHead[1] << ' ' << scene.afHead[2] << '\n';
    DumpNode(out, scene.root, 0);
    return out.str();
}

} // namespace modelgen
