// Damaged round files are refused whole, before anything could be spawned from them, with the file,
// the line and the reason.

#include "powder/Overlays/TutorialElement.h"
#include "powder/Round/RoundFileChecks.h"
#include "powder/tests/RoundFileFixture.h"

#include <fstream>

namespace round_file_test
{
namespace
{

// One row of the table: the exact file text to write, and the line and reason the loader must
// report for it. A new row has to count lines in the finished text, because nLine is compared
// exactly.
struct TRefusal
{
    // Used only as the trace label, so a failing row can be told from the others in the output.
    const char* pszDamage;
    std::string text;
    int nLine;
    // Matched as a substring of the reported reason, so a row pins only the part that tells its
    // refusal from the others.
    const char* pszReason;
};

// Line numbers count the XML header as line 1 and <Round> as line 2.
std::vector<TRefusal> Refusals()
{
    const std::string member0 = "<Powder Index=\"0\"/>\n";
    const std::string member1 = "<Powder Index=\"1\"/>\n";
    // Balls are numbered through the whole file, so the second powder starts at ball 2 and the
    // pair holds balls 0 to 3.
    const std::string twoPowders = PowderText(2, 0) + PowderText(2, 2);
    const auto attachment = [](const std::string& springs, const std::string& elements)
    { return "<Attachment Powder0=\"0\" Powder1=\"1\">\n" + springs + elements + "</Attachment>\n"; };
    // Each spring joins one ball of powder 0 to one of powder 1. The rows reuse these valid parts
    // so that only the part under test is wrong.
    const std::string goodSprings = "<Spring Ball0=\"0\" Ball1=\"2\"/>\n<Spring Ball0=\"1\" Ball1=\"3\"/>\n";
    const std::string goodElements =
        "<Element Ball0=\"0\" Ball1=\"1\" Ball2=\"2\"/>\n<Element Ball0=\"1\" Ball1=\"2\" Ball2=\"3\"/>\n";
    const std::string whole = RoundText(PowderText(2, 0) + GroupText(member0));
    return {
        {"bad XML", RoundText("<Powder>\n<Ball/>\n</Group>\n"), 5, "the XML is damaged"},
        {"truncated XML", whole.substr(0, whole.size() - 12), 10, "the XML is damaged"},
        {"not XML at all", "Round1 with balls", 1, "the XML is damaged"},
        {"Ball before any Powder", RoundText("<Ball/>\n" + PowderText(1, 0)), 3, "before any Powder"},
        {"Spring before any Powder", RoundText("<Spring Ball0=\"0\" Ball1=\"1\"/>\n"), 3,
         "before any Powder"},
        {"Attachment outside a Group", RoundText(PowderText(2, 0) + "<Attachment/>\n"), 8,
         "outside any Group"},
        {"Prop outside a Group", RoundText(PowderText(2, 0) + "<Prop ID=\"1\"/>\n"), 8, "outside any Group"},
        {"group Spring before any Attachment",
         RoundText(PowderText(2, 0) + GroupText(member0, "<Spring Ball0=\"0\" Ball1=\"1\"/>\n")), 10,
         "outside any Attachment"},
        {"spring ball out of range",
         RoundText("<Powder>\n<Ball/>\n<Ball/>\n<Spring Ball0=\"0\" Ball1=\"7\"/>\n"), 6,
         "ball 7 is not a ball of powder 0"},
        {"spring ball without a default", RoundText("<Powder>\n<Ball/>\n<Spring Ball1=\"0\"/>\n"), 5,
         "ball -1 is not a ball of powder 0"},
        {"element ball of another powder",
         RoundText(PowderText(2, 0) +
                   "<Powder>\n<Ball/>\n<Ball/>\n<Element Ball0=\"2\" Ball1=\"3\" Ball2=\"0\"/>\n"),
         11, "ball 0 is not a ball of powder 1"},
        {"member powder out of range", RoundText(PowderText(2, 0) + GroupText(member1)), 9,
         "member powder 1 is not one of the 1 powders"},
        {"negative member powder", RoundText(PowderText(2, 0) + GroupText("<Powder Index=\"-3\"/>\n")), 9,
         "member powder -3"},
        {"powder in two groups", RoundText(PowderText(2, 0) + GroupText(member0) + GroupText(member0)), 12,
         "already a member of group 0"},
        {"empty member list", RoundText(PowderText(2, 0) + GroupText("")), 9, "has no member powder"},
        {"attachment powder outside its group",
         RoundText(twoPowders + GroupText(member0, attachment(goodSprings, goodElements))), 21,
         "not both members of group 0"},
        {"attachment ball outside its attachment",
         RoundText(
             twoPowders + PowderText(1, 4) +
             GroupText(member0 + member1,
                       attachment("<Spring Ball0=\"0\" Ball1=\"4\"/>\n<Spring Ball0=\"1\" Ball1=\"3\"/>\n",
                                  goodElements))),
         25, "attachment ball 4 is in neither powder 0 nor powder 1"},
        {"attachment without its second element",
         RoundText(twoPowders +
                   GroupText(member0 + member1,
                             attachment(goodSprings, "<Element Ball0=\"0\" Ball1=\"1\" Ball2=\"2\"/>\n"))),
         21, "lacks one of its two area elements"},
        {"ColorID above 3", RoundText("<Powder ColorID=\"4\">\n<Ball/>\n"), 3, "ColorID 4 is outside -1..3"},
        {"ColorID below -1", RoundText("<Powder ColorID=\"-2\">\n<Ball/>\n"), 3,
         "ColorID -2 is outside -1..3"},
        {"big-boom group", RoundText(PowderText(2, 0) + "<Group JellyType=\"2\">\n" + member0 + "</Group>\n"),
         8, "big-boom jelly"},
        {"Group inside a Group",
         RoundText(PowderText(2, 0) + "<Group>\n" + member0 + "<Group>\n" + member0 + "</Group>\n</Group>\n"),
         10, "inside another Group"},
        {"Round inside a Group", RoundText(PowderText(2, 0) + "<Group>\n<Round/>\n</Group>\n"), 9,
         "Round element stands inside a Group"},
        // The parser's limit on a whole tag (names and values together) is met before the format's own.
        {"tutorial Text over 2039 characters",
         RoundText("<TutorialElement Text=\"" + std::string(2040, 'a') + "\"/>\n" + PowderText(1, 0)), 3,
         "Total element tag size"},
    };
}

// Every row goes through the real loader under the same file name, and the result, the cleared
// pointer, the file, the line and the reason are checked together.
TEST_F(RoundFileTest, DamagedFilesAreRefusedWholeWithFileLineAndReason)
{
    for (const TRefusal& refusal : Refusals())
    {
        SCOPED_TRACE(refusal.pszDamage);
        {
            // The temporary stream is destroyed at the end of the statement, which flushes and
            // closes the file before it is loaded. Opening it again for the next row truncates the
            // previous text, and binary mode keeps the line breaks as written.
            std::ofstream(m_Dir.Path() / "Round1.XML", std::ios::binary) << refusal.text;
        }
        // Starts as a non-null pointer that is not a round, so the null check below passes only if
        // the loader itself clears it on failure. It must never be dereferenced.
        CGameRound* pRound = reinterpret_cast<CGameRound*>(this);
        TRoundFileProblem fileProblem;
        EXPECT_EQ(0, LoadRoundFile("Round1.XML", &pRound, &fileProblem));
        EXPECT_EQ(nullptr, pRound);
        EXPECT_EQ("Round1.XML", fileProblem.m_File);
        EXPECT_EQ(refusal.nLine, fileProblem.m_nLine);
        EXPECT_NE(std::string::npos, fileProblem.m_Reason.find(refusal.pszReason)) << fileProblem.m_Reason;
        EXPECT_NE(std::string::npos,
                  fileProblem.Describe().find("Round1.XML line " + std::to_string(refusal.nLine) + ": "));
    }
}

// The limit is checked once, by the element's reader, which the round reader runs.
TEST(RoundFileChecks, TutorialTextFitsTheFormatsLimit)
{
    // 2039 is the last accepted length and 2040 the first refused one. The empty text and 5000
    // cover the far ends on either side.
    for (const int nLength : {0, 2039, 2040, 5000})
    {
        const std::u16string name = u"Text";
        const std::u16string value(static_cast<std::size_t>(nLength), u'a');
        // Lengths are passed beside the pointers, 4 being the length of "Text". Both strings must
        // outlive the array.
        const TXMLAttribute attributes[] = {{name.data(), 4, value.data(), nLength}};
        CTutorialElement element;
        std::string reason;
        EXPECT_EQ(nLength <= 2039, element.ReadAttributes(attributes, 1, reason)) << nLength;
        // The reason is filled exactly when reading fails. It is declared inside the loop, so text
        // from an earlier length cannot satisfy the check.
        EXPECT_EQ(nLength > 2039, !reason.empty()) << nLength;
    }
}

} // namespace
} // namespace round_file_test
