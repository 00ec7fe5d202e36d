// The sample models: the LED panels are whole geometry files with their texture corners on vertices,
// and the sample scene reads back with every template the reader knows.

#include "coreengine/Graphics/Render/RenderGeometryFile.h"
#include "coreengine/Graphics/Render/RenderVertex.h"
#include "powder/Effects/TextModel.h"
#include "tools/modelgen/ModelDump.h"
#include "tools/modelgen/ModelFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

// Each panel file must parse and hold exactly three vertices on the corners (0, 0), (1, 0) and (0,
// 1). A missing corner gives fewer than 3 and a duplicated corner vertex gives more, so both fail.
TEST(ModelGen, TheLEDPanelsAreWholeGeometryFilesWithTheirTextureCorners)
{
    for (int n = 1; n <= modelgen::kPanelCount; ++n)
    {
        const std::vector<std::uint8_t> bytes = modelgen::LEDPanelFile(n);
        TRenderGeometryFile file;
        const char* pszReason = nullptr;
        // The assertion ends the test on a bad file, since the counts and the vertex pointer used
        // below are filled by the parser.
        ASSERT_TRUE(ParseRenderGeometryFile(bytes.data(), bytes.size(), &file, &pszReason)) << pszReason;
        int nCorners = 0;
        for (unsigned v = 0; v < file.nVertexCount; ++v)
        {
            TRenderVertex vertex;
            // The vertex is copied out because a byte pointer promises no alignment for the
            // struct.
            std::memcpy(&vertex, file.pVertexBytes + v * sizeof(TRenderVertex), sizeof(vertex));
            // The comparisons are exact, so a corner stored as 0.9999 does not count.
            const bool bCorner = (vertex.u0 == 0.0f || vertex.u0 == 1.0f) && vertex.v0 == 0.0f;
            nCorners += bCorner || (vertex.u0 == 0.0f && vertex.v0 == 1.0f) ? 1 : 0;
        }
        EXPECT_EQ(3, nCorners) << n;
        EXPECT_GT(file.nTriangleCount, 100u);
    }
}

TEST(ModelGen, TheSampleSceneReadsBackWhole)
{
    CTextModelScene scene;
    scene.LoadText(modelgen::SampleSceneText());
    EXPECT_EQ(std::string("MDL-Root"), scene.root.strName.c_str());
    // Sizes are asserted before the elements behind them are indexed; the other checks let the
    // test go on after a failure.
    ASSERT_EQ(2, scene.root.transform.curves.GetSize());
    EXPECT_EQ(6, scene.root.transform.curves[0].keyData.GetSize());
    EXPECT_EQ(10, scene.root.transform.curves[1].keyData.GetSize());
    EXPECT_EQ(4, scene.root.mesh.baseShape.positions.GetSize());
    ASSERT_EQ(3, scene.root.mesh.shapeKeys.GetSize());
    EXPECT_EQ(2, scene.root.mesh.shapeKeys[2].indices[1]);
    EXPECT_EQ(2, scene.root.mesh.nPolygonCount);
    EXPECT_EQ(8, scene.root.mesh.polygons.GetSize());
    ASSERT_EQ(1, scene.root.children.GetSize());
    ASSERT_EQ(1, scene.root.children[0].children.GetSize());
    EXPECT_EQ(std::string("MDL-Hand"), scene.root.children[0].children[0].strName.c_str());
    const std::string dump = modelgen::DumpScene(scene);
    // The four leading spaces show that the dump indents this grandchild of the root by its depth.
    EXPECT_NE(std::string::npos, dump.find("    model \"MDL-Hand\"")) << dump;
    EXPECT_NE(std::string::npos, dump.find("curve Root.rotz CUBIC")) << dump;
    EXPECT_NE(std::string::npos, dump.find("key \"SHP-Key1\" INDEXED, 2 positions")) << dump;
}

} // namespace
