// The creature banks: storing and removing entries against a model of what the written bank must
// hold, where each kind of creature goes, and the bank keys of the round editor.

#include "editors/CreatureBanks.h"
#include "editors/tests/EditorFixture.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace editors_test
{
namespace
{
// High above the test map's lines.
const D3DXVECTOR2 kOpenAir{600.0f, 700.0f};
// The sample Freestyle event's second round: single Drobbles of three shapes, bombs and two blocks
// joined into one Drobble of two powders.
constexpr char kSourceRound[] = "Data/Worlds/W01_Sample/S01_Basics/E01_Freestyle/Round2.XML";

// What a bank entry must give back when it is spawned: its shape relative to its first ball.
struct TCreature
{
    int nJellyType = 0;
    // The sum of the squared radii, by which the model orders a bank. Radii of 3 and 4 give 25;
    // scaling every radius by 1.5 multiplies the size by 2.25.
    float fSize = 0.0f;
    // Ball counts per powder, in order. The offsets and radii below run through all powders one
    // after another, so these counts tell where one powder ends and the next begins.
    std::vector<int> powderBalls;
    std::vector<D3DXVECTOR2> offsets;
    std::vector<float> radii;
    int nSprings = 0;
    int nElements = 0;
    int nAttachments = 0;
};

// The group needs at least one powder, and its first powder at least one ball, because that ball
// is the origin. Measuring from it drops the place of spawning, so a creature spawned elsewhere
// still compares equal.
TCreature Describe(const CPowderGroup& group)
{
    TCreature c;
    c.nJellyType = group.m_nJellyType;
    c.nAttachments = group.m_Attachments.GetSize();
    const D3DXVECTOR2 vOrigin = group.m_Powders[0]->m_Balls[0]->m_vPos;
    for (const CPowderBall* pPowder : group.m_Powders)
    {
        c.powderBalls.push_back(pPowder->m_Balls.GetSize());
        c.nSprings += pPowder->m_Springs.GetSize();
        c.nElements += pPowder->m_Elements.GetSize();
        for (const CBasicBall* pBall : pPowder->m_Balls)
        {
            c.offsets.push_back(pBall->m_vPos - vOrigin);
            c.radii.push_back(pBall->m_fRadius);
            c.fSize += pBall->m_fRadius * pBall->m_fRadius;
        }
    }
    return c;
}

// The sizes are asserted before the loops that index both lists. A failed ASSERT leaves only this
// helper, so the calling test goes on to its next check.
void ExpectSame(const TCreature& want, const TCreature& got)
{
    EXPECT_EQ(want.nJellyType, got.nJellyType);
    EXPECT_EQ(want.powderBalls, got.powderBalls);
    // Ball positions get a wider tolerance than radii, as they are differences of larger scene
    // coordinates that have also passed through the written file.
    ASSERT_EQ(want.radii.size(), got.radii.size());
    for (std::size_t i = 0; i < want.radii.size(); ++i)
        EXPECT_NEAR(want.radii[i], got.radii[i], 1e-5f) << "radius " << i;
    EXPECT_EQ(want.nSprings, got.nSprings);
    EXPECT_EQ(want.nElements, got.nElements);
    EXPECT_EQ(want.nAttachments, got.nAttachments);
    ASSERT_EQ(want.offsets.size(), got.offsets.size());
    for (std::size_t i = 0; i < want.offsets.size(); ++i)
    {
        EXPECT_NEAR(want.offsets[i].x, got.offsets[i].x, 1e-3f) << "ball " << i;
        EXPECT_NEAR(want.offsets[i].y, got.offsets[i].y, 1e-3f) << "ball " << i;
    }
}

class CreatureBanks : public EditorTest
{
protected:
    CreatureBanks() : EditorTest("W01_Sample/S01_Basics/E07_Rounds") {}

    void SetUp() override
    {
        // The base fixture comes first because the next line already uses its scene. The event's
        // own groups are cleared so that later counts of groups see only what a test spawns.
        EditorTest::SetUp();
        Scene().RemoveAllPowderGroups();
        CGameRound* pSource = nullptr;
        // The round is handed over as a bare pointer; m_pSource takes ownership once the load is
        // known to have succeeded. A failed assertion here also keeps the test body from running.
        ASSERT_EQ(1, LoadRoundFile(kSourceRound, &pSource));
        m_pSource.reset(pSource);
    }

    std::filesystem::path BankFile(CCreatureBanks::EBank bank) const
    {
        return m_Player.Path() / "Editor/Data/Creatures" / CCreatureBanks::FileName(bank);
    }

    // Every bank starts empty: the overlay holds a file without bodies for each.
    void EmptyBanks()
    {
        for (int b = 0; b < CCreatureBanks::kBankCount; ++b)
            WriteBankFile(static_cast<CCreatureBanks::EBank>(b), "<Round Seconds=\"30\"/>");
    }

    void WriteBankFile(CCreatureBanks::EBank bank, const std::string& text)
    {
        std::filesystem::create_directories(BankFile(bank).parent_path());
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the overlay listing is dropped and looked up afresh.
        std::ofstream(BankFile(bank)) << text;
        ForgetEditorOverlayListing();
    }

    // Source group record k spawned into the scene with every ball radius scaled by the factor.
    CPowderGroup* SpawnSource(int k, float fScale = 1.0f)
    {
        // The factor is applied to the source records themselves, since spawning reads them, and
        // divided out again afterwards. Without the second loop, scales would pile up from call to
        // call: 1.25 and then 1.5 would spawn at 1.875. Only radii are scaled here; the factor
        // must not be zero.
        const GroupLoadInfo& group = m_pSource->m_Groups[k];
        for (std::uint32_t dwMember : group.m_Members)
            for (float& fRadius : m_pSource->m_Powders[static_cast<int>(dwMember)].m_Radii)
                fRadius *= fScale;
        // SpawnNextGroup builds the record this index points at, so setting it lets a test pick
        // any record in any order.
        m_pSource->m_nSpawnIndex = k;
        CPowderGroup* pGroup = m_pSource->SpawnNextGroup();
        for (std::uint32_t dwMember : group.m_Members)
            for (float& fRadius : m_pSource->m_Powders[static_cast<int>(dwMember)].m_Radii)
                fRadius /= fScale;
        return pGroup;
    }

    // The source records of one kind: one-powder Drobbles, the joined Drobble, bombs.
    std::vector<int> SourceRecords(CCreatureBanks::EBank bank)
    {
        // A Drobble record with one member counts as a fragment and one with several as a Drobble,
        // while a bomb goes by its type alone. The sensei bank matches no record and gives an
        // empty list, so callers must not take front() of it.
        std::vector<int> records;
        for (int k = 0; k < m_pSource->m_Groups.GetSize(); ++k)
        {
            const GroupLoadInfo& group = m_pSource->m_Groups[k];
            const bool bBomb = group.m_nJellyType == JELLY_BOMB;
            const bool bDrobble = group.m_nJellyType == JELLY_DROBBLE;
            const int nPowders = group.m_Members.GetSize();
            if ((bank == CCreatureBanks::kBombBank && bBomb) ||
                (bank == CCreatureBanks::kFragmentBank && bDrobble && nPowders == 1) ||
                (bank == CCreatureBanks::kDrobbleBank && bDrobble && nPowders > 1))
                records.push_back(k);
        }
        return records;
    }

    // The bank as its file reads back, every entry spawned and described, the scene emptied again.
    std::vector<TCreature> ReadBack(CCreatureBanks::EBank bank)
    {
        // This goes through the file and not through a CCreatureBanks object, so it shows what was
        // really written. A file that does not load gives an empty list, which the callers' size
        // checks then report.
        CGameRound* pRound = nullptr;
        if (!LoadRoundFile(String(BankFile(bank).string().c_str()), &pRound))
            return {};
        const std::unique_ptr<CGameRound> round(pRound);
        for (const PowderLoadInfo& powder : round->m_Powders)
            for (std::uint32_t dwLine : powder.m_StickyLines)
                EXPECT_EQ(kNoStickyLine, dwLine) << "bank creatures are stored free";
        std::vector<TCreature> creatures;
        for (int i = 0; i < round->m_Groups.GetSize(); ++i)
        {
            // Entries are spawned in file order, so the place in the returned list is the entry's
            // place in the bank. One that fails to spawn is reported and left out, which makes the
            // list shorter.
            round->m_nSpawnIndex = i;
            CPowderGroup* pGroup = round->SpawnNextGroup();
            EXPECT_NE(nullptr, pGroup) << "entry " << i;
            if (pGroup)
                creatures.push_back(Describe(*pGroup));
        }
        // The descriptions hold copied values and outlive the groups. This clears the whole scene,
        // so a caller's own spawned group is gone after the call as well.
        Scene().RemoveAllPowderGroups();
        return creatures;
    }

    std::unique_ptr<CGameRound> m_pSource;
};

TEST_F(CreatureBanks, RandomStoresAndRemovalsKeepTheWrittenBankEqualToTheModel)
{
    EmptyBanks();
    CCreatureBanks banks;
    // A fixed seed makes a run repeat, so the step number in a failure message leads back to the
    // same state.
    std::mt19937 random(49);
    // The sensei bank is left out because a store there replaces the old entry, which this model
    // of growing lists does not describe.
    const CCreatureBanks::EBank kinds[] = {CCreatureBanks::kDrobbleBank, CCreatureBanks::kBombBank,
                                           CCreatureBanks::kFragmentBank};
    std::vector<TCreature> model[CCreatureBanks::kBankCount];
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        const CCreatureBanks::EBank bank = kinds[random() % 3];
        std::vector<TCreature>& entries = model[bank];
        SCOPED_TRACE(testing::Message() << "step " << nStep << ", bank " << CCreatureBanks::FileName(bank));
        // An empty bank always gets a store; otherwise about one step in three removes an entry,
        // so the banks tend to grow.
        if (!entries.empty() && random() % 3 == 0)
        {
            const int r = static_cast<int>(random() % entries.size());
            ASSERT_TRUE(banks.RemoveEntry(bank, r));
            entries.erase(entries.begin() + r);
        }
        else
        {
            const std::vector<int> records = SourceRecords(bank);
            ASSERT_FALSE(records.empty());
            // Three sizes of each source creature: larger, smaller and equal entries meet.
            const float afScales[] = {1.0f, 1.25f, 1.5f};
            CPowderGroup* pGroup = SpawnSource(records[random() % records.size()], afScales[random() % 3]);
            ASSERT_NE(nullptr, pGroup);
            const TCreature creature = Describe(*pGroup);
            // The model's rule for the place: before the first entry that is at least as large, or
            // at the end if there is none. For one source creature the three scales give sizes in
            // the ratio 1 : 1.5625 : 2.25, so with the first and last stored, the middle one goes
            // to place 1 and a second small one to place 0, ahead of its equal.
            const auto at = std::find_if(entries.begin(), entries.end(),
                                         [&](const TCreature& e) { return e.fSize >= creature.fSize; });
            const int nPlace = banks.StoreGroup(*pGroup);
            // The place is compared before the insert, because inserting makes the iterator
            // invalid.
            EXPECT_EQ(at - entries.begin(), nPlace) << "before the first entry at least as large";
            entries.insert(at, creature);
            Scene().RemoveAllPowderGroups();
        }
        // The whole bank is read back after every step, so a fault shows at the step that caused
        // it and not at the end of the run.
        const std::vector<TCreature> written = ReadBack(bank);
        ASSERT_EQ(entries.size(), written.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            SCOPED_TRACE(i);
            ExpectSame(entries[i], written[i]);
            if (i > 0)
            {
                EXPECT_LE(written[i - 1].fSize, written[i].fSize);
            }
        }
        // The count held in memory must agree with the file, which ReadBack has just been checked
        // against.
        EXPECT_EQ(static_cast<int>(entries.size()), banks.EntryCount(bank));
    }
    // Guards the test itself: the run must end with joined Drobbles in the bank, the entries with
    // more than one powder.
    EXPECT_FALSE(model[CCreatureBanks::kDrobbleBank].empty());
}

TEST_F(CreatureBanks, TheFirstEntryOfAnEmptyBankIsNumberedFromZero)
{
    EmptyBanks();
    CCreatureBanks banks;
    // The joined Drobble is used because its two powders show that numbering starts at zero and
    // also goes on to one.
    CPowderGroup* pGroup = SpawnSource(SourceRecords(CCreatureBanks::kDrobbleBank).front());
    ASSERT_NE(nullptr, pGroup);
    ASSERT_EQ(0, banks.StoreGroup(*pGroup));
    CGameRound* pRound = nullptr;
    ASSERT_EQ(1, LoadRoundFile(String(BankFile(CCreatureBanks::kDrobbleBank).string().c_str()), &pRound));
    const std::unique_ptr<CGameRound> round(pRound);
    ASSERT_EQ(1, round->m_Groups.GetSize());
    EXPECT_EQ(0, round->m_Groups[0].m_nIndex);
    ASSERT_EQ(2, round->m_Powders.GetSize());
    EXPECT_EQ(0, round->m_Powders[0].m_nIndex);
    EXPECT_EQ(1, round->m_Powders[1].m_nIndex);
    EXPECT_EQ(0u, round->m_Groups[0].m_Members[0]);
    // Starts far above the ball numbers of a bank this small. If no spring was written it stays
    // there, and the check below fails instead of passing on nothing.
    int nLowestBall = 1 << 30;
    // Springs name their balls by number, so an offset carried over from another round would lift
    // the lowest number above zero.
    for (const PowderLoadInfo& powder : round->m_Powders)
        for (const SpringLoadInfo& spring : powder.m_Springs)
            nLowestBall = std::min({nLowestBall, spring.Ball0, spring.Ball1});
    EXPECT_EQ(0, nLowestBall);
}

TEST_F(CreatureBanks, EachKindOfCreatureGoesToItsBankAndTheSenseiReplacesTheOldOne)
{
    EmptyBanks();
    CCreatureBanks banks;
    struct TCase
    {
        CCreatureBanks::EBank source;
        bool bMarked;
        CCreatureBanks::EBank expected;
    };
    // The same two source creatures appear unmarked and marked, which shows that the mark decides
    // over the kind. The two marked cases stand last so that the second meets a filled sensei
    // bank.
    const TCase cases[] = {{CCreatureBanks::kFragmentBank, false, CCreatureBanks::kFragmentBank},
                           {CCreatureBanks::kDrobbleBank, false, CCreatureBanks::kDrobbleBank},
                           {CCreatureBanks::kBombBank, false, CCreatureBanks::kBombBank},
                           {CCreatureBanks::kFragmentBank, true, CCreatureBanks::kSenseiBank},
                           {CCreatureBanks::kDrobbleBank, true, CCreatureBanks::kSenseiBank}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << CCreatureBanks::FileName(c.source) << (c.bMarked ? " marked" : ""));
        CPowderGroup* pGroup = SpawnSource(SourceRecords(c.source).front());
        ASSERT_NE(nullptr, pGroup);
        pGroup->SetOverrideColor(c.bMarked);
        // Every bank is counted before the store, not just the expected one, so that a creature
        // landing in a second bank as well would be noticed.
        int anBefore[CCreatureBanks::kBankCount];
        for (int b = 0; b < CCreatureBanks::kBankCount; ++b)
            anBefore[b] = banks.EntryCount(static_cast<CCreatureBanks::EBank>(b));
        EXPECT_EQ(c.expected, CCreatureBanks::BankOf(*pGroup));
        EXPECT_GE(banks.StoreGroup(*pGroup), 0);
        for (int b = 0; b < CCreatureBanks::kBankCount; ++b)
        {
            // Banks other than the expected one keep their count, a normal bank grows by one, and
            // the sensei bank holds one whatever it held before: 0 becomes 1 in the first marked
            // case, and 1 stays 1 in the second.
            const int nWant =
                b != c.expected ? anBefore[b] : (b == CCreatureBanks::kSenseiBank ? 1 : anBefore[b] + 1);
            EXPECT_EQ(nWant, banks.EntryCount(static_cast<CCreatureBanks::EBank>(b))) << "bank " << b;
        }
        Scene().RemoveAllPowderGroups();
    }
    // The second marked creature replaced the first: the sensei bank holds the two-powder one.
    ASSERT_EQ(1, banks.EntryCount(CCreatureBanks::kSenseiBank));
    EXPECT_EQ(2, banks.Round(CCreatureBanks::kSenseiBank).m_Powders.GetSize());
    EXPECT_EQ(-1, banks.StoreSenseiGroup(*SpawnSource(SourceRecords(CCreatureBanks::kFragmentBank).front())))
        << "an unmarked group is not a sensei";
}

TEST_F(CreatureBanks, ADamagedBankLoadsEmptyAndIsKeptAsideBeforeAWriteReplacesIt)
{
    EmptyBanks();
    // The text breaks off inside the Powder tag, so it is not well-formed XML.
    const std::string damaged = "<Round Seconds=\"30\"><Powder Index=\"0\" NumBalls=\"1\"";
    WriteBankFile(CCreatureBanks::kBombBank, damaged);
    CCreatureBanks banks;
    EXPECT_EQ(0, banks.EntryCount(CCreatureBanks::kBombBank));
    CPowderGroup* pGroup = SpawnSource(SourceRecords(CCreatureBanks::kBombBank).front());
    ASSERT_NE(nullptr, pGroup);
    // Place 0 shows that the store started from an empty bank and took nothing over from the
    // damaged text.
    ASSERT_EQ(0, banks.StoreGroup(*pGroup));
    std::ifstream kept(BankFile(CCreatureBanks::kBombBank).string() + ".damaged");
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    const std::string keptText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(damaged, keptText);
    // The bank file itself must be readable again and hold just the new bomb.
    EXPECT_EQ(1u, ReadBack(CCreatureBanks::kBombBank).size());
}

// --- The bank keys of the round editor

class CreatureBankKeys : public CreatureBanks
{
protected:
    void SetUp() override
    {
        CreatureBanks::SetUp();
        EmptyBanks();
    }

    // Stores source record k (scaled) through Alt+A with the mouse over it; the creature is taken
    // out of the scene again unless told to stay.
    void StoreByKeys(int k, float fScale, bool bKeep = false)
    {
        CPowderGroup* pGroup = SpawnSource(k, fScale);
        ASSERT_NE(nullptr, pGroup);
        // The frame update comes before m_vCenter is read, since the group has only just been
        // spawned and the pointer has to land on it.
        pGroup->m_Powders[0]->Update_Frame();
        const D3DXVECTOR2 vAt = pGroup->m_Powders[0]->m_vCenter;
        // The pointer goes to the creature before the keys do, so that it is already hovered when
        // Alt+A arrives.
        MoveTo(vAt);
        Step({vAt, {VK_MENU, 'A'}});
        MoveTo(vAt);
        if (!bKeep)
            Scene().RemovePowderGroup(pGroup);
        MoveTo(kOpenAir);
    }

    void Wheel(int n) { Step({kOpenAir, {}, false, false, false, n}); }

    // The editor's own banks, the ones its keys work on; a separate CCreatureBanks would not show
    // what the editor holds in memory.
    CCreatureBanks& Banks() { return *m_Editor.m_pBanks; }
};

TEST_F(CreatureBankKeys, MissingBanksMakeEveryBankKeySpawnNothing)
{
    // The banks here are files without bodies, so each key finds no entry to spawn and nothing may
    // end up held.
    for (int nKey : {VK_F1, VK_F2, VK_F3, VK_F4, VK_F8, VK_F9})
    {
        SCOPED_TRACE(nKey);
        Chord({nKey}, kOpenAir);
        EXPECT_TRUE(Scene().m_Groups.IsEmpty());
        EXPECT_EQ(nullptr, m_Editor.m_pHeldBankCreature);
    }
}

TEST_F(CreatureBankKeys, AltAStoresTheHoveredCreatureAndTheWheelStaysWithinTheBank)
{
    MoveTo(kOpenAir);
    for (int k : SourceRecords(CCreatureBanks::kFragmentBank))
        StoreByKeys(k, 1.0f);
    EXPECT_FLOAT_EQ(2.0f, m_Editor.m_fAddedTimer);
    EXPECT_EQ(static_cast<int>(SourceRecords(CCreatureBanks::kFragmentBank).size()),
              Banks().EntryCount(CCreatureBanks::kFragmentBank));
    // Two Drobble entries to flip through: the joined Drobble in two sizes.
    const int nJoined = SourceRecords(CCreatureBanks::kDrobbleBank).front();
    // The larger one is stored first and the smaller then goes before it, so entry 0 is scale 1.0
    // and entry 1 is scale 1.3.
    StoreByKeys(nJoined, 1.3f);
    StoreByKeys(nJoined, 1.0f);
    ASSERT_EQ(2, Banks().EntryCount(CCreatureBanks::kDrobbleBank));
    Chord({VK_F4}, kOpenAir);
    ASSERT_NE(nullptr, m_Editor.m_pHeldBankCreature);
    EXPECT_EQ(1, Scene().m_Groups.GetSize());
    // Each turn starts from the index the one before left. One notch back gives 0 from either
    // entry, one forward gives 1, three more stay at 1, the last entry, and five back stop at 0.
    const struct
    {
        int nNotches;
        int nIndex;
    } turns[] = {{-1, 0}, {1, 1}, {3, 1}, {-5, 0}};
    for (const auto& turn : turns)
    {
        SCOPED_TRACE(turn.nNotches);
        Wheel(turn.nNotches);
        EXPECT_EQ(turn.nIndex, m_Editor.m_nDrobbleBankIndex);
        ASSERT_NE(nullptr, m_Editor.m_pHeldBankCreature);
        EXPECT_EQ(1, Scene().m_Groups.GetSize()) << "the wheel swaps the held creature";
    }
    // A mouse button lets it go; it stays.
    Step({kOpenAir, {}, false, false, true});
    EXPECT_EQ(nullptr, m_Editor.m_pHeldBankCreature);
    EXPECT_EQ(1, Scene().m_Groups.GetSize());
}

TEST_F(CreatureBankKeys, AltRDeletesTheEntryTheHeldCreatureCameFromAfterAStoreBeforeIt)
{
    const int nBomb = SourceRecords(CCreatureBanks::kBombBank).front();
    // The scales rise, so the entries lie in the order they were stored, with scale 1.5 at index
    // 2.
    for (float fScale : {1.0f, 1.2f, 1.5f})
        StoreByKeys(nBomb, fScale);
    ASSERT_EQ(3, Banks().EntryCount(CCreatureBanks::kBombBank));
    // Hold the largest entry, then store a creature that goes before it.
    m_Editor.m_nBombBankIndex = 2;
    Chord({VK_F8}, kOpenAir);
    CPowderGroup* pHeld = m_Editor.m_pHeldBankCreature;
    ASSERT_NE(nullptr, pHeld);
    // Described now, because Alt+R takes the creature out of the editor's hand and the pointer
    // must not be used after that.
    const TCreature held = Describe(*pHeld);
    // Scale 1.1 goes between 1.0 and 1.2, to index 1, which pushes the held creature's entry from
    // 2 to 3.
    StoreByKeys(nBomb, 1.1f, true);
    const D3DXVECTOR2 vAt = m_Editor.m_vMouse;
    ASSERT_EQ(4, Banks().EntryCount(CCreatureBanks::kBombBank));
    ASSERT_EQ(pHeld, m_Editor.m_pHeldBankCreature);
    EXPECT_EQ(3, m_Editor.m_nHeldBankEntry) << "the store went before it";
    Step({vAt, {VK_MENU, 'R'}});
    EXPECT_EQ(nullptr, m_Editor.m_pHeldBankCreature);
    EXPECT_FLOAT_EQ(2.0f, m_Editor.m_fRemovedTimer);
    const std::vector<TCreature> left = ReadBack(CCreatureBanks::kBombBank);
    // Scales 1.0, 1.1 and 1.2 must be left. Had the entry number stayed at 2, scale 1.2 would have
    // been deleted and 1.5 kept, and the strict comparison below would fail on it.
    ASSERT_EQ(3u, left.size());
    for (const TCreature& c : left)
        EXPECT_LT(c.fSize, held.fSize) << "the held creature's own entry is the one deleted";
}

} // namespace
} // namespace editors_test
