// Damaged and inconsistent animation files: each is refused with a logged reason, and the sequence
// that tried to load it keeps everything it had.

#include "powder/Animation/AnimationSequence.h"
#include "powder/Animation/AnimationSequenceReader.h"
#include "powder/Animation/tests/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using animation_test::AnimationFiles;
using animation_test::Key;
using animation_test::KeyFrameText;
using animation_test::SequenceElement;
using animation_test::SequenceText;

namespace
{

// Gives each test a sequence with a recognisable state: two keys, ping-pong mode, animated scale
// and a stop flag on the second key. A failed load that cleared or replaced any of these would
// show in ExpectUnchanged.
class BadAnimationFiles : public AnimationFiles
{
protected:
    void SetUp() override
    {
        AnimationFiles::SetUp();
        animation_test::SetKeys(
            sequence, {Key(0.0f, {1.0f, 2.0f, 3.0f}, 0.5f), Key(4.0f, {5.0f, 6.0f, 7.0f}, 0.0f, 2.0f, 1)});
        sequence.SetPlayMode(CAnimationSequence::kPlayPingPong);
        // Time 3 lies between the keys at 0 and 4, so the reference matrix depends on both of
        // them.
        sequence.Evaluate(3.0f, &before);
    }

    // The file is refused, the log says why and names it, and the sequence is untouched.
    void ExpectRefused(const char* pszFile, const std::string& reason, const std::string& what)
    {
        EXPECT_EQ(sequence.LoadXML(pszFile), 0) << what;
        const std::string log = LogText();
        // The file name is searched for together with the words that follow it in the reader's
        // message, so a mention of the name elsewhere does not count.
        EXPECT_NE(log.find(std::string("\"") + pszFile + "\" not loaded"), std::string::npos) << what << "\n"
                                                                                              << log;
        EXPECT_NE(log.find(reason), std::string::npos) << what << "\n" << log;
        ExpectUnchanged(what);
    }

    void ExpectUnchanged(const std::string& what)
    {
        // This has to be an ASSERT: with fewer than two keys GetKey(1) would be null below. It
        // leaves only this helper, and the calling test goes on.
        ASSERT_EQ(sequence.GetNumKeys(), 2) << what;
        EXPECT_EQ(sequence.GetPlayMode(), CAnimationSequence::kPlayPingPong) << what;
        EXPECT_TRUE(sequence.AnimatesScale()) << what;
        EXPECT_EQ(sequence.GetKey(1)->m_nStopFrame, 1) << what;
        D3DXMATRIX after;
        sequence.Evaluate(3.0f, &after);
        // Exact equality is intended, since the same keys evaluated at the same time should give
        // the same matrix.
        EXPECT_EQ(after, before) << what;
    }

    // A sequence that loaded must satisfy what evaluation relies on.
    static void ExpectConsistent(const CAnimationSequence& loaded, const std::string& what)
    {
        // The ASSERT also guards the GetKey(0) below, which is null for an empty sequence.
        ASSERT_GE(loaded.GetNumKeys(), 2) << what;
        EXPECT_GE(loaded.GetKey(0)->m_fTime, 0.0f) << what;
        for (int i = 1; i < loaded.GetNumKeys(); ++i)
            EXPECT_GT(loaded.GetKey(i)->m_fTime, loaded.GetKey(i - 1)->m_fTime) << what;
    }

    CAnimationSequence sequence;
    D3DXMATRIX before;
};

// kThreeKeys is built from kTwoKeys when the program starts. Objects in one source file are
// initialised in the order they are defined, so these two must stay in this order.
const std::string kTwoKeys = KeyFrameText("0") + KeyFrameText("1");
const std::string kThreeKeys = kTwoKeys + KeyFrameText("2");

std::string WithAttribute(const char* pszAttribute)
{
    // The first key is good and the second has a valid, later time, so only the attribute under
    // test can cause the refusal. The attributes left out are read as 0.
    return KeyFrameText("0") + "  <KeyFrame Time=\"1\" " + pszAttribute + "/>\n";
}

} // namespace

TEST_F(BadAnimationFiles, InconsistentFilesAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* what;
        std::string text;
        // Only a part of the message, matched anywhere in the log, so a case can leave out the
        // tail, such as the previous key's time.
        const char* reason;
    };
    // The two oversized counts fail in different places: 2000000000 fits an int and meets the key
    // limit, while 99999999999 is refused when the number is read. Likewise 1e40 is a well-formed
    // number but lies above the largest float, about 3.4e38. The binary case passes its length of
    // 16 because the text would otherwise end at its first zero byte.
    const Case cases[] = {
        {"one key", SequenceText("1", KeyFrameText("0")), "NumKeyFrames is 1; a sequence needs at least 2"},
        {"no keys", SequenceText("0", ""), "NumKeyFrames is 0"},
        {"a negative count", SequenceText("-3", kTwoKeys), "NumKeyFrames is -3"},
        {"no count but keys", "<AnimationSequence>" + kTwoKeys + "</AnimationSequence>", "NumKeyFrames is 0"},
        {"a huge count", SequenceText("2000000000", kTwoKeys), "more than the 65536 keys"},
        {"a count beyond any integer", SequenceText("99999999999", kTwoKeys),
         "NumKeyFrames=\"99999999999\" is out of range"},
        {"more keys than counted", SequenceText("2", kThreeKeys),
         "more KeyFrame elements than NumKeyFrames (2)"},
        {"fewer keys than counted", SequenceText("3", kTwoKeys),
         "2 KeyFrame elements where NumKeyFrames is 3"},
        {"equal times", SequenceText("2", KeyFrameText("0") + KeyFrameText("0")),
         "key 1 has the time 0.000000, not after key 0"},
        {"decreasing times", SequenceText("3", KeyFrameText("0") + KeyFrameText("2") + KeyFrameText("1.5")),
         "key 2 has the time 1.500000"},
        {"a negative time", SequenceText("2", KeyFrameText("-1") + KeyFrameText("1")),
         "key 0 has the time -1.000000, before the start"},
        {"a time that is no number", SequenceText("2", KeyFrameText("0") + KeyFrameText("soon")),
         "Time=\"soon\" is not a number"},
        {"a position that is no number", SequenceText("2", WithAttribute("Tx=\"x1\"")),
         "Tx=\"x1\" is not a number"},
        {"not a number", SequenceText("2", WithAttribute("Ty=\"nan\"")), "Ty=\"nan\" is not a number"},
        {"infinity", SequenceText("2", WithAttribute("Qw=\"inf\"")), "Qw=\"inf\" is not a number"},
        {"a sign alone", SequenceText("2", WithAttribute("Sx=\"-\"")), "Sx=\"-\" is not a number"},
        {"beyond the float range", SequenceText("2", WithAttribute("Tz=\"1e40\"")),
         "Tz=\"1e40\" is out of range"},
        {"a stop flag that is no number", SequenceText("2", WithAttribute("StopFrame=\"yes\"")),
         "StopFrame=\"yes\" is not a number"},
        {"a mode that is no number", SequenceText("2", kTwoKeys, "loop"),
         "AnimationMode=\"loop\" is not a number"},
        {"a key before the sequence", "<KeyFrame Time=\"0\"/>" + SequenceElement("2", kTwoKeys),
         "KeyFrame element before the AnimationSequence"},
        {"two sequences", "<R>" + SequenceElement("2", kTwoKeys) + SequenceElement("2", kTwoKeys) + "</R>",
         "a second AnimationSequence element"},
        {"no sequence at all", "<Camera X=\"1\"/>", "no AnimationSequence element"},
        {"an empty file", "", "broken XML"},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "broken XML"},
        {"an unclosed tag", SequenceText("2", kTwoKeys).substr(0, 120), "broken XML"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // Each case has a file name of its own, so a log line naming it cannot stem from an
        // earlier case.
        const std::string file = "Bad" + std::to_string(n++) + ".XML";
        WriteFile(file, c.text);
        ExpectRefused(file.c_str(), c.reason, c.what);
    }
}

TEST_F(BadAnimationFiles, AMissingFileIsRefused)
{
    ExpectRefused("Nowhere.XML", "the file cannot be found", "missing file");
    ExpectRefused("", "the file cannot be found", "empty name");
    // A null name cannot go through ExpectRefused, which builds a string from the pointer, so the
    // result and the untouched state are checked directly.
    EXPECT_EQ(sequence.LoadXML(nullptr), 0);
    ExpectUnchanged("null name");
}

// Every cut of a good file either still holds the whole sequence or is refused.
TEST_F(BadAnimationFiles, TruncatedFilesNeverLoadInPart)
{
    const std::string good = SequenceText("3", kThreeKeys);
    // The lengths run from the empty file to one byte short of the whole text; the complete file
    // is not among them.
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        const std::string what = "cut at " + std::to_string(length);
        WriteFile("Cut.XML", good.substr(0, length));
        CAnimationSequence fresh;
        if (fresh.LoadXML("Cut.XML") == 1)
        {
            // The key count alone would not show that the last key was read, as the array is sized
            // from NumKeyFrames before any key arrives; its time of 2 does.
            ASSERT_EQ(fresh.GetNumKeys(), 3) << what;
            EXPECT_EQ(fresh.GetKey(2)->m_fTime, 2.0f) << what;
            continue;
        }
        EXPECT_EQ(fresh.GetNumKeys(), 0) << what;
        // The same cut is loaded again into the filled sequence, since the empty one above could
        // not show that old keys survive. Any reason is accepted, because it changes with the
        // place of the cut.
        ExpectRefused("Cut.XML", "not loaded", what);
    }
}

// Damage to any one byte is either harmless or refused; nothing inconsistent gets in.
TEST_F(BadAnimationFiles, CorruptedBytesNeverLetABrokenSequenceIn)
{
    const std::string good = SequenceText("3", kThreeKeys);
    // The set covers markup characters, a zero byte, a byte that is not valid UTF-8, and
    // characters that change a number or a name. Some damage still gives a good file: turning the
    // last time 2 into 9 leaves 0, 1, 9 in order, while turning 1 into 9 gives 0, 9, 2 and is
    // refused.
    const char replacements[] = {'<', '"', '/', '\0', '\xFF', '-', '9', 'x', ' '};
    for (std::size_t i = 0; i < good.size(); ++i)
    {
        for (char replacement : replacements)
        {
            std::string damaged = good;
            damaged[i] = replacement;
            // The replacement is shown as its number, because to_string promotes a char to int:
            // '<' appears as 60.
            const std::string what = "byte " + std::to_string(i) + " = " + std::to_string(replacement);
            WriteFile("Damaged.XML", damaged);
            CAnimationSequence fresh;
            if (fresh.LoadXML("Damaged.XML") == 1)
                ExpectConsistent(fresh, what);
            else
                EXPECT_EQ(fresh.GetNumKeys(), 0) << what;
        }
    }
}

// Tests the limit from its allowed side: the reader refuses only counts above 65536. The times run
// from 0 to 65535, whole numbers that a float holds exactly, so neighbouring keys stay strictly
// ascending.
TEST_F(BadAnimationFiles, ExactlyTheLargestKeyCountLoads)
{
    std::string keys;
    for (int i = 0; i < CAnimationSequenceReader::kMaxKeyFrames; ++i)
        keys += "<KeyFrame Time=\"" + std::to_string(i) + "\" Qw=\"1\"/>";
    WriteFile("Long.XML",
              SequenceText(std::to_string(CAnimationSequenceReader::kMaxKeyFrames).c_str(), keys));
    ASSERT_EQ(sequence.LoadXML("Long.XML"), 1) << LogText();
    EXPECT_EQ(sequence.GetNumKeys(), CAnimationSequenceReader::kMaxKeyFrames);
}
