// Whatever the writer writes, the parser reads back: random element trees, non-ASCII included.

#include "coreengine/XML/XMLWriter.h"
#include "coreengine/tests/XML/RecordingCallback.h"
#include "coreengine/tests/XML/XMLTestText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

// Each element is written and its expected events are noted in the same step, so the two cannot
// drift apart. The choices are drawn in sequence from one generator, so adding or moving a Pick
// call changes the tree that a given seed produces.
class TreeWriter
{
public:
    explicit TreeWriter(std::uint32_t seed) : m_random(seed) {}

    // Writes a random tree and returns the events the parser should report for it.
    std::vector<std::string> Write(CXMLWriter& writer)
    {
        std::vector<std::string> expected = {"start"};
        const int roots = Pick(1, 3);
        for (int i = 0; i < roots; ++i)
        {
            // Only the last root may be left open. If an earlier one were, the next root would be
            // written as its child and the expected events would be wrong.
            WriteElement(writer, 0, i == roots - 1, expected);
        }
        writer.Close();
        expected.push_back("finish");
        return expected;
    }

private:
    // Both bounds are included. The sequence of the generator is fixed by the C++ standard but
    // that of the distribution is not, so one seed may give different trees with different
    // standard libraries.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // Characters outside ASCII from several planes, the five escaped ones and white space.
    std::string Character(bool inName)
    {
        static const char* const kAscii =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.:";
        static const char* const kOthers[] = {
            "é", "ß", "Ж", "東", "京", "ü", "€", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBD", "ǅ"};
        // The entry "&amp;" checks that escaping is undone exactly once: it is written as
        // "&amp;amp;" and must be read back as "&amp;", not as "&".
        static const char* const kValueOnly[] = {"\"", "&", "'", "<", ">", " ",   "\t",    "\n",
                                                 "\r", "=", "/", "?", "!", "]]>", "&amp;", "\x01"};
        // Kinds 0 and 1 are ASCII, 2 and 3 the other planes, 4 and 5 the characters fit for values
        // only. A name draws at most 3 and so never gets markup or white space, which would end it
        // early.
        const int kind = Pick(0, inName ? 3 : 5);
        if (kind <= 1)
        {
            // Indexes 0 to 51 are the letters, so names get no digit or punctuation from here.
            return std::string(1, kAscii[Pick(0, inName ? 51 : 64)]);
        }
        if (kind <= 3)
        {
            return kOthers[Pick(0, static_cast<int>(std::size(kOthers)) - 1)];
        }
        return kValueOnly[Pick(0, static_cast<int>(std::size(kValueOnly)) - 1)];
    }

    std::string Name()
    {
        std::string name = Pick(0, 4) == 0 ? "_" : Character(true);
        if (name[0] >= '0' && name[0] <= '9')
        {
            name = "n" + name;
        }
        const int length = Pick(0, 10);
        for (int i = 0; i < length; ++i)
        {
            // The literal has six characters, so 0 to 5 leaves out its closing zero.
            name += Pick(0, 1) == 0 ? Character(true) : std::string(1, "-.:_09"[Pick(0, 5)]);
        }
        return name;
    }

    std::string Value()
    {
        std::string value;
        // The length counts draws, not bytes, and may be 0, so empty values are tested too.
        const int length = Pick(0, 24);
        for (int i = 0; i < length; ++i)
        {
            value += Character(false);
        }
        return value;
    }

    // The last element at each level may be left for Close to end, when its parent was left open too.
    void WriteElement(CXMLWriter& writer, int depth, bool mayStayOpen, std::vector<std::string>& expected)
    {
        const std::string name = Name();
        writer.StartElement(name.c_str());
        std::string begin = "begin " + name + " [";
        const int attributes = Pick(0, 8);
        for (int i = 0; i < attributes; ++i)
        {
            const std::string attribute = Name();
            const std::string value = Value();
            writer.AddAttribute(attribute.c_str(), String(value.c_str()));
            begin += (i > 0 ? " " : "") + attribute + "=" + value;
        }
        expected.push_back(begin + "]");
        // The limit shrinks with depth: a root has up to 4 children, and an element at depth 4 has
        // Pick(0, 0), which is none. This ends the recursion.
        const int children = depth < 5 ? Pick(0, 4 - depth) : 0;
        const bool stayOpen = mayStayOpen && Pick(0, 2) == 0;
        for (int i = 0; i < children; ++i)
        {
            // A child may stay open only when it is the last one and its parent stays open too.
            // Otherwise the parent's EndElement would end the child instead.
            WriteElement(writer, depth + 1, stayOpen && i == children - 1, expected);
        }
        if (!stayOpen)
        {
            writer.EndElement();
        }
        // The end is expected even for an element left open, because Close writes the outstanding
        // end tags, innermost first, which is the order in which these calls return.
        expected.push_back("end " + name);
    }

    std::mt19937 m_random;
};

} // namespace

TEST(XMLRoundTrip, ParserReadsBackWhatTheWriterWrote)
{
    for (std::uint32_t seed = 1; seed <= 300; ++seed)
    {
        SCOPED_TRACE(seed);
        CXMLWriter writer;
        ASSERT_EQ(writer.OpenInMemory(), 1);
        TreeWriter tree(seed);
        const std::vector<std::string> expected = tree.Write(writer);
        const char* data = nullptr;
        std::size_t size = 0;
        writer.GetBuffer(&data, &size);
        HRESULT hr = E_FAIL;
        const auto rec = xmltest::ParseRecorded(std::string(data, size), &hr);
        // On failure the message shows the parser's first error, if there is one.
        ASSERT_EQ(hr, S_OK) << (rec.Errors().empty() ? "" : rec.Errors()[0]);
        EXPECT_EQ(rec.events, expected);
    }
}
