/*
 * Writes the files a line test feeds to the loader and reads back the log. Texts are joined as
 * given, neither escaped nor checked, which lets a test pass in broken markup.
 */
#include "powder/tests/LineFilesFixture.h"

#include "coreengine/Diagnostics/DebugLogFile.h"

namespace line_files_test
{

std::string OutlineText(const std::string& count, const std::string& data, const std::string& color)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Outline>\n";
    if (!color.empty())
        text += "  <color>" + color + "</color>\n";
    return text + "  <count>" + count + "</count>\n  <data>" + data + "</data>\n</Outline>\n";
}

void LineFiles::SetUp()
{
    // The fixture's members exist before SetUp runs, so the working folder is already the
    // temporary one.
    RestartDebugLogFile();
}

void LineFiles::TearDown()
{
    RestartDebugLogFile();
}

std::string LineFiles::LogText() const
{
    return testkit::ReadWholeFile(m_Dir.Path() / "debug.txt");
}

void LineFiles::WriteFile(const std::string& relative, const std::string& text) const
{
    m_Dir.WriteFile(relative, text);
}

void LineFiles::WriteMap(const std::string& elements) const
{
    WriteFile(kMapPath, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Map>\n" + elements + "</Map>\n");
}

TLineLoadContext LineFiles::Context()
{
    TLineLoadContext context;
    context.m_MapFolder = kMapFolder;
    context.m_TexturesFolder = "Textures/";
    // The callback keeps a pointer to the fixture, so the context must not outlive the test.
    context.m_ShowError = [this](const char* pszText) { m_ErrorBoxes.emplace_back(pszText); };
    return context;
}

} // namespace line_files_test
