// Every sample round read, saved by the editor and read back: no question (nothing changed), and the
// file read back has the CRC the round was read with.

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
#include <string>
#include <vector>

namespace editors_test
{
namespace
{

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
        const std::filesystem::path written = OverlayFile("Round" + std::to_string(i + 1) + ".XML");
        ASSERT_TRUE(std::filesystem::exists(written));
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
