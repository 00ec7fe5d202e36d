// The round keys on the three-round sample event: every file goes into the editors' overlay, the
// install stays as it is, and renumbering leaves a whole set of round files whatever fails.

#include "coreengine/Diagnostics/DebugLog.h"
#include "editors/EditorQuestions.h"
#include "editors/RoundFolderSwap.h"
#include "editors/tests/EditorFixture.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageBoxScript.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundFileProblem.h"
#include "powder/Round/RoundSaveQuestion.h"
#include "powder/Scene/GameScene.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace editors_test
{
namespace
{

namespace fs = std::filesystem;

const D3DXVECTOR2 kOpenAir{512.0f, 520.0f};

// Reads in binary so that line ends are compared as stored. A file that cannot be opened gives an
// empty string, not an exception.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> RoundFilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    // rfind with position 0 matches only at the start of the name, so LevelInfo.XML is left out of
    // the set. A folder that does not exist makes the iterator throw, which fails the test.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Round", 0) == 0)
            names.insert(entry.path().filename().string());
    return names;
}

// Keeps the bytes of the sample event's four installed files from before each test and compares
// them afterwards, so the tests themselves need not check that the install was left alone.
class EditorRoundKeys : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The registered pointer refers to a member of this fixture. TearDown must clear it before
        // the object goes away, or the next question would go to a dead asker.
        SetRoundSaveQuestion(&m_Asker);
        for (const char* name : {"Round1.XML", "Round2.XML", "Round3.XML", "LevelInfo.XML"})
            m_Installed[name] = Bytes(InstalledFile(name));
    }
    void TearDown() override
    {
        SetRoundSaveQuestion(nullptr);
        EditorTest::TearDown();
        for (const auto& [name, bytes] : m_Installed)
            EXPECT_EQ(bytes, Bytes(InstalledFile(name))) << name << ": the install is never written";
    }
    // A new bomb changes the round.
    void EditTheRound() { Chord({VK_F5}, kOpenAir); }

    CEditorRoundSaveAsker m_Asker;
    std::map<std::string, std::string> m_Installed;
};

TEST_F(EditorRoundKeys, SavingAChangedRoundAsksAndWritesTheRoundAndLevelInfoIntoTheOverlay)
{
    MessageBoxScript script;
    EditTheRound();
    // The answer is queued before the key, because the message box is opened and answered while
    // the update runs.
    script.Answer(IDNO);
    Chord({VK_CONTROL, 'S'});
    // The event folder is copied whole before its first write; No leaves the copy as installed.
    EXPECT_TRUE(!fs::exists(OverlayFile("Round1.XML")) ||
                Bytes(OverlayFile("Round1.XML")) == m_Installed["Round1.XML"])
        << "No writes nothing";
    EXPECT_FALSE(fs::exists(OverlayFile("LevelInfo.XML")) &&
                 Bytes(OverlayFile("LevelInfo.XML")) != m_Installed["LevelInfo.XML"]);
    script.Answer(IDYES);
    Chord({VK_CONTROL, 'S'});
    ASSERT_EQ(2u, script.Shown().size()) << "the next Ctrl+S asks again";
    EXPECT_EQ(L"Round CRC Has changed", script.Shown()[1].caption);
    ASSERT_TRUE(fs::exists(OverlayFile("Round1.XML")));
    EXPECT_NE(m_Installed["Round1.XML"], Bytes(OverlayFile("Round1.XML")));
    EXPECT_TRUE(fs::exists(OverlayFile("LevelInfo.XML")));
    // Saved now: an unchanged round asks nothing.
    Chord({VK_CONTROL, 'S'});
    EXPECT_EQ(2u, script.Shown().size());
}

TEST_F(EditorRoundKeys, AnUnchangedRoundSavesWithoutAQuestion)
{
    MessageBoxScript script;
    Chord({VK_CONTROL, 'S'});
    EXPECT_TRUE(script.Shown().empty());
    // The editor's report is gathered only to explain a failure of the check below.
    std::string report;
    for (const std::string& line : m_Editor.m_FileReport)
        report += line + "\n";
    ASSERT_TRUE(fs::exists(OverlayFile("Round1.XML"))) << report;
}

TEST_F(EditorRoundKeys, CtrlNInsertsAnEmptyRoundAfterTheCurrentOneAndMovesTheLaterFilesUp)
{
    // Rounds are indexed from 0 here but their files from 1, so this is Round2.XML. The new round
    // takes index 2, the old Round3.XML becomes Round4.XML and the name Round3.XML stays free
    // until the new round is saved.
    MakeCurrent(1);
    Chord({VK_CONTROL, 'N'});
    ASSERT_EQ(4, Scene().m_Rounds.GetSize());
    EXPECT_EQ(2, Scene().m_nCurrentRound);
    EXPECT_TRUE(Scene().m_pCurrentRound->m_Powders.IsEmpty());
    EXPECT_EQ(m_Installed["Round3.XML"], Bytes(OverlayFile("Round4.XML")));
    EXPECT_EQ(m_Installed["Round2.XML"], Bytes(OverlayFile("Round2.XML")));
    EXPECT_FALSE(fs::exists(OverlayFile("Round3.XML")))
        << "a round without bodies reaches disk at its first save";
    // Gives the empty round its first body, so that the save has something to write under the name
    // left free.
    EditTheRound();
    MessageBoxScript script;
    script.Answer(IDYES);
    Chord({VK_CONTROL, 'S'});
    EXPECT_EQ(1u, script.Shown().size()) << "the first save of a round the editor made asks";
    EXPECT_TRUE(fs::exists(OverlayFile("Round3.XML")));
}

TEST_F(EditorRoundKeys, CtrlDOnTheLastRoundDeletesItsFileAndTheDeletedRoundNeverComesBack)
{
    MakeCurrent(2);
    Chord({VK_CONTROL, 'D'});
    ASSERT_EQ(2, Scene().m_Rounds.GetSize());
    EXPECT_EQ(1, Scene().m_nCurrentRound);
    // The last round has no later files to move down, so the two remaining names must be exactly
    // the first two.
    EXPECT_EQ((std::set<std::string>{"Round1.XML", "Round2.XML"}), RoundFilesIn(OverlayFile("")));
    EXPECT_FALSE(m_Editor.m_ClipboardRound.m_Powders.IsEmpty())
        << "the deleted round's bodies can be pasted back";
    // Loads the event again from disk. If missing overlay files were filled in from the install,
    // the installed Round3.XML would return and the count would be 3.
    LoadLevelRounds(String((std::string("Data/Worlds/") + m_EventPath + "/").c_str()), 1);
    EXPECT_EQ(2, Scene().m_Rounds.GetSize()) << "the overlay's event folder is read whole";
}

TEST_F(EditorRoundKeys, CtrlDOnTheOnlyRoundKeepsItAndCopiesItsBodies)
{
    // Deletes from the end until one round is left, which takes two passes for three rounds. The
    // limit on tries ends the loop even when a delete is refused.
    for (int nTries = 0; nTries < 3 && Scene().m_Rounds.GetSize() > 1; ++nTries)
    {
        MakeCurrent(Scene().m_Rounds.GetSize() - 1);
        Chord({VK_CONTROL, 'D'});
    }
    // This press meets the last remaining round: the round itself stays in the list, while its
    // bodies leave the scene and go to the clipboard.
    Chord({VK_CONTROL, 'D'});
    EXPECT_EQ(1, Scene().m_Rounds.GetSize());
    EXPECT_EQ(0, Scene().m_Groups.GetSize());
    EXPECT_FALSE(m_Editor.m_ClipboardRound.m_Powders.IsEmpty());
}

TEST_F(EditorRoundKeys, CopyAndPasteReplaceAnotherRoundsBodiesAndDropItsTargets)
{
    Chord({VK_CONTROL, 'C'});
    // The count comes from the clipboard, so it stays valid after the switch to the other round.
    const int nPowders = m_Editor.m_ClipboardRound.m_Powders.GetSize();
    ASSERT_GT(nPowders, 0);
    MakeCurrent(1);
    Chord({VK_CONTROL, 'V'});
    // The paste must reach two places: the round's data, which a save writes, and the powders live
    // in the scene, counted at the end.
    EXPECT_EQ(nPowders, Scene().m_pCurrentRound->m_Powders.GetSize());
    EXPECT_TRUE(Scene().m_pCurrentRound->m_Targets.IsEmpty());
    EXPECT_TRUE(Scene().m_pCurrentRound->m_TutorialElements.IsEmpty());
    EXPECT_EQ(nPowders, Scene().m_Powders.GetSize());
}

TEST_F(EditorRoundKeys, CutAndPasteOnTheSameRoundBringBackTheBodiesWithoutTargets)
{
    // Without a target to begin with, the last check of this test would pass whatever the paste
    // did.
    ASSERT_FALSE(Scene().m_pCurrentRound->m_Targets.IsEmpty()) << "the sample's round 1 has a target";
    const int nGroups = Scene().m_Groups.GetSize();
    ASSERT_GT(nGroups, 0);
    Chord({VK_CONTROL, 'X'});
    EXPECT_EQ(0, Scene().m_Groups.GetSize());
    Chord({VK_CONTROL, 'V'});
    EXPECT_EQ(nGroups, Scene().m_Groups.GetSize());
    EXPECT_TRUE(Scene().m_pCurrentRound->m_Targets.IsEmpty());
}

TEST_F(EditorRoundKeys, ABusySceneNeverDiscardsAnUnsavedEdit)
{
    EditTheRound();
    const int nGroups = Scene().m_Groups.GetSize();
    // Sets the pending flag by hand to imitate a busy scene. It is put back at the end so that the
    // fixture is not closed down in that state.
    Scene().m_bGroupsPending = 1;
    MoveTo(kOpenAir);
    MoveTo(kOpenAir);
    EXPECT_EQ(nGroups, Scene().m_Groups.GetSize());
    EXPECT_EQ(1, m_Editor.m_bKeptUnsavedEdits);
    Scene().m_bGroupsPending = 0;
}

TEST_F(EditorRoundKeys, ABusySceneWithoutEditsIsReloadedOncePerBusySpell)
{
    // Empties the scene and loads the round again with Ctrl+L, which gives a known group count and
    // no unsaved edits when the busy spell starts.
    Scene().RemoveAllPowderGroups();
    Chord({VK_CONTROL, 'L'});
    const int nGroups = Scene().m_Groups.GetSize();
    ASSERT_GT(nGroups, 0);
    Scene().m_bGroupsPending = 1;
    MoveTo(kOpenAir);
    EXPECT_EQ(nGroups, Scene().m_Groups.GetSize());
    // Adds a bomb while the scene is still busy. A second reload would throw it away and bring the
    // count back to nGroups, so the extra group shows that none took place.
    EditTheRound();
    MoveTo(kOpenAir);
    EXPECT_EQ(nGroups + 1, Scene().m_Groups.GetSize()) << "no second reload in the same busy spell";
    Scene().m_bGroupsPending = 0;
}

// A damaged round file in the editors' folder is refused as an installed one would be, naming the
// editors' copy; the installed round never stands in for it and a save leaves it for mending.
TEST_F(EditorRoundKeys, ADamagedOverlayRoundIsRefusedAndTheInstalledOneNeverStandsIn)
{
    // Only round 1 is saved, but the first write brings the other files of the event along, which
    // puts a Round2.XML in the overlay to damage.
    Chord({VK_CONTROL, 'S'});
    ASSERT_TRUE(fs::exists(OverlayFile("Round2.XML"))) << "the event folder is copied whole";
    // The text breaks off inside an attribute, so the parser has to fail and can name a line.
    const std::string damaged = "<Round Seconds=\"30\">\n<Powder Index=\"0\">\n<Ball Index=";
    std::ofstream(OverlayFile("Round2.XML"), std::ios::binary) << damaged;
    // The file was changed without the editor's doing, so the overlay's listing is dropped before
    // the next load.
    ForgetEditorOverlayListing();

    const TLevelRoundsResult result =
        LoadLevelRounds(String((std::string("Data/Worlds/") + m_EventPath + "/").c_str()), 1);
    ASSERT_EQ(1u, result.m_Damaged.size());
    const TRoundFileProblem& problem = result.m_Damaged[0];
    // Compares which file is meant and not how its path is spelled, so another form of the same
    // path passes.
    EXPECT_TRUE(fs::equivalent(OverlayFile("Round2.XML"), problem.m_File)) << problem.Describe();
    EXPECT_GT(problem.m_nLine, 0);
    EXPECT_FALSE(problem.m_Reason.empty());
    // The damaged round keeps its place as an empty, marked entry. Without it the third round
    // would slide to index 1 and no longer match its file number.
    ASSERT_EQ(3, Scene().m_Rounds.GetSize()) << "the rounds after it still load";
    EXPECT_EQ(1, Scene().m_Rounds[1]->m_bStandsInForDamagedFile);
    EXPECT_TRUE(Scene().m_Rounds[1]->m_Powders.IsEmpty()) << "the installed round is not read in its place";

    MakeCurrent(1);
    EditTheRound();
    MessageBoxScript script;
    script.Answer(IDYES);
    Chord({VK_CONTROL, 'S'});
    EXPECT_EQ(damaged, Bytes(OverlayFile("Round2.XML")));
    ASSERT_FALSE(m_Editor.m_FileReport.empty());
    // The position is 0 only when the last report line starts with the word, so a mention further
    // on does not count.
    EXPECT_EQ(0u, m_Editor.m_FileReport.back().rfind("refused: ", 0));
}

// The player's folder cannot hold the editors' files (here it is a plain file, which stops any user,
// root as well): every save is refused, the overlay shows why, the log has it, and neither the round
// list nor the install changes.
TEST_F(EditorRoundKeys, AnUnwritableUserFolderRefusesEverySaveAndSaysSo)
{
    const fs::path blocked = m_Player.WriteFile("blocked", "not a folder");
    SetEditorDataRoot(String((blocked.string() + "/").c_str()));
    ForgetEditorOverlayListing();
    const fs::path log = m_Player.Path() / "editor-log.txt";
    OpenLogFile(log.string().c_str());
    EditTheRound();
    MessageBoxScript script;
    // One answer is enough: Ctrl+S comes first in the table and asks because the round was just
    // edited.
    script.Answer(IDYES);
    // Ctrl+N and Ctrl+D would change the round list if they went ahead, so the count of 3 is
    // checked after each key and not just at the end.
    const struct
    {
        std::vector<int> keys;
        const char* pszRefusal;
    } saves[] = {
        {{VK_CONTROL, 'S'}, "refused: the editor's folder cannot be written"},
        {{VK_CONTROL, 'H'}, "refused: the colours could not be written"},
        {{VK_CONTROL, 'N'}, "refused: rounds not renumbered"},
        {{VK_CONTROL, 'D'}, "refused: round not deleted"},
    };
    for (const auto& save : saves)
    {
        SCOPED_TRACE(save.pszRefusal);
        Chord(save.keys, kOpenAir);
        ASSERT_FALSE(m_Editor.m_FileReport.empty());
        const std::string& report = m_Editor.m_FileReport.back();
        EXPECT_EQ(0u, report.rfind(save.pszRefusal, 0)) << report;
        // The overlay must carry the refusal as a line of its own, equal to the report; the log
        // only has to contain it.
        bool bShown = false;
        for (const TOverlayLine& line : m_Editor.BuildOverlay(Scene(), 16))
            bShown = bShown || line.text == report;
        EXPECT_TRUE(bShown) << "the overlay shows the refusal";
        EXPECT_NE(std::string::npos, Bytes(log).find(report)) << "the log has the refusal";
        EXPECT_EQ(3, Scene().m_Rounds.GetSize()) << "the round list stays as the files are";
    }
    // Points the log away from the test's own folder once the checks have read it.
    OpenLogFile("/dev/null");
    // The editor must not fall back to a folder of its usual kind beside the blocked one.
    EXPECT_FALSE(fs::exists(m_Player.Path() / "Editor"));
}

// Renumbering fails at each of its steps in turn: the folder then holds the old set, whole.
TEST(RoundFolderSwap, AFailureAtAnyStepLeavesTheOldSetWhole)
{
    testkit::TempDir dir;
    const fs::path folder = dir.Path() / "E01";
    // Each file holds its first number as text, so after a renumbering the content tells where a
    // file came from.
    auto makeFolder = [&]
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (int i = 1; i <= 3; ++i)
            std::ofstream(folder / RoundFileName(i)) << "round " << i;
        std::ofstream(folder / "LevelInfo.XML") << "info";
    };
    makeFolder();
    std::vector<std::string> steps;
    std::string error;
    // The list gives, for each new number in turn, the old file to use, with 0 for a gap: {1, 0,
    // 2, 3} keeps Round1, leaves Round2 out, and turns old 2 into Round3 and old 3 into Round4.
    // The callback is told of each step and makes it fail by returning true; this first run only
    // records the names.
    ASSERT_TRUE(RenumberRoundFiles(folder, {1, 0, 2, 3}, error,
                                   [&](const std::string& step)
                                   {
                                       steps.push_back(step);
                                       return false;
                                   }))
        << error;
    EXPECT_EQ("round 2", Bytes(folder / "Round3.XML"));
    EXPECT_EQ("round 3", Bytes(folder / "Round4.XML"));
    EXPECT_FALSE(fs::exists(folder / "Round2.XML"));
    // Makes sure the loop below has real steps to go through; with an empty list it would pass
    // without testing anything.
    ASSERT_GE(steps.size(), 5u);
    // Each recorded step fails in a run of its own on a rebuilt folder, so damage from one failure
    // cannot hide in the next.
    for (const std::string& failing : steps)
    {
        SCOPED_TRACE(failing);
        makeFolder();
        EXPECT_FALSE(RenumberRoundFiles(folder, {1, 0, 2, 3}, error,
                                        [&](const std::string& step) { return step == failing; }));
        EXPECT_EQ("round 1", Bytes(folder / "Round1.XML"));
        EXPECT_FALSE(fs::exists(folder / "Round4.XML"));
        EXPECT_EQ("round 2", Bytes(folder / "Round2.XML"));
        EXPECT_EQ("round 3", Bytes(folder / "Round3.XML"));
        EXPECT_EQ("info", Bytes(folder / "LevelInfo.XML"));
        // The temporary directory may hold one entry, E01 itself; a working copy or a backup left
        // behind would raise the count.
        EXPECT_EQ(1u, std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()))
            << "nothing is left beside the folder";
    }
}

} // namespace
} // namespace editors_test
