/*
 * Feeds cut, contradictory and non-finite clip bytes to a recorder and checks that they are
 * refused for the expected reason. The fixture first parses a whole clip and keeps its serialized
 * bytes; after a refusal the recorder must still serialize to those bytes and keep its cursor, so
 * a clip adopted halfway is noticed. The bad clips are mostly a builder's valid opening spoiled in
 * one place. The last test also parses odd but valid bits that must be accepted.
 */
#include "powder/tests/ClipFixture.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{

// Single-precision bit patterns, kept as integers so that they can be written into a record or
// over raw bytes without passing through a float.
constexpr std::uint32_t kNaN = 0x7FC00000u;
constexpr std::uint32_t kInfinity = 0x7F800000u;

class ClipBadInputTest : public ClipTest
{
protected:
    // A recorder already holding a whole clip, which a refused clip must leave as it is.
    void SetUp() override
    {
        ClipTest::SetUp();
        ParseBytes(recorder, CClipBytesBuilder()
                                 .SetHeaderWord(kClipOffsetScore, 4321)
                                 .Identity()
                                 .Record(CLIP_EVENT_ENTRY, 2, 0, {0, 0, 0, 0, 0, 0, 0})
                                 .Snapshot(3, {1.0f, 2.0f, 3.0f, 4.0f})
                                 .Bytes());
        ASSERT_EQ(3, recorder.GetEventCount()) << recorder.GetRefusal();
        // Taken after the parse has been checked, as the reference for later refusals.
        before = SerializeToBytes(recorder);
        // A cursor away from the start shows whether a refused clip rewinds it.
        recorder.m_nCursor = 1;
    }

    // Matches a fragment of the refusal, so the wording around it may change. As the recorder must
    // come out unchanged, a test can call this repeatedly and each call starts from the same
    // state.
    void ExpectRefusedUnchanged(const std::vector<std::uint8_t>& bytes, const char* pszReason)
    {
        ParseBytes(recorder, bytes);
        EXPECT_NE(std::string::npos, recorder.GetRefusal().find(pszReason))
            << "refusal \"" << recorder.GetRefusal() << "\", expected \"" << pszReason << "\"";
        EXPECT_EQ(1u, recorder.m_nCursor);
        EXPECT_EQ(before, SerializeToBytes(recorder));
    }

    // A fresh builder holding just the identity event, one record of 40 bytes.
    static CClipBytesBuilder Whole() { return CClipBytesBuilder().Identity(); }

    CEventRecorder recorder{0, 0};
    std::vector<std::uint8_t> before;
};

TEST_F(ClipBadInputTest, CutClipsAreRefusedWhole)
{
    const std::vector<std::uint8_t> whole = Whole()
                                                .Record(CLIP_EVENT_ENTRY, 1, 0, {0, 0, 0, 0, 0, 0, 0})
                                                .Snapshot(2, {1.0f, 1.0f, 0.0f, 0.0f, 2.0f, 2.0f, 0.0f, 0.0f})
                                                .Bytes();
    struct TCase
    {
        std::size_t nCut;
        const char* pszReason;
    };
    // Identity and entry take 40 bytes each. In the snapshot, 12 bytes of head and 4 of ball count
    // precede 32 bytes per ball, so 14 cuts into the count, and 16 + 63 is one byte short of two
    // balls.
    const std::size_t nSnapshotStart = kClipHeaderSize + 2 * 40;
    for (const TCase& c :
         {TCase{0, "no data"}, TCase{3, "header"}, TCase{159, "header"}, TCase{160, "events need"},
          TCase{kClipHeaderSize + 39, "cut in event 0"}, TCase{nSnapshotStart + 14, "cut in the snapshot"},
          TCase{nSnapshotStart + 16 + 63, "claims 2 balls"}, TCase{whole.size() - 1, "claims 2 balls"}})
    {
        ExpectRefusedUnchanged(std::vector<std::uint8_t>(whole.begin(), whole.begin() + c.nCut), c.pszReason);
    }
}

TEST_F(ClipBadInputTest, CountsBeyondTheBytesAreRefusedBeforeAnythingIsMade)
{
    // The smallest event takes 12 bytes: 4294967295 * 12 = 51539607540. The product needs 64 bits;
    // in 32 it would wrap to 4294967284.
    ExpectRefusedUnchanged(Whole().SetEventCount(0xFFFFFFFFu).Bytes(),
                           "events need at least 51539607540 bytes");
    ExpectRefusedUnchanged(Whole().SetEventCount(4).Bytes(), "4 events need at least 48 bytes, 40 are left");
    // Two events need at least 24 bytes and 40 are there, so the early check lets this through;
    // the identity then uses all 40 and event 1 finds nothing.
    ExpectRefusedUnchanged(Whole().SetEventCount(2).Bytes(), "cut in event 1");
    // 134217728 balls of 32 bytes make exactly 2 to the power 32, which would wrap to 0 in 32 bits
    // and pass for a snapshot that fits. The raw words do not raise the event count, so it is set
    // by hand.
    ExpectRefusedUnchanged(Whole().Words({CLIP_EVENT_SNAPSHOT, 1, 0, 0x08000000u}).SetEventCount(2).Bytes(),
                           "claims 134217728 balls");
    ExpectRefusedUnchanged(Whole().Words({CLIP_EVENT_SNAPSHOT, 1, 0, 0xFFFFFFFFu}).SetEventCount(2).Bytes(),
                           "claims 4294967295 balls");
}

TEST_F(ClipBadInputTest, AClipThatSaysLessThanItHoldsIsRefused)
{
    // The count is lowered to 1 after two records were added, leaving the 40 bytes of the second
    // unclaimed.
    ExpectRefusedUnchanged(
        Whole().Record(CLIP_EVENT_ENTRY, 1, 0, {0, 0, 0, 0, 0, 0, 0}).SetEventCount(1).Bytes(),
        "40 bytes follow the last event");
    ExpectRefusedUnchanged(Whole().Words({0}).Bytes(), "4 bytes follow");
}

TEST_F(ClipBadInputTest, UnknownTypesAndStepsGoingBackAreRefused)
{
    // The last value is type 1 with its top bit set, so a reader that dropped high bits would take
    // it for a known type.
    for (std::uint32_t dwType : {0u, 9u, 14u, 17u, 27u, 33u, 64u, 0x80000001u})
        ExpectRefusedUnchanged(Whole().Record(dwType, 1, 0, {0, 0, 0, 0, 0, 0, 0}).Bytes(), "unknown type");
    // Events count from 0 with the identity, so the entry at step 4 is event 2. Equal steps may
    // follow each other; a lower one may not.
    ExpectRefusedUnchanged(Whole()
                               .Record(CLIP_EVENT_ENTRY, 5, 0, {0, 0, 0, 0, 0, 0, 0})
                               .Record(CLIP_EVENT_ENTRY, 4, 0, {0, 0, 0, 0, 0, 0, 0})
                               .Bytes(),
                           "event 2 goes back from step 5 to step 4");
}

TEST_F(ClipBadInputTest, NonFiniteSnapshotValuesAreRefused)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    ExpectRefusedUnchanged(Whole().Snapshot(1, {fNaN, 0.0f, 0.0f, 0.0f}).Bytes(), "not a finite number");
    ExpectRefusedUnchanged(Whole().Snapshot(1, {0.0f, 0.0f, 0.0f, -fInf}).Bytes(), "not a finite number");
    // Parameter and stiffness of the one ball.
    for (int nWord : {2, 3})
    {
        std::vector<std::uint8_t> bytes = Whole().Snapshot(1, {0.0f, 0.0f, 0.0f, 0.0f}).Bytes();
        // The ball is the last thing in the clip, so its final 16 bytes are found from the end:
        // word 2 starts 8 bytes before it and word 3 starts 4 before.
        const std::size_t nAt = bytes.size() - 16 + static_cast<std::size_t>(nWord) * 4;
        std::memcpy(&bytes[nAt], &kInfinity, 4);
        ExpectRefusedUnchanged(bytes, "not a finite number");
    }
}

TEST_F(ClipBadInputTest, NonFiniteOpeningValuesAreRefusedWhereTheyAreFloats)
{
    const std::uint32_t w = FloatWord(1.0f);
    // The slow-motion event's scales, the clock event's times and a line's phase.
    ExpectRefusedUnchanged(Whole().Record(CLIP_EVENT_CLOCK, 0, 0, {kNaN, w, 0, 0, 0, 0, 0}).Bytes(),
                           "opening event 1");
    // Clock events are checked by their place: the first takes any bits from its third value on,
    // as shown further down, while the second must have a finite fifth value.
    ExpectRefusedUnchanged(Whole()
                               .Record(CLIP_EVENT_CLOCK, 0, 0, {w, w, 0, 0, 0, 0, 0})
                               .Record(CLIP_EVENT_CLOCK, 0, 0, {w, w, w, w, kInfinity, 3, 0})
                               .Bytes(),
                           "opening event 2");
    ExpectRefusedUnchanged(Whole().Record(CLIP_EVENT_LINE_PHASE, 0, 0, {0, 0, kNaN, 0, 0, 0, 1}).Bytes(),
                           "opening event 1");

    // Frame counts are whole numbers: any bits will do.
    ParseBytes(recorder, Whole()
                             .Record(CLIP_EVENT_CLOCK, 0, 0, {w, w, kNaN, kNaN, kNaN, kNaN, kNaN})
                             .Record(CLIP_EVENT_CLOCK, 0, 0, {w, w, w, w, w, kNaN, kNaN})
                             .Bytes());
    EXPECT_EQ(3, recorder.GetEventCount()) << recorder.GetRefusal();
}

} // namespace
