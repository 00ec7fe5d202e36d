// Parsing a file by its program path: packages first, then the disk.

#include "coreengine/XML/XMLWriter.h"
#include "coreengine/tests/XML/RecordingCallback.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// It keeps the file name seen at the start of the document, because the name is gone from the
// callback once ParseFile has returned.
class FileNameRecorder : public xmltest::RecordingCallback
{
public:
    std::string nameDuringParse;

    int OnDocumentStart() override
    {
        nameDuringParse = GetFileName() == nullptr ? "(null)" : GetFileName();
        // The base class still has to run, as it records "start" and supplies the result that
        // tells the parser whether to go on.
        return RecordingCallback::OnDocumentStart();
    }
};

} // namespace

TEST(XMLParserFile, ParsesAFileFoundOnDisk)
{
    const testkit::TempDir dir;
    // This is declared after the folder object and so is destroyed before it.
    const testkit::ScopedWorkingDir inDir(dir.Path());
    dir.WriteFile("Data/XML/GameSetup.XML", "\xEF\xBB\xBF<GameSetup Gravity=\"980\"/>");
    FileNameRecorder recorder;
    CXMLParser parser;
    parser.SetCallback(&recorder);
    // Either separator and any letter case reach the file.
    EXPECT_EQ(parser.ParseFile("Data\\xml\\gamesetup.xml"), S_OK);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start", "begin GameSetup [Gravity=980]",
                                                         "end GameSetup", "finish"}));
    // The callback sees the path just as the caller wrote it, not in the spelling found on disk.
    EXPECT_EQ(recorder.nameDuringParse, "Data\\xml\\gamesetup.xml");
    EXPECT_EQ(recorder.GetFileName(), nullptr);
}

TEST(XMLParserFile, WhatTheWriterSavedParsesBack)
{
    const testkit::TempDir dir;
    const testkit::ScopedWorkingDir inDir(dir.Path());
    {
        // The inner block matters: the writer's destructor ends the open element and puts the
        // finished file in place, so it has to run before the parse below.
        CXMLWriter writer("CamPosition.XML");
        writer.StartElement("DefaultPos");
        writer.AddAttribute("X", "1.50");
        writer.AddAttribute("Name", "Zoë & co");
    }
    xmltest::RecordingCallback recorder;
    CXMLParser parser;
    parser.SetCallback(&recorder);
    EXPECT_EQ(parser.ParseFile("CamPosition.XML"), S_OK);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start", "begin DefaultPos [X=1.50 Name=Zoë & co]",
                                                         "end DefaultPos", "finish"}));
}

TEST(XMLParserFile, MissingFileIsAnEncodingErrorAndNoCallbackIsRefused)
{
    const testkit::TempDir dir;
    const testkit::ScopedWorkingDir inDir(dir.Path());
    xmltest::RecordingCallback recorder;
    CXMLParser parser;
    // The file is missing here as well, yet the result is E_NOINTERFACE, so the check for a
    // callback takes precedence over the file.
    EXPECT_EQ(parser.ParseFile("Missing.XML"), E_NOINTERFACE);
    parser.SetCallback(&recorder);
    EXPECT_EQ(parser.ParseFile("Missing.XML"), XML_E_SYNTAX);
    EXPECT_EQ(
        recorder.events,
        (std::vector<std::string>{
            "start", "error Unrecognized encoding (parser does not support UTF-8 language encodings) @1:0"}));
}
