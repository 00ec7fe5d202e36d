/*
 * Writes small face media trees into temporary folders, loads them through LoadFaceTypeTable and
 * checks the single face type that comes out: its props, its clips and how they are sampled. Each
 * loaded table is handed back to DeleteFaceTypeTable at the end. The mouth shape test needs no
 * media and asks a default-constructed type.
 */
#include "powder/Effects/FaceType.h"

#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "testkit/TempDir.h"
#include "testkit/VideoTestClips.h"
#include "testkit/game/RecordingGameManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(FaceType, PropsEndAtTheFirstMissingNumber)
{
    testkit::TempDir folder;
    std::filesystem::create_directories(folder.Path() / "Faces" / "Props");
    // Number 002 is left out, so Prop003 lies behind the gap and must not count. The files hold
    // plain text, so the expected count of one rests on names, not on readable pictures.
    for (const char* pszName : {"Prop001.DDS", "Prop003.DDS"})
        std::ofstream(folder.Path() / "Faces" / "Props" / pszName) << "not a picture";
    CRecordingGameManager manager;
    DynArray<CFaceType*> types;
    LoadFaceTypeTable(types, String((folder.Path().string() + "/").c_str()));
    ASSERT_EQ(1, types.GetSize());
    EXPECT_EQ(1, types[0]->m_Props.GetSize());
    EXPECT_TRUE(types[0]->HasProp(0));
    // Indices start at 0: index 1 would be Prop002.
    EXPECT_FALSE(types[0]->HasProp(1));
    EXPECT_EQ(nullptr, types[0]->m_apEyeClips[0]) << "a missing clip stays null";
    DeleteFaceTypeTable(types);
    EXPECT_TRUE(types.IsEmpty());
}

// Every face draws its eyes and mouth scaled every frame: their clips keep the planes that sample
// faster.
TEST(FaceType, ItsClipsAreSampledOften)
{
    testkit::TempDir folder;
    video_test::TClipSpec layout;
    layout.alpha = true;
    const std::filesystem::path faces = folder.Path() / "Faces";
    for (const char* pszName : {"Eye_Regular.zvd", "Eye_Narrow.zvd"})
        video_test::WriteClip(faces / "Eyes", pszName, layout);
    for (const char* pszName : {"Smile_IN.zvd", "Smile_OUT.zvd"})
        video_test::WriteClip(faces / "Smiles", pszName, layout);
    CRecordingGameManager manager;
    DynArray<CFaceType*> types;
    LoadFaceTypeTable(types, String((folder.Path().string() + "/").c_str()));
    ASSERT_EQ(1, types.GetSize());
    for (CVideoWrapper* pClip :
         {types[0]->m_apEyeClips[0], types[0]->m_apEyeClips[1], types[0]->m_pSmileIn, types[0]->m_pSmileOut})
    {
        // Fatal, because the next line dereferences the clip.
        ASSERT_NE(nullptr, pClip);
        EXPECT_EQ(1, pClip->IsSampledOften()) << pClip->GetFileName().c_str();
    }
    DeleteFaceTypeTable(types);
}

TEST(FaceType, CharactersPickTheirMouthShapes)
{
    const CFaceType type;
    const struct
    {
        // Unsigned, so that 255 stays 255 instead of turning negative where char is signed.
        unsigned char c;
        int nFrame;
    } cases[] = {{0, 10},  {255, 10}, {'a', 1}, {'A', 1}, {'1', 1}, {'e', 2},  {'o', 3},  {'u', 4},
                 {'s', 5}, {'W', 6},  {'m', 7}, {'l', 8}, {'v', 9}, {'0', 10}, {',', 10}, {'?', 10}};
    for (const auto& c : cases)
        EXPECT_EQ(c.nFrame, type.GetMouthFrame(c.c)) << static_cast<int>(c.c);
    // The frames above run from 1 to 10, so 0 and 11 are the nearest values outside them.
    EXPECT_EQ(nullptr, type.GetMouthTexture(0));
    EXPECT_EQ(nullptr, type.GetMouthTexture(11));
}
