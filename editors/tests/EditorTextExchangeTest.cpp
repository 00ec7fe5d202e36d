// The text exchange with the outside editor: whatever bytes the program leaves in the file come back
// as UTF-8 within the round file's limit, the exchange file is gone afterwards, and a program that
// cannot start leaves the text as it was.

#include "editors/EditorTextExchange.h"
#include "coreengine/Graphics/Font/TextCodec.h"
#include "editors/fuzz/ExchangeTextFuzz.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/Overlays/TutorialElement.h"
#include "testkit/TempDir.h"
#include "testkit/fuzz/CorpusRunner.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace editors_test
{
namespace
{

namespace fs = std::filesystem;

class TextExchange : public ::testing::Test
{
protected:
    void SetUp() override { SetEditorDataRoot(String((m_Player.Path().string() + "/").c_str())); }
    void TearDown() override
    {
        unsetenv("RE_TEXT_EDITOR");
        SetEditorDataRoot(String());
    }
    // RE_TEXT_EDITOR names a program that replaces the exchange file by the bytes.
    void EditorLeaves(const std::string& bytes)
    {
        const fs::path answer = m_Player.WriteFile("answer.bin", bytes);
        const fs::path script =
            m_Player.WriteFile("edit.sh", "#!/bin/sh\ncp \"" + answer.string() + "\" \"$1\"\n");
        fs::permissions(script, fs::perms::owner_all);
        setenv("RE_TEXT_EDITOR", script.c_str(), 1);
    }
    // Files of the editors' folder whose names begin "EditString".
    int ExchangeFilesLeft() const
    {
        int n = 0;
        const fs::path root = GetEditorDataRoot();
        if (!fs::exists(root))
            return 0;
        for (const auto& entry : fs::directory_iterator(root))
            n += entry.path().filename().string().rfind("EditString", 0) == 0 ? 1 : 0;
        return n;
    }

    testkit::TempDir m_Player;
};

TEST_F(TextExchange, WhateverBytesComeBackTheTextIsUtf8WithinTheLimit)
{
    const std::string kReplacement = "\xEF\xBF\xBD";
    struct TCase
    {
        const char* pszName;
        std::string file;
        // Empty: only checked to be UTF-8 within the limit.
        std::string expected;
    };
    const std::string longAccents = []
    {
        std::string s;
        for (int i = 0; i < 1500; ++i)
            s += "\xC3\xA9\xF0\x9F\x98\x80"; // one unit, then two
        return s;
    }();
    const TCase cases[] = {
        {"UTF-8 as it stands", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"a stray byte",
         "a\xFF"
         "b",
         "a" + kReplacement + "b"},
        {"a sequence cut by the end", "ab\xF0\x9F\x98", ""},
        {"an encoded surrogate", "x\xED\xA0\x80y", ""},
        {"an overlong slash", "\xC0\xAF", ""},
        {"Latin-1 from an old editor", "na\xEFve r\xE9sum\xE9", ""},
        {"a zero byte ends the text", std::string("keep\0lost", 9), "keep"},
        {"too long, never split", longAccents, ""},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EditorLeaves(c.file);
        const std::string back = ExchangeTextWithEditor(String("before")).c_str();
        EXPECT_TRUE(IsWellFormedUtf8(back));
        EXPECT_LE(Utf16UnitsOf(back), kMaxTutorialTextLength);
        if (!c.expected.empty())
        {
            EXPECT_EQ(c.expected, back);
        }
        EXPECT_EQ(0, ExchangeFilesLeft()) << "the exchange file is deleted";
    }
    EditorLeaves(longAccents);
    const std::string cut = ExchangeTextWithEditor(String("before")).c_str();
    EXPECT_GE(Utf16UnitsOf(cut), kMaxTutorialTextLength - 1) << "cut at the limit, not far before it";
}

TEST(TextExchangeFuzzCorpus, EverySeedComesBackAsUtf8WithinTheLimit)
{
    EXPECT_GE(fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/editors/fuzz/corpus/exchange_text",
                                                 ExchangeTextFuzzOne),
              9u);
}

TEST_F(TextExchange, AProgramThatCannotStartLeavesTheText)
{
    setenv("RE_TEXT_EDITOR", (m_Player.Path() / "no-such-program").c_str(), 1);
    EXPECT_STREQ("say \xC3\xA9", ExchangeTextWithEditor(String("say \xC3\xA9")).c_str());
    EXPECT_EQ(0, ExchangeFilesLeft());
}

} // namespace
} // namespace editors_test
