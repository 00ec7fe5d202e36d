/*
 * Checks how a clip becomes bytes and comes back, which clips a recorder accepts, and where they
 * are saved and found. Writing fills the header from the game link and the scene; reading checks
 * the format word and then the leading identity against the current round or level, and drops the
 * events when it does not fit. Saving goes through a temporary file into the user folder, while
 * loading tries the data folder first. Link, scene and user folder are shared state, so tests set
 * them before they use a recorder and undo what would outlive them.
 */
#include "powder/App/GameLevelData.h"
#include "powder/Clips/ClipUserFolder.h"
#include "powder/tests/ClipFixture.h"
#include "testkit/TempDir.h"

#include <filesystem>
#include <string>

namespace
{

using ClipFileTest = ClipTest;

// Copies the word out because the offset need not be aligned in the byte vector. The caller must
// make sure four bytes are left at the offset.
std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t nOffset)
{
    std::uint32_t dw = 0;
    std::memcpy(&dw, &bytes[nOffset], sizeof dw);
    return dw;
}

TEST_F(ClipFileTest, AClipWithoutEventsIsItsHeaderAndReadsAsNoClip)
{
    CEventRecorder empty(0, 0);
    const std::vector<std::uint8_t> bytes = SerializeToBytes(empty);
    ASSERT_EQ(kClipHeaderSize, bytes.size());
    EXPECT_EQ(kClipFormatWord, WordAt(bytes, kClipOffsetFormat));
    EXPECT_EQ(0u, WordAt(bytes, kClipOffsetEventCount));

    CEventRecorder read(0, 0);
    ParseBytes(read, bytes);
    EXPECT_EQ(0, read.GetEventCount());
    // The format word is taken over even though there are no events, which sets an empty clip
    // apart from a refused one, where it stays 0.
    EXPECT_EQ(kClipFormatWord, read.m_dwFormat);
}

TEST_F(ClipFileTest, TheHeaderComesFromTheGameWhenTheClipIsWritten)
{
    link.place = TClipPlace{2, 3, 4};
    link.flags.aHasStunt[18] = 1;
    link.flags.aHasTalent[11] = 1;
    scene->m_nScore = 12345;
    CEventRecorder recorder(0, 1);
    recorder.m_dwReservedB = 77;
    // Zero here, so the all-ones word expected below can come only from the writing, not from the
    // recorder's own value.
    recorder.m_dwReservedA = 0;
    const std::vector<std::uint8_t> bytes = SerializeToBytes(recorder);

    EXPECT_EQ(2u, WordAt(bytes, kClipOffsetTheme));
    EXPECT_EQ(3u, WordAt(bytes, kClipOffsetStage));
    EXPECT_EQ(4u, WordAt(bytes, kClipOffsetEvent));
    EXPECT_EQ(0xFFFFFFFFu, WordAt(bytes, kClipOffsetReservedA));
    EXPECT_EQ(12345u, WordAt(bytes, kClipOffsetScore));
    // Flags are stored as whole words, so stunt 18 sits 72 bytes into its table and talent 11 sits
    // 44 bytes into its own.
    EXPECT_EQ(1u, WordAt(bytes, kClipOffsetStunts + 18 * 4));
    EXPECT_EQ(1u, WordAt(bytes, kClipOffsetTalents + 11 * 4));
    EXPECT_EQ(77u, WordAt(bytes, kClipOffsetReservedB)) << "kept as it was read";
    EXPECT_EQ(1u, WordAt(bytes, kClipOffsetCinematic));
    // Writing also brings the recorder's own header fields up to date, not just the bytes.
    EXPECT_EQ(4u, recorder.m_nEvent);
}

TEST_F(ClipFileTest, SerializeReplacesTheStreamsContentsAndRewinds)
{
    CEventRecorder recorder(0, 0);
    recorder.m_Events.Add(Identity());
    CMemoryStream stream;
    // The stream starts larger than the clip and positioned in the middle, so leftover bytes or a
    // missing rewind would show in the size or position.
    ASSERT_EQ(1, stream.SetSize(1000));
    stream.SetPosition(500);
    recorder.Serialize(stream);
    // The identity is stored in full: a head of three words, 12 bytes, and seven values, 28 bytes.
    EXPECT_EQ(kClipHeaderSize + 12 + 28, stream.GetSize());
    EXPECT_EQ(0u, stream.GetPosition());
}

TEST_F(ClipFileTest, EveryStoredWordComesBackFromARoundTrip)
{
    // The line has to exist before the first ball can stick to it. It is the scene's first line,
    // which is why the snapshot is expected to hold index 0.
    AddLine({D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(10.0f, 0.0f)});
    CBasicBall* pBall = AddBall(1.5f, -2.5f);
    pBall->m_vVel = D3DXVECTOR2(0.125f, 8.0f);
    pBall->m_pStickyLine = scene->m_LineObjects[0];
    pBall->m_fStickyParam = 0.75f;
    pBall->m_fStickyK = 123.0f;
    AddBall(4.0f, 5.0f);

    CEventRecorder recorder(0, 0);
    recorder.m_Events.Add(Identity());
    // The types rise, so their steps rise too, from 3 to 96, and stay below the 200 used for the
    // snapshot; a clip whose steps went back would be refused.
    for (std::uint32_t dwType : {1u, 2u, 5u, 7u, 10u, 11u, 12u, 16u, 19u, 20u, 22u, 29u, 32u})
    {
        CRecorderEvent event = Event(dwType, dwType * 3, dwType + 100, dwType * 7);
        // The value depends on both type and word, so a word read into its neighbour's place is
        // caught: word 4 of type 10 holds 104 and word 5 holds 105.
        for (int w = CRecorderEvent::kWordValue0; w < CRecorderEvent::kWordKey; ++w)
            event.SetWord(w, FloatWord(static_cast<float>(dwType * 10 + static_cast<std::uint32_t>(w))));
        recorder.m_Events.Add(event);
    }
    AtStep(200);
    recorder.RecordSnapshot();

    CEventRecorder read(0, 0);
    ParseBytes(read, SerializeToBytes(recorder));
    ASSERT_EQ(recorder.GetEventCount(), read.GetEventCount()) << read.GetRefusal();
    for (int i = 0; i < recorder.GetEventCount(); ++i)
    {
        const CRecorderEvent& written = recorder.m_Events[i];
        const CRecorderEvent& got = read.m_Events[i];
        const std::uint32_t dwType = written.GetType();
        // Number of leading words the file keeps for the type: 3 words are 12 bytes, 5 are 20 and
        // 10 are 40. Words past that are not stored and must read back as 0, whatever the recorded
        // event held.
        const int nStored = dwType == CLIP_EVENT_SNAPSHOT                           ? 3
                            : dwType == CLIP_EVENT_LOGIC_A                          ? 3
                            : dwType == CLIP_EVENT_AIM || dwType == CLIP_EVENT_PAIR ? 5
                                                                                    : 10;
        for (int w = 0; w < CRecorderEvent::kWordCount; ++w)
        {
            // This word is left out of the comparison for a snapshot; what the snapshot holds is
            // checked ball by ball below.
            if (dwType == CLIP_EVENT_SNAPSHOT && w == CRecorderEvent::kWordExtra0)
                continue;
            EXPECT_EQ(w < nStored ? written.GetWord(w) : 0u, got.GetWord(w))
                << "type " << dwType << " word " << w;
        }
    }
    // The snapshot was recorded after all other events, so it is the last one.
    const TRecorderSnapshot* pSnapshot = read.GetSnapshot(*read.m_Events.GetLast());
    ASSERT_NE(nullptr, pSnapshot);
    ASSERT_EQ(2, pSnapshot->GetBallCount());
    EXPECT_EQ(D3DXVECTOR2(1.5f, -2.5f), pSnapshot->m_Positions[0]);
    EXPECT_EQ(D3DXVECTOR2(0.125f, 8.0f), pSnapshot->m_Velocities[0]);
    EXPECT_EQ(0u, pSnapshot->m_StickyLines[0]);
    EXPECT_EQ(0.75f, pSnapshot->m_StickyParams[0]);
    EXPECT_EQ(123.0f, pSnapshot->m_StickyK[0]);
    // The second ball sticks to nothing, which is stored as a marker of its own since 0 is a valid
    // line index.
    EXPECT_EQ(kClipNoLine, pSnapshot->m_StickyLines[1]);
    EXPECT_EQ(D3DXVECTOR2(4.0f, 5.0f), pSnapshot->m_Positions[1]);
}

TEST_F(ClipFileTest, RecordsTakeTheBytesTheirTypeStores)
{
    struct TCase
    {
        std::uint32_t dwType;
        int nBalls;
        std::size_t nBytes;
    };
    // Each ball adds 32 bytes, so three add 96. A snapshot without balls still writes its count:
    // 12 + 4 = 16.
    for (const TCase& c : {TCase{CLIP_EVENT_AIM, 0, 20}, TCase{CLIP_EVENT_PAIR, 0, 20},
                           TCase{CLIP_EVENT_LOGIC_A, 0, 12}, TCase{CLIP_EVENT_LAUNCH, 0, 40},
                           TCase{CLIP_EVENT_SNAPSHOT, 3, 12 + 4 + 96}, TCase{CLIP_EVENT_SNAPSHOT, 0, 16}})
    {
        CEventRecorder recorder(0, 0);
        if (c.dwType == CLIP_EVENT_SNAPSHOT)
        {
            // The scene is shared by all cases, so balls from an earlier one must go before this
            // snapshot is taken.
            scene->m_Balls.Resize(0);
            for (int i = 0; i < c.nBalls; ++i)
                AddBall(static_cast<float>(i), 0.0f);
            recorder.RecordSnapshot();
        }
        else
        {
            recorder.m_Events.Add(Event(c.dwType, 0));
        }
        EXPECT_EQ(kClipHeaderSize + c.nBytes, SerializeToBytes(recorder).size()) << "type " << c.dwType;
    }
}

// The reader's own cinematic setting decides, as given to its constructor. The current format is
// taken either way, the older cinematic one just by a cinematic reader, and an unknown word by
// neither.
TEST_F(ClipFileTest, OnlyCinematicReadersTakeTheOlderCinematicFormat)
{
    struct TCase
    {
        std::uint32_t dwFormat;
        int bCinematic;
        bool bTaken;
    };
    for (const TCase& c :
         {TCase{kClipFormatWord, 0, true}, TCase{kClipFormatWord, 1, true},
          TCase{kClipCinematicFormatWord, 1, true}, TCase{kClipCinematicFormatWord, 0, false},
          TCase{0x21F1EDCEu, 0, false}, TCase{0x21F1EDCEu, 1, false}})
    {
        CEventRecorder recorder(0, c.bCinematic);
        ParseBytes(recorder, CClipBytesBuilder(c.dwFormat).Identity().Bytes());
        EXPECT_EQ(c.bTaken ? 1 : 0, recorder.GetEventCount())
            << std::hex << c.dwFormat << " " << c.bCinematic;
        // A refused format leaves the new recorder's word at 0, so the version queries answer 0 as
        // well.
        EXPECT_EQ(c.bTaken ? c.dwFormat : 0u, recorder.m_dwFormat);
        EXPECT_EQ(c.bTaken ? 1 : 0, recorder.IsVersionAbove0D());
        EXPECT_EQ(c.bTaken ? 1 : 0, recorder.IsVersionAbove0E());
    }
}

TEST_F(ClipFileTest, TheFilesCinematicFlagReplacesTheRecordersOwn)
{
    CEventRecorder recorder(0, 1);
    ParseBytes(recorder, CClipBytesBuilder().SetHeaderWord(kClipOffsetCinematic, 0).Identity().Bytes());
    EXPECT_EQ(0u, recorder.m_bCinematic);
}

// A clip that is well formed but belongs elsewhere is handled differently from a damaged one: its
// header is taken over and just the events are dropped, with a reason set.
TEST_F(ClipFileTest, AClipOfAnotherRoundLosesItsEventsButKeepsItsHeader)
{
    CEventRecorder recorder(0, 0);
    ParseBytes(recorder, CClipBytesBuilder()
                             .SetHeaderWord(kClipOffsetScore, 999)
                             .Identity(kClipTestRoundCRC + 1)
                             .Record(CLIP_EVENT_ENTRY, 3, 0, {0, 0, 0, 0, 0, 0, 0})
                             .Bytes());
    EXPECT_EQ(0, recorder.GetEventCount());
    EXPECT_EQ(999u, recorder.m_nScore);
    EXPECT_NE(std::string::npos, recorder.GetRefusal().find("another round"));
}

// Both records are valid by themselves; the order alone costs the clip its events.
TEST_F(ClipFileTest, TheClipsIdentityMustComeFirst)
{
    CEventRecorder recorder(0, 0);
    ParseBytes(recorder,
               CClipBytesBuilder().Record(CLIP_EVENT_ENTRY, 0, 0, {0, 0, 0, 0, 0, 0, 0}).Identity().Bytes());
    EXPECT_EQ(0, recorder.GetEventCount());
}

TEST_F(ClipFileTest, WithoutACurrentRoundARoundClipHasNoEvents)
{
    scene->m_pCurrentRound = nullptr;
    CEventRecorder recorder(0, 0);
    ParseBytes(recorder, CClipBytesBuilder().Identity().Bytes());
    EXPECT_EQ(0, recorder.GetEventCount());
}

// A recorder made with 1 as its first argument checks the identity against the level's CRC instead
// of the round's. It gets no events without a level, one on a match, and none when the CRC differs
// by 1.
TEST_F(ClipFileTest, ALevelClipIsIdentifiedByTheLevelsCRC)
{
    const std::vector<std::uint8_t> bytes = CClipBytesBuilder().Identity(0xABCDEF01u).Bytes();
    CEventRecorder noLevel(1, 0);
    ParseBytes(noLevel, bytes);
    EXPECT_EQ(0, noLevel.GetEventCount());

    link.bHasLevel = true;
    link.dwLevelCRC = 0xABCDEF01u;
    CEventRecorder level(1, 0);
    ParseBytes(level, bytes);
    EXPECT_EQ(1, level.GetEventCount());
    link.dwLevelCRC = 0xABCDEF02u;
    CEventRecorder otherLevel(1, 0);
    ParseBytes(otherLevel, bytes);
    EXPECT_EQ(0, otherLevel.GetEventCount());
}

TEST_F(ClipFileTest, WithoutAGameManagerTheLevelCRCIsTheScenesLevels)
{
    // The previous link is kept so that it can be put back at the end; without a link the recorder
    // falls back on the scene's level data.
    IClipGameLink* pGameManagersLink = SetClipGameLink(nullptr);
    CGameLevelData level;
    level.m_dwLevelCRC32 = 0x600DF00Du;
    scene->m_pLevelData = &level;
    CEventRecorder recorder(1, 0);
    ParseBytes(recorder, CClipBytesBuilder().Identity(0x600DF00Du).Bytes());
    EXPECT_EQ(1, recorder.GetEventCount());
    // The level is a local of this test, so the scene must let go of it before it is destroyed.
    scene->m_pLevelData = nullptr;
    SetClipGameLink(pGameManagersLink);
}

// Theme, stage and event appear in the name as they are, but the round index is raised by one:
// index 3 gives R4 and index 0 gives R1. The cinematic setting changes the prefix.
TEST_F(ClipFileTest, ClipNamesFollowThePlaceInTheGameAndTheRound)
{
    link.place = TClipPlace{1, 2, 3};
    link.dataFolder = "/game/Data/";
    EXPECT_STREQ("/game/Data/Clips_W32\\HowTo_W1S2E3R4.BIN", CEventRecorder(0, 0).BuildClipName(3).c_str());
    EXPECT_STREQ("/game/Data/Clips_W32\\Cinematic_W1S2E3R1.BIN",
                 CEventRecorder(0, 1).BuildClipName(0).c_str());
}

// --- Saving and loading

class ClipSaveTest : public ClipTest
{
protected:
    // Points both folders into the temporary directory, after the base has set up the link, and
    // gives the recorder two events so that it has a clip to save.
    void SetUp() override
    {
        ClipTest::SetUp();
        // The data folder is put in front of clip names as plain text, so it has to end in a
        // slash.
        link.dataFolder = String((temp.Path() / "Data").string().c_str()) + "/";
        SetClipUserFolder((temp.Path() / "user").string());
        recorder.m_Events.Add(Identity());
        recorder.m_Events.Add(Event(CLIP_EVENT_ENTRY, 9));
    }
    void TearDown() override
    {
        // The user folder setting outlives the fixture and must not go on naming a directory that
        // is about to be removed.
        SetClipUserFolder("");
        ClipTest::TearDown();
    }

    testkit::TempDir temp;
    CEventRecorder recorder{0, 0};
};

TEST_F(ClipSaveTest, SaveWritesTheCurrentRoundsClipIntoTheUserFolder)
{
    // Round index 1 has to show up as R2 in the file name.
    scene->m_nCurrentRound = 1;
    String path;
    ASSERT_EQ(1, recorder.Save(&path));
    const std::filesystem::path expected = temp.Path() / "user" / "Clips_W32" / "HowTo_W0S0E0R2.BIN";
    EXPECT_EQ(expected.string(), std::string(path.c_str()));
    EXPECT_EQ(SerializeToBytes(recorder).size(), std::filesystem::file_size(expected));
    for (const auto& entry : std::filesystem::directory_iterator(expected.parent_path()))
        EXPECT_EQ(expected, entry.path()) << "no temporary is left behind";
}

TEST_F(ClipSaveTest, SaveReportsAFolderItCannotMake)
{
    // A plain file stands where the user folder would have to be, so the clip folder below it
    // cannot be created. Save then returns 0 and leaves the path empty.
    temp.WriteFile("blocked", "a file where the user folder would be");
    SetClipUserFolder((temp.Path() / "blocked").string());
    String path;
    EXPECT_EQ(0, recorder.Save(&path));
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(ClipSaveTest, SaveKeepsThePreviousClipWhenTheNewOneCannotBeWritten)
{
    ASSERT_EQ(1, recorder.Save());
    const std::filesystem::path file = temp.Path() / "user" / "Clips_W32" / "HowTo_W0S0E0R1.BIN";
    const std::string before = testkit::ReadWholeFile(file);
    // A folder in the temporary's place makes the write fail.
    std::filesystem::create_directories(file.string() + ".tmp");
    // A third event makes the new clip longer than the saved one, so the comparison below would
    // notice if the file had been overwritten.
    recorder.m_Events.Add(Event(CLIP_EVENT_ENTRY, 10));
    EXPECT_EQ(0, recorder.Save());
    EXPECT_EQ(before, testkit::ReadWholeFile(file));
}

TEST_F(ClipSaveTest, LoadFindsASavedClipInTheUserFolder)
{
    ASSERT_EQ(1, recorder.Save());
    CEventRecorder loaded(0, 0);
    loaded.Load(0);
    EXPECT_EQ(2, loaded.GetEventCount());
    CEventRecorder current(0, 0);
    // With -1 the round comes from the scene, and here that finds the same clip as index 0.
    current.LoadForRound(-1);
    EXPECT_EQ(2, current.GetEventCount());
    CEventRecorder otherRound(0, 0);
    otherRound.Load(1);
    // No clip was saved for round index 1; a missing file simply leaves the recorder without
    // events.
    EXPECT_EQ(0, otherRound.GetEventCount());
}

TEST_F(ClipSaveTest, TheDataFoldersClipComesBeforeTheUserFolders)
{
    ASSERT_EQ(1, recorder.Save());
    // One event here against two in the saved clip, so the count tells which file was loaded.
    const std::vector<std::uint8_t> shipped = CClipBytesBuilder().Identity().Bytes();
    temp.WriteFile("Data/Clips_W32/HowTo_W0S0E0R1.BIN", std::string(shipped.begin(), shipped.end()));
    CEventRecorder loaded(0, 0);
    loaded.Load(0);
    EXPECT_EQ(1, loaded.GetEventCount());
}

TEST_F(ClipSaveTest, ADamagedClipFileLeavesTheRecorderWithoutEvents)
{
    // A hundred bytes are fewer than the header alone needs, so the file is refused with a reason,
    // unlike a missing one that is merely not found.
    temp.WriteFile("Data/Clips_W32/HowTo_W0S0E0R1.BIN", std::string(100, '\x21'));
    CEventRecorder loaded(0, 0);
    loaded.Load(0);
    EXPECT_EQ(0, loaded.GetEventCount());
    EXPECT_FALSE(loaded.GetRefusal().empty());
}

} // namespace
