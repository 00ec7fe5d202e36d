// Round files read again from the rounds kept by an earlier load: the same round as a fresh read of the
// file, a changed file read again, one folder's rounds kept at a time.

#include "powder/Overlays/TutorialElement.h"
#include "powder/Round/KeptRoundFiles.h"
#include "powder/Round/RoundTutorialElements.h"
#include "powder/tests/RoundFileFixture.h"

#include "SourceDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace round_file_test
{
namespace
{

// Releases every kept round before and after each test. They are reached through GetKeptRoundFiles
// rather than held by the fixture, so rounds left by one test could otherwise answer a load or add
// to the count in the next.
class KeptRoundTest : public RoundFileTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first here and torn down last in TearDown, so both releases
        // run while it is in place.
        RoundFileTest::SetUp();
        GetKeptRoundFiles().ReleaseAll();
    }
    void TearDown() override
    {
        GetKeptRoundFiles().ReleaseAll();
        RoundFileTest::TearDown();
    }

    // The round LoadRoundFile gives for the path; null when it gives none.
    static std::unique_ptr<CGameRound> Load(const std::string& path)
    {
        // LoadRoundFile hands the round over through the pointer, and the unique_ptr takes
        // ownership. Its return value is dropped because a pointer left null already tells the
        // caller that the load failed.
        CGameRound* pRound = nullptr;
        LoadRoundFile(String(path.c_str()), &pRound);
        return std::unique_ptr<CGameRound>(pRound);
    }

    // Kinds are listed in list order, so comparing two results checks the number of elements,
    // their kinds and their order at once.
    static std::vector<int> KindsOf(const CGameRound& round)
    {
        std::vector<int> kinds;
        for (const CTutorialElement* pElement : round.m_TutorialElements)
            kinds.push_back(pElement->m_nKind);
        return kinds;
    }

    // Everything a load reads from the file agrees, and the round owns elements of its own.
    void ExpectSameRound(const CGameRound& expected, const CGameRound& round, const std::string& name)
    {
        EXPECT_EQ(Write(expected), Write(round)) << name;
        EXPECT_EQ(expected.m_dwCurrentCRC, round.m_dwCurrentCRC) << name;
        EXPECT_EQ(expected.m_fTimeLimit, round.m_fTimeLimit) << name;
        EXPECT_EQ(KindsOf(expected), KindsOf(round)) << name;
        // A copied element must point back at the round that holds it. One still pointing at the
        // round it was copied from would fail here, even when both write the same text.
        for (const CTutorialElement* pElement : round.m_TutorialElements)
            EXPECT_EQ(&round, pElement->m_pRound) << name;
    }
};

std::string FileText(const std::filesystem::path& path)
{
    // Binary mode keeps the line ends as they are on disk, so the text passed to Read has the
    // file's own bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(KeptRoundTest, EveryContentRoundReadsFromItsKeptCopyAsItsFileReads)
{
    const std::filesystem::path worlds = std::filesystem::path(RE_SOURCE_DIR) / "content/Data/Worlds";
    int nRounds = 0;
    int nWithElements = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(worlds))
    {
        const std::string name = entry.path().filename().string();
        // With a start position of 0, rfind only matches at the beginning, so "Round12.XML" passes
        // and "MyRound1.XML" is skipped. The extension is compared with its case.
        if (name.rfind("Round", 0) != 0 || entry.path().extension() != ".XML")
            continue;
        const std::string text = FileText(entry.path());
        std::unique_ptr<CGameRound> pFresh = Read(text);
        ASSERT_FALSE(problem.IsSet()) << entry.path() << ": " << problem.Describe();
        // Read alone is not compared: the CRC and the element links are added by hand so that the
        // fresh round matches what LoadRoundFile gives.
        pFresh->CalculateCRC();
        LinkTutorialElementsOfRound(*pFresh);

        // SetUp released everything, so the first load of this path has to read the file, and the
        // second can be answered from the kept round.
        std::unique_ptr<CGameRound> pFirst = Load(entry.path().string());
        std::unique_ptr<CGameRound> pKept = Load(entry.path().string());
        ASSERT_TRUE(pFirst && pKept) << entry.path();
        ExpectSameRound(*pFresh, *pFirst, name);
        ExpectSameRound(*pFresh, *pKept, name);
        // The first round goes before the second is used: no element may be shared.
        pFirst.reset();
        EXPECT_EQ(Write(*pFresh), Write(*pKept)) << name;
        ++nRounds;
        nWithElements += pKept->m_TutorialElements.IsEmpty() ? 0 : 1;
    }
    // Without these minimums a wrong or nearly empty folder would pass with nothing compared. At
    // least 11 rounds, 3 of them with tutorial elements, must have gone through the loop.
    EXPECT_GT(nRounds, 10);
    EXPECT_GT(nWithElements, 2);
}

TEST_F(KeptRoundTest, AChangedFileIsReadAgain)
{
    struct TStep
    {
        const char* pszWhat;
        std::string text;
        bool bLoads;
        float fFirstX;
    };
    const std::string sound = RoundText("<Powder><Ball PosX=\"1\"/></Powder>\n");
    // The steps share one file name and run in order, each one depending on what the step before
    // left kept. The last goes back to the first bytes after a damaged file, so a failed load must
    // not block a later sound one.
    const TStep steps[] = {
        {"first read", sound, true, 1.0f},
        {"the same bytes again", sound, true, 1.0f},
        {"a ball moved", RoundText("<Powder><Ball PosX=\"2\"/></Powder>\n"), true, 2.0f},
        {"damaged", RoundText("<Powder ColorID=\"9\"><Ball/></Powder>\n"), false, 0.0f},
        {"as first read", sound, true, 1.0f},
    };
    for (const TStep& step : steps)
    {
        // The file is written under m_Dir but loaded by its bare name, so relative paths have to
        // resolve to that folder.
        m_Dir.WriteFile("Round1.XML", step.text);
        std::unique_ptr<CGameRound> pRound = Load("Round1.XML");
        ASSERT_EQ(step.bLoads, pRound != nullptr) << step.pszWhat;
        if (pRound)
        {
            EXPECT_EQ(step.fFirstX, pRound->m_Powders[0].m_Positions[0].x) << step.pszWhat;
        }
    }
}

TEST_F(KeptRoundTest, OnlyTheRoundsOfTheLastFolderAreKept)
{
    std::filesystem::create_directories(m_Dir.Path() / "A");
    std::filesystem::create_directories(m_Dir.Path() / "B");
    for (const char* pszPath : {"A/Round1.XML", "A/Round2.XML", "B/Round1.XML"})
        m_Dir.WriteFile(pszPath, RoundText("<Powder><Ball/></Powder>\n"));
    Load("A/Round1.XML");
    Load("A/Round2.XML");
    Load("A/Round1.XML");
    // Three loads but two paths: loading A/Round1.XML a second time adds no entry.
    EXPECT_EQ(2u, GetKeptRoundFiles().Count());
    Load("B/Round1.XML");
    // The count would be 3 if folder A's two rounds had stayed beside the one from B.
    EXPECT_EQ(1u, GetKeptRoundFiles().Count());
}

} // namespace
} // namespace round_file_test
