// Tracked four-corner boxes: read from an outline file, matched corner for corner to another box.
#include "powder/Effects/TrackedBox.h"
#include "platform/win32/MessageBoxScript.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <string>

namespace
{

std::string BoxFile(const char* pszCount, const char* pszData)
{
    return std::string("<Box>\n  <color>FFFFFF</color>\n  <count>") + pszCount + "</count>\n  <data>" +
           pszData + "</data>\n</Box>\n";
}

TEST(TrackedBoxTest, ACountOtherThanFourShowsTheMessageOnceAndTheDataIsStillRead)
{
    testkit::TempDir folder;
    const struct
    {
        const char* count;
        std::size_t nMessages;
    } cases[] = {{"4", 0}, {"3", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        const std::string path =
            folder.WriteFile("Box.XML", BoxFile(c.count, "10 20 110 20 110 70 10 70")).string();
        MessageBoxScript script;
        CTrackedBox box;
        box.Load(path.c_str());
        ASSERT_EQ(c.nMessages, script.Shown().size());
        if (c.nMessages == 1)
        {
            EXPECT_EQ(L"Error", script.Shown()[0].caption);
            EXPECT_EQ(
                L"Movie must contain pure white boxes with no anti-aliasing - found something other than box",
                script.Shown()[0].text);
        }
        EXPECT_TRUE(box.IsBoxFound());
        EXPECT_EQ(D3DXVECTOR2(10.0f, 20.0f), box.GetCorner(0));
        EXPECT_EQ(D3DXVECTOR2(10.0f, 70.0f), box.GetCorner(3));
    }
}

TEST(TrackedBoxTest, CornersAlignByTheRotationOfLeastDistanceTheFirstOnATie)
{
    testkit::TempDir folder;
    auto load = [&](const char* pszName, const char* pszData)
    {
        CTrackedBox box;
        box.Load(folder.WriteFile(pszName, BoxFile("4", pszData)).string().c_str());
        return box;
    };
    // The box traced from a movie frame, and the same corners listed from the last one on: rotation 1
    // brings them back.
    CTrackedBox reference;
    reference.Load(RE_SOURCE_DIR "/powder/tests/Camera/Data/TrackedBox.XML");
    ASSERT_TRUE(reference.IsBoxFound());
    EXPECT_EQ(D3DXVECTOR2(690.0f, 236.5f), reference.GetCorner(1));
    CTrackedBox shifted = load("B.XML", "400 414.5 412.5 220 690 236.5 676.5 430");
    EXPECT_EQ(1, shifted.AlignCorners(reference));
    EXPECT_EQ(1, shifted.GetRotation());
    EXPECT_EQ(reference.GetCorner(0), shifted.GetCorner(0));
    EXPECT_FLOAT_EQ(0.0f, shifted.CornerDistance(reference));
    // Every corner in one place: all four rotations tie and the first wins.
    CTrackedBox point = load("C.XML", "5 5 5 5 5 5 5 5");
    EXPECT_EQ(0, point.AlignCorners(reference));
    // A box without colour was not found.
    testkit::TempDir other;
    CTrackedBox dark;
    dark.Load(
        other.WriteFile("D.XML", "<Box><color>0</color><count>4</count><data>0 0 1 0 1 1 0 1</data></Box>")
            .string()
            .c_str());
    EXPECT_FALSE(dark.IsBoxFound());
}

} // namespace
