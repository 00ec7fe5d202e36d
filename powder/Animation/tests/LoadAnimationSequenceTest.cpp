// Finding a line object's animation: the XML beside the level's files, the source animation that
// would have to be converted first, and the sample content's animation.

#include "powder/Animation/LoadAnimationSequence.h"
#include "powder/Animation/tests/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using animation_test::AnimationFiles;
using animation_test::KeyFrameText;
using animation_test::SequenceText;

namespace
{

class FindingAnimations : public AnimationFiles
{
protected:
    void SetUp() override
    {
        AnimationFiles::SetUp();
        // The last key at 3 identifies this file: the tests recognise a successful load by a last
        // key time of 3.
        WriteFile("Data/Maps/TestMap/LiftAnim.XML", SequenceText("2", KeyFrameText("0") + KeyFrameText("3")));
    }

    // Makes the file at `relative` look written `seconds` after the XML.
    void Age(const char* relative, int seconds) const
    {
        // Dates are set relative to the XML's own date rather than the current time, so the
        // difference is exact however quickly the files were written.
        const auto xmlTime =
            std::filesystem::last_write_time(m_Dir.Path() / "Data/Maps/TestMap/LiftAnim.XML");
        std::filesystem::last_write_time(m_Dir.Path() / relative, xmlTime + std::chrono::seconds(seconds));
    }

    // Relative paths, resolved in the fixture's working folder. The first is the level's folder,
    // the second the one with the textures.
    const TAnimationFolders folders{"Data/Maps/TestMap/", "Data/Textures/"};
};

} // namespace

TEST_F(FindingAnimations, TheXMLBesideTheLevelIsLoadedWhateverTheNamesExtensionAndCase)
{
    // Lies outside the level's folder and is reached through "..", with either kind of slash. It
    // has the same last key time, so one check serves all the names.
    WriteFile("Data/Maps/Shared/Door.XML", SequenceText("2", KeyFrameText("0") + KeyFrameText("3")));
    for (const char* name : {"LiftAnim", "LiftAnim.XML", "LiftAnim.src", "liftanim.Src", "LIFTANIM",
                             "../Shared/Door", "..\\Shared\\Door.src"})
    {
        auto sequence = LoadAnimationSequence(name, folders);
        ASSERT_NE(sequence, nullptr) << name << "\n" << LogText();
        EXPECT_EQ(sequence->GetLastKeyTime(), 3.0f) << name;
    }
}

TEST_F(FindingAnimations, ASourceNewerThanItsXMLIsNotLoaded)
{
    // The content is no real animation. It can be anything, because the outcome here turns on the
    // file's date compared with the XML's.
    WriteFile("Data/Maps/TestMap/LiftAnim.src", "source animation");
    Age("Data/Maps/TestMap/LiftAnim.src", 60);
    EXPECT_EQ(LoadAnimationSequence("LiftAnim.src", folders), nullptr);
    EXPECT_NE(LogText().find("is newer than"), std::string::npos) << LogText();

    // The same source, now dated a minute before the XML, no longer stands in the way.
    Age("Data/Maps/TestMap/LiftAnim.src", -60);
    EXPECT_NE(LoadAnimationSequence("LiftAnim.src", folders), nullptr)
        << "an older source is already converted";
    Age("Data/Maps/TestMap/LiftAnim.src", 0);
    EXPECT_NE(LoadAnimationSequence("LiftAnim.src", folders), nullptr) << "equal dates need no conversion";
}

TEST_F(FindingAnimations, ASourceIsAlsoLookedForWithTheTextures)
{
    // There is no source beside the level this time. The newer one among the textures must be
    // found and must block the XML in the level's folder.
    WriteFile("Data/Textures/LiftAnim.src", "source animation");
    Age("Data/Textures/LiftAnim.src", 60);
    EXPECT_EQ(LoadAnimationSequence("LiftAnim.src", folders), nullptr);
}

TEST_F(FindingAnimations, WhatCannotBeLoadedGivesNoSequence)
{
    // An empty name gives no sequence even though the folder holds a valid animation.
    EXPECT_EQ(LoadAnimationSequence("", folders), nullptr);
    EXPECT_EQ(LoadAnimationSequence("Door", folders), nullptr);
    EXPECT_NE(LogText().find("\"Data/Maps/TestMap/Door.XML\" not loaded"), std::string::npos) << LogText();

    WriteFile("Data/Maps/TestMap/Gate.src", "source animation");
    EXPECT_EQ(LoadAnimationSequence("Gate.src", folders), nullptr) << "a source without its XML";

    // Both keys have time 1. Sequences built in code may hold equal times, but a file with them is
    // refused, and the loader then returns null instead of a partly filled sequence.
    WriteFile("Data/Maps/TestMap/Broken.XML", SequenceText("2", KeyFrameText("1") + KeyFrameText("1")));
    EXPECT_EQ(LoadAnimationSequence("Broken", folders), nullptr);
}

TEST(SampleAnimations, TheLiftOfTheTestMapLoops)
{
    CAnimationSequence sequence;
    // Reads the content from the source tree, so this test needs no temporary folder.
    ASSERT_EQ(sequence.LoadXML(RE_CONTENT_SOURCE_DIR "/Data/Maps/TestMap/LiftAnim.XML"), 1);
    EXPECT_EQ(sequence.GetPlayMode(), IAnimationSequence::kPlayLoop);
    EXPECT_EQ(sequence.GetLastKeyTime(), 4.0f);
    D3DXMATRIX start;
    D3DXMATRIX top;
    sequence.Evaluate(0.0f, &start);
    // Halfway through the loop of 4 seconds. The positions have not been remapped, so y is still
    // the file's own, and a smaller value means higher up.
    sequence.Evaluate(2.0f, &top);
    EXPECT_LT(top._42, start._42) << "up the layer picture, whose y grows downwards";
}
