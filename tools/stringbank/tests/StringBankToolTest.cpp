// The converter as the build runs it: exit status, messages and what it leaves on disk.

#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

namespace fs = std::filesystem;

class StringBankTool : public ::testing::Test
{
protected:
    testkit::ProgramRun Run(const fs::path& input, const fs::path& output) const
    {
        return testkit::RunProgram({RE_STRINGBANK_EXE, input.string(), output.string()});
    }

    testkit::TempDir m_Dir;
    const fs::path m_Input = m_Dir.WriteFile("Strings.xml", "<Strings><S id=\"1\">Hello</S></Strings>");
};

TEST_F(StringBankTool, WritesTheBankAndSucceeds)
{
    const fs::path output = m_Dir.Path() / "out" / "Strings.xml";
    const testkit::ProgramRun run = Run(m_Input, output);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testkit::ReadWholeFile(output).substr(0, 2), "\xFF\xFE");
    EXPECT_FALSE(fs::exists(output.string() + ".tmp"));
}

// A rename that fails must not be reported as success: here the bank's name is taken by a folder
// with something in it, which no rename can replace, not even run by root.
TEST_F(StringBankTool, AFailedRenameIsReportedAndLeavesTheOldBank)
{
    const fs::path output = m_Dir.Path() / "Bank.xml";
    const fs::path kept = m_Dir.WriteFile("Bank.xml/old.txt", "old bank");
    const testkit::ProgramRun run = Run(m_Input, output);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("cannot write " + output.string() + ": "), std::string::npos) << run.err;
    EXPECT_EQ(testkit::ReadWholeFile(kept), "old bank");
    EXPECT_FALSE(fs::exists(output.string() + ".tmp"));
}

TEST_F(StringBankTool, BadCommandLinesAndInputsFail)
{
    EXPECT_EQ(testkit::RunProgram({RE_STRINGBANK_EXE, m_Input.string()}).exitCode, 2);
    const testkit::ProgramRun missing = Run(m_Dir.Path() / "missing.xml", m_Dir.Path() / "Bank.xml");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(m_Dir.Path() / "Bank.xml"));
}

} // namespace
