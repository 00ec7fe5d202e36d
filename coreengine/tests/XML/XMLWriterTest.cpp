// The writer's exact output, its limits and its safe replacement of files.

#include "coreengine/XML/XMLWriter.h"
#include "coreengine/XML/XMLEscape.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

// These 40 bytes open each document the writer produces, even one without elements.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::string Buffer(const CXMLWriter& writer)
{
    const char* data = nullptr;
    std::size_t size = 0;
    writer.GetBuffer(&data, &size);
    // The bytes are copied with their size, so the result does not depend on a closing zero or on
    // the writer living on. A null pointer gives an empty string.
    return data == nullptr ? std::string() : std::string(data, size);
}

} // namespace

TEST(XMLWriter, ExactBytes)
{
    struct Case
    {
        const char* what;
        void (*write)(CXMLWriter&);
        std::string body;
    };
    // Bodies are compared without the header. They fix the layout: two spaces of indent per level,
    // CRLF line ends, and an end tag written in full even for an empty element. An end tag stands
    // on the same line as its start tag unless the element has children.
    const Case cases[] = {
        {"no elements", [](CXMLWriter&) {}, ""},
        {"one element with escaped attribute",
         [](CXMLWriter& w)
         {
             w.StartElement("E");
             w.AddAttribute("a", "1");
             w.AddAttribute("b", String("x<y"));
             w.EndElement();
         },
         "<E a=\"1\" b=\"x&lt;y\"></E>\r\n"},
        {"child inside parent",
         [](CXMLWriter& w)
         {
             w.StartElement("P");
             w.StartElement("C");
             w.AddAttribute("v", "\"&'<>");
             w.EndElement();
             w.EndElement();
         },
         "<P>\r\n  <C v=\"&quot;&amp;&apos;&lt;&gt;\"></C>\r\n</P>\r\n"},
        {"close with three open",
         [](CXMLWriter& w)
         {
             // Nothing is ended here, so the three end tags come from the Close call in the loop
             // below.
             w.StartElement("A");
             w.StartElement("B");
             w.StartElement("C");
         },
         "<A>\r\n  <B>\r\n    <C></C>\r\n  </B>\r\n</A>\r\n"},
        {"end with none open",
         [](CXMLWriter& w)
         {
             // An EndElement with nothing open is ignored, both before the first element and after
             // the last, and does not make Close fail.
             w.EndElement();
             w.StartElement("A");
             w.EndElement();
             w.EndElement();
         },
         "<A></A>\r\n"},
        {"siblings and non-ASCII",
         [](CXMLWriter& w)
         {
             w.StartElement("Round");
             w.AddAttribute("Seconds", "30");
             w.StartElement("Ball");
             w.AddAttribute("Name", "Zoë 東京");
             w.EndElement();
             w.StartElement("Ball");
             w.EndElement();
             w.EndElement();
         },
         "<Round Seconds=\"30\">\r\n  <Ball Name=\"Zoë 東京\"></Ball>\r\n  <Ball></Ball>\r\n</Round>\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CXMLWriter writer;
        ASSERT_EQ(writer.OpenInMemory(), 1);
        EXPECT_STREQ(writer.GetName().c_str(), "InMemoryWrite");
        c.write(writer);
        EXPECT_EQ(writer.Close(), 1);
        // The buffer is read after Close, so the text in memory has to outlive closing.
        EXPECT_EQ(Buffer(writer), kHeader + c.body);
    }
}

TEST(XMLWriter, EscapeAppendsToTheOutput)
{
    String out("v=");
    EscapeXMLText(out, String("a&b \"c\" <d> 'e'"));
    EXPECT_STREQ(out.c_str(), "v=a&amp;b &quot;c&quot; &lt;d&gt; &apos;e&apos;");
    // An empty text appends nothing and leaves what is already there alone.
    EscapeXMLText(out, String());
    EXPECT_STREQ(out.c_str(), "v=a&amp;b &quot;c&quot; &lt;d&gt; &apos;e&apos;");
}

TEST(XMLWriter, ClosedWriterDoesNothing)
{
    CXMLWriter writer;
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.StartElement("A"), 0);
    EXPECT_EQ(writer.AddAttribute("a", "1"), 0);
    EXPECT_EQ(writer.EndElement(), 0);
    EXPECT_EQ(writer.Close(), 0);

    const testkit::TempDir dir;
    // The parent folders do not exist. The writer does not create them but stays closed, and the
    // folder is still empty at the end.
    CXMLWriter failed((dir.Path() / "missing" / "folder" / "x.xml").string().c_str());
    EXPECT_FALSE(failed.IsOpen());
    EXPECT_EQ(failed.StartElement("A"), 0);
    EXPECT_EQ(failed.Close(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(XMLWriter, MemoryTargetRefusesWhatDoesNotFit)
{
    CXMLWriter writer;
    ASSERT_EQ(writer.OpenInMemory(), 1);
    writer.StartElement("Big");
    const std::string value(1000, 'v');
    int accepted = 0;
    while (writer.AddAttribute("a", value.c_str()) == 1)
    {
        ++accepted;
        // This bound ends the loop should the writer never refuse.
        ASSERT_LT(accepted, 1000);
    }
    // Header and "<Big" take 44 bytes, each attribute ' a="..."' 1005.
    EXPECT_EQ(accepted, static_cast<int>((CXMLOutput::kMemorySize - 44) / 1005));
    // After the refused attribute, starting an element fails and Close reports failure too, so a
    // caller that checks only Close still learns that the document is incomplete.
    EXPECT_EQ(writer.StartElement("More"), 0);
    EXPECT_EQ(writer.Close(), 0);
    const std::string written = Buffer(writer);
    EXPECT_LE(written.size(), CXMLOutput::kMemorySize);
    // What is there ends at a whole attribute.
    EXPECT_EQ(written.substr(written.size() - 3), "vv\"");
}

TEST(XMLWriter, FileIsReplacedOnlyWhenComplete)
{
    const testkit::TempDir dir;
    const std::filesystem::path path = dir.WriteFile("Round1.XML", "old");
    {
        CXMLWriter writer(path.string().c_str());
        ASSERT_TRUE(writer.IsOpen());
        writer.StartElement("Round");
        writer.AddAttribute("Seconds", "30");
        // The previous file stays whole while the new one is being written.
        EXPECT_EQ(testkit::ReadWholeFile(path), "old");
        // The replacement happens in Close, and its result is what tells the caller that the new
        // file is in place.
        EXPECT_EQ(writer.Close(), 1);
    }
    EXPECT_EQ(testkit::ReadWholeFile(path), kHeader + "<Round Seconds=\"30\"></Round>\r\n");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

    // Backslashes separate folders like slashes.
    std::filesystem::create_directory(dir.Path() / "sub");
    {
        // Close is not called here. The destructor does the same work at the end of the block,
        // which is why the file is read only after it.
        CXMLWriter writer((dir.Path().string() + "\\sub\\A.XML").c_str());
        writer.StartElement("A");
    }
    EXPECT_EQ(testkit::ReadWholeFile(dir.Path() / "sub" / "A.XML"), kHeader + "<A></A>\r\n");
}

TEST(XMLWriter, FailedReplacementKeepsTheOldFile)
{
    const testkit::TempDir dir;
    // A folder in the way makes the final rename fail.
    const std::filesystem::path blocked = dir.Path() / "Settings.xml";
    std::filesystem::create_directory(blocked);
    // A file inside makes the folder non-empty, so it cannot be replaced by a rename, and its
    // content shows afterwards that nothing was removed.
    dir.WriteFile("Settings.xml/keep.txt", "kept");
    CXMLWriter writer(blocked.string().c_str());
    // Opening succeeds because the text first goes to a separate file with ".tmp" added to the
    // name. The obstacle shows only in Close.
    ASSERT_TRUE(writer.IsOpen());
    writer.StartElement("Settings");
    EXPECT_EQ(writer.Close(), 0);
    EXPECT_EQ(testkit::ReadWholeFile(blocked / "keep.txt"), "kept");
    // The temporary file is cleaned up after a failed rename as well as after a successful one.
    EXPECT_FALSE(std::filesystem::exists(blocked.string() + ".tmp"));
}
