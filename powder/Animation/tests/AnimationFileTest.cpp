// The file format: what SaveXML writes, that LoadXML reads it back, and the reader's leniency with
// names, repeated and missing attributes.

#include "powder/Animation/AnimationSequence.h"
#include "powder/Animation/tests/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using animation_test::AnimationFiles;
using animation_test::Key;
using animation_test::SetKeys;

namespace
{

// Compares bit-exact values, not near ones, so it only suits keys whose numbers survive being
// written as text.
void ExpectSameKey(const CKeyFrame& a, const CKeyFrame& b, int i)
{
    EXPECT_EQ(a.m_fTime, b.m_fTime) << "key " << i;
    EXPECT_EQ(a.m_nStopFrame, b.m_nStopFrame) << "key " << i;
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(a.m_qRotation[c], b.m_qRotation[c]) << "key " << i << " rotation " << c;
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(a.m_vScale[c], b.m_vScale[c]) << "key " << i << " scale " << c;
        EXPECT_EQ(a.m_vPosition[c], b.m_vPosition[c]) << "key " << i << " position " << c;
    }
}

// The arguments follow the order of the file's attributes (rotation, scale, translation), while
// the CKeyFrame constructor takes scale, position, rotation. Keep the two apart when changing
// either.
CKeyFrame FullKey(float fTime, int nStop, D3DXQUATERNION q, D3DXVECTOR3 s, D3DXVECTOR3 t)
{
    CKeyFrame key(s, t, q);
    key.m_fTime = fTime;
    key.m_nStopFrame = nStop;
    return key;
}

} // namespace

TEST_F(AnimationFiles, ASavedSequenceReadsBackExactly)
{
    CAnimationSequence saved;
    // The numbers need at most three decimals, so the six that the writer prints lose nothing and
    // the same floats come back. A value such as 1/3 would not pass the exact comparison.
    SetKeys(saved,
            {FullKey(0.0f, 0, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.25f, 0.5f, 0.0f}),
             FullKey(0.5f, 1, {0.0f, 0.0f, 0.6f, 0.8f}, {1.5f, 0.75f, 1.0f}, {0.75f, 0.125f, -2.5f}),
             FullKey(1.25f, 7, {0.0f, 0.0f, -0.6f, 0.8f}, {2.0f, 2.0f, 2.0f}, {-12.5f, 1000.0f, 3.0f})});
    saved.SetPlayMode(CAnimationSequence::kPlayPingPong);
    ASSERT_EQ(saved.SaveXML("Anim.XML"), 1);

    CAnimationSequence loaded;
    ASSERT_EQ(loaded.LoadXML("Anim.XML"), 1) << LogText();
    EXPECT_EQ(loaded.GetPlayMode(), CAnimationSequence::kPlayPingPong);
    EXPECT_EQ(loaded.AnimatesScale(), saved.AnimatesScale());
    ASSERT_EQ(loaded.GetNumKeys(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectSameKey(*loaded.GetKey(i), *saved.GetKey(i), i);
    // The times cover keys, gaps and the way back: the duration is 1.25, so 2.0 folds to 2.5 - 2.0
    // = 0.5. Equal keys go through the same arithmetic, so the matrices must match exactly.
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f, 1.25f, 2.0f})
    {
        D3DXMATRIX a;
        D3DXMATRIX b;
        saved.Evaluate(t, &a);
        loaded.Evaluate(t, &b);
        EXPECT_EQ(a, b) << "time " << t;
    }
}

TEST_F(AnimationFiles, TheWriterKeepsTheFormatsAndTheOrderOfAttributes)
{
    CAnimationSequence saved;
    SetKeys(saved,
            {Key(0.0f, {0.5f, 0.25f, 0.0f}), FullKey(2.0f, 1, {0.0f, 0.0f, 0.0f, 1.0f}, {1, 1, 1}, {})});
    saved.SetPlayMode(IAnimationSequence::kPlayOnce);
    ASSERT_EQ(saved.SaveXML("Out.XML"), 1);
    const std::string text = testkit::ReadWholeFile(m_Dir.Path() / "Out.XML");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    // Nothing sets the duration here: the writer takes it from the last key, at time 2.
    EXPECT_NE(text.find("<AnimationSequence Duration=\"2.000000\" AnimationMode=\"0\" NumKeyFrames=\"2\">"),
              std::string::npos)
        << text;
    // The expected text stops before the end of the tag, so the way the element is closed is left
    // open.
    EXPECT_NE(text.find("<KeyFrame Time=\"2.000000\" StopFrame=\"1\" Qx=\"0.000000\" Qy=\"0.000000\" "
                        "Qz=\"0.000000\" Qw=\"1.000000\" Sx=\"1.000000\" Sy=\"1.000000\" Sz=\"1.000000\" "
                        "Tx=\"0.000000\" Ty=\"0.000000\" Tz=\"0.000000\""),
              std::string::npos)
        << text;
}

TEST_F(AnimationFiles, NamesIgnoreCaseAndMissingValuesReadAsZero)
{
    // The sequence may sit inside another element, the count may have a leading space, and the
    // Other element between the two keys neither counts as a key nor ends the reading.
    WriteFile("Lenient.xml",
              "<Level>\n"
              " <animationsequence duration=\"99\" numkeyframes=\" 2\">\n"
              "  <KEYFRAME TIME=\"0\" Tx=\"1.5abc\" Tx=\"7\" Qw=\"\" Sx=\"1\" Sy=\"1\" Sz=\"1\"/>\n"
              "  <Other Time=\"5\"/>\n"
              "  <keyframe time=\"3\" stopframe=\"2\" qw=\"1\"/>\n"
              " </animationsequence>\n"
              "</Level>\n");
    CAnimationSequence sequence;
    ASSERT_EQ(sequence.LoadXML("Lenient.xml"), 1) << LogText();
    EXPECT_EQ(sequence.GetPlayMode(), IAnimationSequence::kPlayOnce) << "a missing mode is 0";
    ASSERT_EQ(sequence.GetNumKeys(), 2);
    const CKeyFrame& first = *sequence.GetKey(0);
    EXPECT_EQ(first.m_vPosition.x, 1.5f) << "the first attribute of a name, its leading number";
    EXPECT_EQ(first.m_qRotation.w, 0.0f) << "an empty value is 0";
    const CKeyFrame& second = *sequence.GetKey(1);
    EXPECT_EQ(second.m_fTime, 3.0f);
    EXPECT_EQ(second.m_nStopFrame, 2);
    EXPECT_EQ(second.m_vScale, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) << "missing scales are 0, not 1";
    EXPECT_TRUE(sequence.AnimatesScale()) << "which turns scaling on";
    EXPECT_EQ(sequence.GetLastKeyTime(), 3.0f) << "the duration is the last key's time, not the attribute";
}

TEST_F(AnimationFiles, LoadingReplacesEverythingAndRewindsTheCursor)
{
    CAnimationSequence sequence;
    // The old state differs from the file in every respect checked below: three keys instead of
    // two, a scale of 3, and playing once instead of looping.
    SetKeys(sequence, {Key(0.0f, {}, 0.0f, 3.0f), Key(5.0f, {}), Key(9.0f, {})});
    sequence.SetPlayMode(IAnimationSequence::kPlayOnce);
    // Puts the cursor in the last interval, between the keys at 5 and 9. The file has a single
    // interval, so a cursor kept from here would point beyond the new keys.
    sequence.Evaluate(8.0f, nullptr);
    // No mode is passed, so the helper's default of "2" is written, which is the looping mode
    // expected below.
    WriteFile("Two.XML", animation_test::SequenceText("2", animation_test::KeyFrameText("0", "1") +
                                                               animation_test::KeyFrameText("1", "2")));
    ASSERT_EQ(sequence.LoadXML("Two.XML"), 1) << LogText();
    EXPECT_EQ(sequence.GetNumKeys(), 2);
    EXPECT_EQ(sequence.GetPlayMode(), IAnimationSequence::kPlayLoop);
    EXPECT_FALSE(sequence.AnimatesScale());
    D3DXMATRIX m;
    sequence.Evaluate(0.5f, &m);
    // Halfway between x = 1 and x = 2 of the new keys.
    EXPECT_EQ(m._41, 1.5f);
}

TEST_F(AnimationFiles, AFailedSaveIsReported)
{
    CAnimationSequence sequence;
    SetKeys(sequence, {Key(0.0f, {}), Key(1.0f, {})});
    // A path cannot go through a plain file, so opening the target below it fails on any platform
    // without needing special access rights.
    WriteFile("Blocker", "a file where a folder should be");
    EXPECT_EQ(sequence.SaveXML("Blocker/Anim.XML"), 0);
    EXPECT_NE(LogText().find("could not be written"), std::string::npos) << LogText();
}
