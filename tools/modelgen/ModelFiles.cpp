/*
 * Generates sample model files from code: panel meshes in the render geometry format and one scene
 * in the text model format. WriteSampleModels drives it, building each file completely in memory
 * through LEDPanelFile or SampleSceneText and then passing it to WriteFile. The panels are grids
 * whose vertices and indices are made separately and must agree on the row and column counts.
 */
#include "tools/modelgen/ModelFiles.h"

#include "coreengine/Graphics/Render/RenderGeometryFile.h"
#include "coreengine/Graphics/Render/RenderVertex.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace modelgen
{
namespace
{
// 17 x 9 vertices make 16 x 8 quads. The odd count puts one column exactly in the middle, where
// the curved panel bows furthest.
constexpr unsigned kColumns = 17;
constexpr unsigned kRows = 9;
constexpr float kPanelWidth = 120.0f;
constexpr float kPanelHeight = 64.0f;
constexpr float kPi = 3.14159265358979f;
// How far behind the level's plane the panels' nearest edges stand.
constexpr float kPanelDepth = 10.0f;

// A panel of columns x rows vertices, u along its width and v down its height, behind the level's
// plane (the camera looks down -z). The flat one stands left of the middle, the curved one right of
// it, bowing back in its middle; each is turned 20 degrees so that their inner edges lie deepest and
// the two face each other. The third is flat and square to the camera, in the middle, a panel's
// height off the other two and set further back, so that three screens can be told apart.
std::vector<TRenderVertex> PanelVertices(int nPanel)
{
    std::vector<TRenderVertex> vertices;
    const bool bTop = nPanel == 3;
    const float fTurn = bTop ? 0.0f : 20.0f * kPi / 180.0f;
    // Left edges. Turned by 20 degrees, a panel is about 113 wide in x, so the first spans -150 to
    // about -37 and the second 30 to about 143; the third spans -60 to 60.
    const float fLeft = nPanel == 1 ? -150.0f : (bTop ? -kPanelWidth * 0.5f : 30.0f);
    // The third panel's lower edge lies at 72 - 32 = 40, which is 8 above the upper edge of the
    // other two at 32.
    const float fRaise = bTop ? kPanelHeight + 8.0f : 0.0f;
    // 120 x sin 20 degrees is about 41, so the third panel stands as deep as the inner edges of
    // the turned ones.
    const float fBehind = bTop ? kPanelWidth * std::sin(20.0f * kPi / 180.0f) : 0.0f;
    for (unsigned r = 0; r < kRows; ++r)
    {
        for (unsigned c = 0; c < kColumns; ++c)
        {
            const float u = static_cast<float>(c) / (kColumns - 1);
            const float v = static_cast<float>(r) / (kRows - 1);
            const float fAlong = u * kPanelWidth;
            // Distance from the panel's outer edge, which is the left one on the first panel and
            // the right one on the second. Depth grows with it, and that turns the two towards
            // each other.
            const float fInward = nPanel == 1 ? fAlong : kPanelWidth - fAlong;
            // The sine is 0 at both edges and 1 in the middle, so the bow adds 12 units of depth
            // there and leaves the edges where they are.
            const float fBow = nPanel == 2 ? 12.0f * std::sin(u * kPi) : 0.0f;
            // Starts from a copy of the fresh vertex, so members not set below keep its values.
            TRenderVertex vertex = kFreshRenderVertex;
            vertex.x = fLeft + fAlong * std::cos(fTurn);
            vertex.y = fRaise + kPanelHeight * 0.5f - v * kPanelHeight;
            vertex.z = -(kPanelDepth + fBehind + fInward * std::sin(fTurn) + fBow);
            vertex.nz = -1.0f;
            vertex.color = 0xFFFFFFFFu;
            vertex.u0 = u;
            vertex.v0 = v;
            vertices.push_back(vertex);
        }
    }
    return vertices;
}

std::vector<std::uint16_t> PanelIndices()
{
    std::vector<std::uint16_t> indices;
    for (unsigned r = 0; r + 1 < kRows; ++r)
    {
        for (unsigned c = 0; c + 1 < kColumns; ++c)
        {
            // Vertices are numbered row by row as PanelVertices pushes them, so the one below is
            // 17 further on. The highest index, 8 x 17 + 16 = 152, fits easily in 16 bits.
            const auto i = static_cast<std::uint16_t>(r * kColumns + c);
            const auto below = static_cast<std::uint16_t>(i + kColumns);
            // Two triangles for each quad, both turning the same way: the first quad gives 0, 1,
            // 17 and 1, 18, 17. The whole panel has 16 x 8 x 6 = 768 indices.
            for (std::uint16_t index :
                 {i, static_cast<std::uint16_t>(i + 1), below, static_cast<std::uint16_t>(i + 1),
                  static_cast<std::uint16_t>(below + 1), below})
                indices.push_back(index);
        }
    }
    return indices;
}

// Whether the folder could be made is not asked: if it is missing the file does not open, the
// stream stays failed and the test after the write reports it. pError may be null when the caller
// wants no reason.
bool WriteFile(const std::filesystem::path& path, const void* pData, std::size_t size, std::string* pError)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(pData), static_cast<std::streamsize>(size));
    if (!out)
    {
        if (pError)
            *pError = "cannot write " + path.string();
        return false;
    }
    return true;
}

void AppendTransform(std::ostringstream& out, const char* pszIndent, float fX, bool bCurves)
{
    out << pszIndent << "XSI_Transform {\n"
        << pszIndent << "  1.0, 1.0, 1.0, 0.0, 0.0, 0.0,\n"
        << pszIndent << "  \"MATRIX\",";
    // 37 numbers: fX at place 3, 1 at every place divisible by 5 and 0 elsewhere, so the row
    // starts 1, 0, 0, fX, 0, 1.
    for (int i = 0; i < 37; ++i)
        out << ' ' << (i == 3 ? fX : (i % 5 == 0 ? 1.0f : 0.0f)) << ',';
    out << '\n';
    if (bCurves)
    {
        // The counts have to match the numbers that follow: "1, 3" is one value at each of three
        // keys, "4, 2" four values at each of two, every key led by its own position. Both curves
        // name "Root" as their target, so they suit the root model's transform.
        out << pszIndent << "  SI_FCurve {\n"
            << pszIndent << "    \""
            << "Root"
            << "\", \"posx\", \"LINEAR\", 1, 1, 3,\n"
            << pszIndent << "    0, 0.0, 15, 40.0, 30, 0.0,\n"
            << pszIndent << "  }\n"
            << pszIndent << "  SI_FCurve {\n"
            << pszIndent << "    \"Root\", \"rotz\", \"CUBIC\", 1, 4, 2,\n"
            << pszIndent << "    0, 0.0, 0.0, 0.0, 0.0,\n"
            << pszIndent << "    30, 90.0, 0.0, 0.0, 0.0,\n"
            << pszIndent << "  }\n";
    }
    out << pszIndent << "}\n";
}
} // namespace

std::vector<std::uint8_t> LEDPanelFile(int nPanel)
{
    return WriteRenderGeometryFile(PanelVertices(nPanel), PanelIndices());
}

// Root holds the curves and the mesh, Arm sits inside Root and Hand inside Arm. The braces are
// opened and closed in different appends, so a piece added or moved must keep them balanced.
std::string SampleSceneText()
{
    std::ostringstream out;
    out << "xsi 0300txt 0032\n\n"
        << "SI_Scene {\n  0.0, 30.0, 30.0,\n}\n\n"
        << "SI_Model MDL-Root {\n";
    AppendTransform(out, "  ", 0.0f, true);
    out << "  XSI_Mesh MSH-Body {\n"
        << "    XSI_Shape SHP-Body {\n      \"ORDERED\",\n"
        << "      XSI_SubComponentAttributeList position { \"POSITION\", \"FLOAT3\", 4,\n"
        << "        -1.0, -1.0, 0.0,\n        1.0, -1.0, 0.0,\n        1.0, 1.0, 0.0,\n        -1.0, 1.0, "
           "0.0,\n"
        << "      }\n"
        << "      XSI_SubComponentAttributeList normal { \"NORMAL\", \"FLOAT3\", 1, 0.0, 0.0, 1.0, }\n"
        << "    }\n"
        << "    XSI_ShapeAnimation SHP-Anim {\n      \"LINEAR\", 3,\n";
    // Each key lists only points 1 and 2 of the four, led by their index, and lifts them by 0, 0.5
    // and 1. Point 1 therefore goes from y -1 to 0 and point 2 from 1 to 2, the first key matching
    // the base shape.
    for (int k = 0; k < 3; ++k)
    {
        out << "      XSI_Shape SHP-Key" << k << " {\n        \"INDEXED\",\n"
            << "        XSI_SubComponentAttributeList position { \"POSITION\", \"FLOAT3\", 2,\n"
            << "          1, 1.0, " << -1.0f + 0.5f * static_cast<float>(k) << ", 0.0,\n"
            << "          2, 1.0, " << 1.0f + 0.5f * static_cast<float>(k) << ", 0.0,\n"
            << "        }\n      }\n";
    }
    // In a polygon the count 3 is followed by pairs of position and normal index. The corners are
    // 0 1 2 and 0 2 3, two halves of one square, and the normal index stays 0 because only one
    // normal is written.
    out << "    }\n"
        << "    XSI_PolygonList polygons {\n      1, \"NORMAL\", \"TRIANGLES\", 2, 2,\n"
        << "      3, 0, 0, 1, 0, 2, 0,\n"
        << "      3, 0, 0, 2, 0, 3, 0,\n"
        << "    }\n"
        << "    MaterialBlock { notes { \"blocks the reader does not know are passed over\" } }\n"
        << "  }\n"
        << "  SI_Model MDL-Arm {\n";
    AppendTransform(out, "    ", 2.0f, false);
    out << "    SI_Model MDL-Hand {\n";
    AppendTransform(out, "      ", 1.0f, false);
    out << "    }\n  }\n}\n";
    return out.str();
}

// Stops at the first file that fails; those already written stay on disk.
bool WriteSampleModels(const std::string& dataFolder, std::string* pError)
{
    const std::filesystem::path data(dataFolder);
    for (int n = 1; n <= kPanelCount; ++n)
    {
        const std::vector<std::uint8_t> file = LEDPanelFile(n);
        const std::string name = "LEDSample0" + std::to_string(n) + ".CMF";
        // An empty buffer is treated as a panel that could not be built, and is refused before any
        // file is created for it.
        if (file.empty() || !WriteFile(data / "CMF" / name, file.data(), file.size(), pError))
            return false;
    }
    const std::string text = SampleSceneText();
    return WriteFile(data / "Models" / "Sample01.txt", text.data(), text.size(), pError);
}

} // namespace modelgen
