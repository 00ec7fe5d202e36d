// Every sample round read, saved by the editor and read back: no question (nothing changed), the file
// read back has the CRC the round was read with and keeps the round's time limit; the rounds that
// re-sample-rounds generates (written by the editor's own writer) come out byte for byte.

#include "editors/EditorQuestions.h"
#include "editors/tests/EditorFixture.h"
#include "platform/win32/MessageBoxScript.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundSaveQuestion.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace editors_test
{
namespace
{

// The round files re-sample-rounds writes: the first two of the sample Freestyle event (its third is
// written by hand) and the three of the rounds event.
bool IsGeneratedRound(const std::string& event, int nRound)
{
    return (event == "W01_Sample/S01_Basics/E01_Freestyle" && nRound <= 2) ||
           event == "W01_Sample/S01_Basics/E07_Rounds";
}

std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The round element's "Seconds" as the file spells it; empty when it has none.
std::string SecondsOf(const std::string& text)
{
    static const std::regex seconds("<Round[^>]*\\sSeconds=\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search(text, match, seconds) ? match[1].str() : std::string();
}

std::vector<std::string> SampleEvents()
{
    std::vector<std::string> events;
    const std::filesystem::path worlds = std::filesystem::path(RE_BUILT_DATA_DIR) / "Worlds";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(worlds))
    {
        if (!entry.is_regular_file() || entry.path().filename() != "Round1.XML")
            continue;
        const std::string event =
            std::filesystem::relative(entry.path().parent_path(), worlds).generic_string();
        events.push_back(event);
    }
    std::sort(events.begin(), events.end());
    return events;
}

class EditorRoundTrip : public EditorTest, public ::testing::WithParamInterface<std::string>
{
protected:
    EditorRoundTrip() : EditorTest(GetParam()) {}
};

TEST_P(EditorRoundTrip, EveryRoundSavesWithoutAQuestionAndReadsBackWithItsCRC)
{
    CEditorRoundSaveAsker asker;
    SetRoundSaveQuestion(&asker);
    MessageBoxScript script;
    for (int i = 0; i < Scene().m_Rounds.GetSize(); ++i)
    {
        SCOPED_TRACE(i + 1);
        MakeCurrent(i);
        const std::uint32_t dwRead = Scene().m_pCurrentRound->m_dwSavedCRC;
        Chord({VK_CONTROL, 'S'});
        EXPECT_TRUE(script.Shown().empty()) << "an unchanged round asks nothing";
        const std::string name = "Round" + std::to_string(i + 1) + ".XML";
        const std::filesystem::path written = OverlayFile(name);
        ASSERT_TRUE(std::filesystem::exists(written));
        const std::string installed = Bytes(InstalledFile(name));
        EXPECT_EQ(SecondsOf(installed), SecondsOf(Bytes(written))) << "the time limit is kept";
        if (IsGeneratedRound(m_EventPath, i + 1))
        {
            EXPECT_EQ(installed, Bytes(written)) << "a generated round is written as it was read";
        }
        CGameRound* pBack = nullptr;
        ASSERT_EQ(1, LoadRoundFile(String(written.string().c_str()), &pBack));
        pBack->CalculateCRC();
        EXPECT_EQ(dwRead, pBack->m_dwCurrentCRC);
        delete pBack;
    }
    SetRoundSaveQuestion(nullptr);
}

INSTANTIATE_TEST_SUITE_P(SampleEvents, EditorRoundTrip, ::testing::ValuesIn(SampleEvents()),
                         [](const ::testing::TestParamInfo<std::string>& param)
                         {
                             std::string name;
                             for (char c : param.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
} // namespace editors_test
