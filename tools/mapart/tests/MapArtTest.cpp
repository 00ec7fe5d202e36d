/*
 * Checks the painter and the map reader at chosen pixels. The first two tests draw their own
 * outlines through FromPixels, one looking at the solid flags and the other at the painted
 * colours; the last reads the sample map from the source tree and sends its outlines through the
 * same SolidPixels.
 */
#include "tools/mapart/MapArtMap.h"
#include "tools/mapart/MapArtPainter.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <string>
#include <vector>

namespace
{

using mapart::kPictureHeight;
using mapart::kPictureWidth;
using mapart::TOutline;

// An outline given as the content files give it (pixels, y down), turned into level units.
TOutline FromPixels(const std::vector<float>& xy)
{
    // A y of 820 becomes 1080 - 820 = 260. The direction an outline has on screen stays the same
    // with y up, and the closing point is added here, so callers list each corner once. At least
    // one pair is needed, as front() of an empty vector is undefined.
    TOutline outline;
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
        outline.push_back({xy[i], float(kPictureHeight) - xy[i + 1]});
    outline.push_back(outline.front());
    return outline;
}

// Column first, then row counted from the top; neither is checked against the picture's size.
bool IsSolid(const std::vector<std::uint8_t>& solid, int c, int r)
{
    return solid[std::size_t(r) * kPictureWidth + std::size_t(c)] != 0;
}

struct TPixelCase
{
    const char* what;
    int c;
    int r;
    bool solid;
};

TEST(MapArt, OutlinesAreSolidOnTheSideBallsCannotReach)
{
    // A boundary traced clockwise on screen (solid outside), a platform and a slope counter-clockwise
    // (solid inside), as the sample map draws them.
    const std::vector<TOutline> outlines = {
        FromPixels({40, 40, 1879, 40, 1879, 1039, 40, 1039}),
        FromPixels({760, 820, 240, 820, 240, 860, 760, 860}),
        FromPixels({1700, 900, 1300, 740, 1300, 900}),
    };
    const std::vector<std::uint8_t> solid = mapart::SolidPixels(outlines);
    // The platform covers rows 820 to 859, so rows 818 and 861 are open. The slope climbs from y
    // 900 at x 1700 to y 740 at x 1300 and passes about y 820 at column 1500, between the two rows
    // tested there.
    const TPixelCase cases[] = {
        {"the wall beyond the boundary", 10, 500, true},
        {"the floor below the boundary", 960, 1070, true},
        {"the open middle", 960, 540, false},
        {"just above the platform", 500, 818, false},
        {"the platform's top row", 500, 820, true},
        {"inside the platform", 500, 850, true},
        {"just below the platform", 500, 861, false},
        {"under the slope's surface", 1500, 870, true},
        {"above the slope's surface", 1500, 800, false},
    };
    for (const TPixelCase& c : cases)
        EXPECT_EQ(c.solid, IsSolid(solid, c.c, c.r)) << c.what;
}

TEST(MapArt, SolidsAreStoneWithALitTopEdgeAndOpenPixelsShowTheBackground)
{
    // Solid in columns 200 to 799 and rows 400 to 599, which makes 599 the last row of the rim
    // test below.
    const std::vector<std::uint8_t> solid =
        mapart::SolidPixels({FromPixels({800, 400, 200, 400, 200, 600, 800, 600})});
    const mapart::TColours colours;
    const std::vector<std::uint32_t> texels = mapart::PaintPicture(solid, colours);
    const auto at = [&](int c, int r) { return texels[std::size_t(r) * kPictureWidth + std::size_t(c)]; };
    EXPECT_EQ(colours.dwLitEdge, at(500, 400)) << "the top row is lit";
    EXPECT_EQ(colours.dwRim, at(200, 500)) << "the left side is a dark rim";
    EXPECT_EQ(colours.dwRim, at(500, 599)) << "the bottom is a dark rim";
    // Deep enough inside that neither the 8 rows of the lit band nor the 3 pixels of the rim reach
    // it, so only the texture shows.
    const std::uint32_t stone = at(500, 500);
    EXPECT_EQ(0xFFu, stone >> 24);
    for (int shift : {0, 8, 16})
    {
        const int channel = int((stone >> shift) & 0xFF);
        const int fill = int((colours.dwFill >> shift) & 0xFF);
        // 20 is the furthest the texture can stray, 14 for the cell plus 6 for the pixel.
        EXPECT_NEAR(fill, channel, 20) << "the stone's texture strays a little from the fill colour";
    }
    // With a spacing of 120, column 1000 and row 300 are both off the grid lines, while column 960
    // = 8 x 120 is on one.
    EXPECT_EQ(0u, at(1000, 300)) << "open pixels are see-through";
    EXPECT_EQ(colours.dwGrid, at(960, 300)) << "but for the grid";
}

TEST(MapArt, TheSampleMapIsReadAsTheLevelLoadReadsIt)
{
    mapart::TMapSolids solids;
    std::string error;
    ASSERT_TRUE(
        mapart::ReadMapSolids(std::string(RE_SOURCE_DIR) + "/content/Data/Maps/Sample.XML", solids, error))
        << error;
    EXPECT_EQ("SampleFront.dds", solids.frontName);
    // Boundary, platform, slope and long slide; the lift moves and is drawn with its own picture.
    EXPECT_EQ(4u, solids.outlines.size());
    const std::vector<std::uint8_t> solid = mapart::SolidPixels(solids.outlines);
    EXPECT_TRUE(IsSolid(solid, 500, 830)) << "the platform";
    EXPECT_FALSE(IsSolid(solid, 500, 800)) << "the air above it";
    EXPECT_TRUE(IsSolid(solid, 960, 460)) << "the long slide over the lift";
    EXPECT_FALSE(IsSolid(solid, 960, 430)) << "the air above it";
    EXPECT_FALSE(IsSolid(solid, 960, 500)) << "and below it";
    EXPECT_TRUE(IsSolid(solid, 5, 5)) << "the wall";

    mapart::TMapSolids missing;
    // Reading must fail with a reason, and that reason has to contain the map's file name.
    EXPECT_FALSE(mapart::ReadMapSolids("NoSuchFolder/Maps/None.XML", missing, error));
    EXPECT_NE(std::string::npos, error.find("None.XML")) << error;
}

} // namespace
