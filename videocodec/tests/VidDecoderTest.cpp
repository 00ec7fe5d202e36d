/*
 * Exercises the decoder through its public calls, first on streams from the writer and then on
 * hand-built ones that bend the format. The position and the picture are separate state:
 * VidDecodeFrame decodes the frame at the current position, VidAdvance and VidSeek move that
 * position, and VidGetFrame describes the picture decoded last. Tests therefore decode, take a
 * Snapshot and only then advance. User data carries the frame number, which tells which frame a
 * picture came from. The malformed streams each start from a sound one, so a refusal can be traced
 * to one change.
 */
#include "videocodec/VidDecoder.h"
#include "videocodec/VidFormat.h"
#include "videocodec/VidMemory.h"
#include "videocodec/tests/VidTestStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace
{

using vidtest::TRawStream;

// The decoder is given the vector's own memory, so tests that go on to decode keep the vector
// alive until VidClose.
TVidDecoder* OpenMemory(const std::vector<std::uint8_t>& bytes, std::uint32_t flags = kVidPrivateBuffers)
{
    return VidOpen(bytes.data(), flags | kVidMemorySource, static_cast<std::uint32_t>(bytes.size()));
}

// Returns a copy of the picture, so it can still be compared after the decoder has moved on. RGBA
// output has no pCb, in which case the single interleaved picture is the whole result.
std::vector<std::uint8_t> Snapshot(TVidDecoder* d)
{
    TVidFrame f{};
    VidGetFrame(d, &f);
    std::vector<std::uint8_t> bytes(f.pLuma, f.pLuma + std::size_t{f.nLumaPitch} * f.nLumaHeight);
    if (f.pCb)
    {
        const std::size_t chroma = std::size_t{f.nChromaPitch} * f.nChromaHeight;
        bytes.insert(bytes.end(), f.pCb, f.pCb + chroma);
        bytes.insert(bytes.end(), f.pCr, f.pCr + chroma);
        bytes.insert(bytes.end(), f.pAlpha, f.pAlpha + std::size_t{f.nLumaPitch} * f.nLumaHeight);
    }
    return bytes;
}

// Reads the low 16 bits of the first user entry, low byte first: bytes 0x2C, 0x01 give 300. All
// ones means the frame has no entry, a value that 16 bits cannot produce.
std::uint32_t UserFrame(TVidDecoder* d)
{
    TVidFrame f{};
    VidGetFrame(d, &f);
    return f.nUserEntries ? f.UserData[0] | (f.UserData[1] << 8) : 0xFFFFFFFFu;
}

// Twenty 64x48 inter frames with key frames at 0, 8 and 16, encoded once and shared. Many
// expectations below rest on these numbers, so changing the options here means revisiting them. A
// test that wants to damage the stream takes a copy.
const std::vector<std::uint8_t>& InterStream()
{
    static const std::vector<std::uint8_t> stream = []
    {
        TZvdWriterOptions o = vidtest::Options(64, 48, true, 8);
        o.MotionCandidates = {{-8, 0}, {8, 0}, {-4, 0}};
        return vidtest::WriteStream(o, 20,
                                    [](std::uint32_t i) { return vidtest::MovingSquare(64, 48, i, 4); });
    }();
    return stream;
}

TEST(VidDecoder, RefusesAStreamWithoutTheMagicAndLeavesNothingAllocated)
{
    std::vector<std::uint8_t> bytes = InterStream();
    bytes[0] = 'X';
    // Tracking goes on before the open, so whatever the failing path allocates is counted and has
    // to be released again for the total to be 0.
    VidSetMemoryTracking(1);
    EXPECT_EQ(nullptr, OpenMemory(bytes));
    EXPECT_EQ(0u, VidGetMemoryInUse());
    VidEndMemoryTracking();
    VidSetMemoryTracking(0);
    EXPECT_EQ(nullptr, VidOpen("/nonexistent/clip.zvd", 0));
    EXPECT_EQ(nullptr, VidOpen(nullptr, kVidMemorySource, 100));
}

// A null decoder gives 0 from the calls that return a status, and closing one does nothing
// harmful.
TEST(VidDecoder, NullDecodersFailEverywhere)
{
    TVidFrame f{};
    TVidStreamInfo info{};
    EXPECT_EQ(0, VidDecodeFrame(nullptr));
    EXPECT_EQ(0, VidAdvance(nullptr));
    EXPECT_EQ(0, VidSeek(nullptr, 0, 0));
    EXPECT_EQ(0, VidAdvanceByClock(nullptr));
    EXPECT_EQ(0, VidGetInfo(nullptr, &info));
    EXPECT_EQ(0, VidGetFrame(nullptr, &f));
    VidClose(nullptr);
}

TEST(VidDecoder, FreshDecoderShowsTheZeroPictureThenFrameZero)
{
    TVidDecoder* d = OpenMemory(InterStream());
    ASSERT_NE(nullptr, d);
    // Before the first decode the frame record already points at readable planes, all zero, alpha
    // included.
    for (std::uint8_t v : Snapshot(d))
        ASSERT_EQ(0, v);
    ASSERT_EQ(1, VidDecodeFrame(d));
    EXPECT_EQ(0u, UserFrame(d));
    TVidFrame f{};
    VidGetFrame(d, &f);
    EXPECT_EQ(1, f.bKeyFrame);
    EXPECT_EQ(64, f.nLumaWidth);
    EXPECT_EQ(32, f.nChromaWidth);
    EXPECT_EQ(0u, f.nAudioLength); // no audio track
    TVidStreamInfo info{};
    ASSERT_EQ(1, VidGetInfo(d, &info));
    EXPECT_EQ(20u, info.nFrameCount);
    EXPECT_EQ(48, info.nHeight);
    EXPECT_FLOAT_EQ(30.0f, info.fFramesPerSecond);
    VidClose(d);
}

TEST(VidDecoder, AdvanceStopsOnTheLastFrameOrLoops)
{
    for (std::uint32_t flags : {0u, kVidLoop})
    {
        TVidDecoder* d = OpenMemory(InterStream(), kVidPrivateBuffers | flags);
        ASSERT_NE(nullptr, d);
        // A reposition-only seek moves to the last frame, 19, without decoding anything on the
        // way.
        ASSERT_EQ(1, VidSeek(d, 19, kVidSeekRepositionOnly));
        if (flags)
        {
            // With looping the position wraps to 0 and the call returns 0; without it the position
            // stays at 19 and the call returns 1.
            EXPECT_EQ(0, VidAdvance(d));
            EXPECT_EQ(0u, VidGetCurrentFrame(d));
            ASSERT_EQ(1, VidDecodeFrame(d));
            EXPECT_EQ(0u, UserFrame(d));
        }
        else
        {
            EXPECT_EQ(1, VidAdvance(d));
            EXPECT_EQ(19u, VidGetCurrentFrame(d));
        }
        // With 20 frames the last valid index is 19, so 20 is refused in both modes.
        EXPECT_EQ(0, VidSeek(d, 20, 0));
        VidClose(d);
    }
}

TEST(VidDecoder, SeekDecodesFromTheKeyFrameBeforeAndLeavesTheTarget)
{
    TVidDecoder* d = OpenMemory(InterStream());
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(1, VidSeek(d, 10, 0)); // key frames at 0, 8, 16
    EXPECT_EQ(10u, VidGetCurrentFrame(d));
    EXPECT_EQ(9u, UserFrame(d)); // 8 and 9 were decoded, 10 not yet
    ASSERT_EQ(1, VidDecodeFrame(d));
    EXPECT_EQ(10u, UserFrame(d));
    // A key frame target is only a reposition.
    ASSERT_EQ(1, VidSeek(d, 16, 0));
    EXPECT_EQ(10u, UserFrame(d));
    VidClose(d);
}

TEST(VidDecoder, SeekThenDecodeEqualsSequentialDecodingAtEveryFrame)
{
    const std::vector<std::uint8_t>& stream = InterStream();
    TVidDecoder* sequential = OpenMemory(stream);
    ASSERT_NE(nullptr, sequential);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ(1, VidDecodeFrame(sequential));
        pictures.push_back(Snapshot(sequential));
        VidAdvance(sequential);
    }
    VidClose(sequential);
    // Each target gets a fresh decoder, so an error in one seek cannot carry over into the next.
    for (std::uint32_t target = 0; target < 20; ++target)
    {
        TVidDecoder* d = OpenMemory(stream);
        // The first seek fills the reference pictures with unrelated content that the second must
        // not let through. Target 5 starts at 15 and target 3 at 1; as 7 and 20 share no factor,
        // each frame is the starting point once.
        ASSERT_EQ(1, VidSeek(d, (target * 7) % 20, 0)); // start somewhere else first
        VidDecodeFrame(d);
        ASSERT_EQ(1, VidSeek(d, target, 0));
        ASSERT_EQ(1, VidDecodeFrame(d));
        EXPECT_EQ(pictures[target], Snapshot(d)) << target;
        VidClose(d);
    }
}

// Runs a planar and an RGBA decoder in step and recomputes red from the planes. Only red and alpha
// are compared, with a tolerance of 1.5 for rounding.
TEST(VidDecoder, RgbaOutputMatchesTheStudioSwingOfThePlanes)
{
    TVidDecoder* planar = OpenMemory(InterStream());
    TVidDecoder* rgba = OpenMemory(InterStream(), kVidPrivateBuffers | kVidRgbaOutput);
    ASSERT_NE(nullptr, rgba);
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_EQ(1, VidDecodeFrame(planar));
        ASSERT_EQ(1, VidDecodeFrame(rgba));
        VidAdvance(planar);
        VidAdvance(rgba);
    }
    TVidFrame p{}, r{};
    VidGetFrame(planar, &p);
    VidGetFrame(rgba, &r);
    // 64 pixels of 4 bytes make a pitch of 256.
    EXPECT_EQ(256, r.nLumaPitch);
    EXPECT_EQ(nullptr, r.pCb);
    for (int y = 0; y < 48; y += 5)
        for (int x = 0; x < 64; x += 3)
        {
            const double luma = 1.164 * (p.pLuma[y * 64 + x] - 16);
            // One chroma sample serves a 2x2 block of pixels: x = 3, y = 5 reads index 2 * 32 + 1
            // = 65.
            const double cr = p.pCr[(y / 2) * 32 + x / 2] - 128.0;
            // Video black, 16, maps to 0 and white, 235, to about 255. Values beyond that range
            // are clamped, as the decoder's bytes must be.
            const double red = std::clamp(luma + 1.596 * cr, 0.0, 255.0);
            EXPECT_NEAR(red, r.pLuma[(y * 64 + x) * 4], 1.5);
            EXPECT_EQ(255, r.pLuma[(y * 64 + x) * 4 + 3]);
        }
    VidClose(planar);
    VidClose(rgba);
}

TEST(VidDecoder, StillFramesKeepBothPictures)
{
    // Frames 0..3 the same picture: frames 1..3 are written with C = 0.
    TZvdWriterOptions o = vidtest::Options(32, 32, true, 0);
    // The picture function ignores its index, so the four source frames are identical.
    const std::vector<std::uint8_t> stream =
        vidtest::WriteStream(o, 4, [](std::uint32_t) { return vidtest::MovingSquare(32, 32, 1); });
    TVidDecoder* d = OpenMemory(stream);
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(1, VidDecodeFrame(d));
    const std::vector<std::uint8_t> first = Snapshot(d);
    for (int i = 1; i < 4; ++i)
    {
        VidAdvance(d);
        ASSERT_EQ(1, VidDecodeFrame(d));
        EXPECT_EQ(first, Snapshot(d));
        // The user data still changes from frame to frame, which proves that the still frame was
        // processed and not skipped.
        EXPECT_EQ(static_cast<std::uint32_t>(i), UserFrame(d));
    }
    VidClose(d);
}

// Decodes the same stream from disk and from memory in step; every picture must be identical.
TEST(VidDecoder, FileSourcesDecodeLikeMemory)
{
    const std::vector<std::uint8_t>& stream = InterStream();
    const std::string path = ::testing::TempDir() + "/vid_file_source.zvd";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fwrite(stream.data(), 1, stream.size(), f);
    // Closing flushes the buffered bytes, so the decoder opens a complete file.
    std::fclose(f);
    TVidDecoder* file = VidOpen(path.c_str(), kVidSpinLock);
    TVidDecoder* memory = OpenMemory(stream, 0);
    ASSERT_NE(nullptr, file);
    ASSERT_NE(nullptr, memory);
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ(1, VidDecodeFrame(file));
        ASSERT_EQ(1, VidDecodeFrame(memory));
        EXPECT_EQ(Snapshot(memory), Snapshot(file));
        VidAdvance(file);
        VidAdvance(memory);
    }
    VidClose(file);
    VidClose(memory);
    std::remove(path.c_str());
}

// The clock runs on real time. At 30 frames per second a frame lasts about 33 ms, so a sleep of
// 120 ms spans at least three of them, and a longer sleep on a busy machine does not upset the
// test.
TEST(VidDecoder, ClockFollowsSeeksAndPauses)
{
    TVidDecoder* d = OpenMemory(InterStream());
    VidSeek(d, 5, kVidSeekRepositionOnly);
    // Paused straight after the seek, so almost no time has run when the sleep begins.
    VidPauseClock(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(0, VidAdvanceByClock(d)); // paused: time does not run
    VidResumeClock(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(1, VidAdvanceByClock(d));   // at least three frames later
    EXPECT_EQ(5u, VidGetCurrentFrame(d)); // the clock does not move the decoder
    // The expected size is 96 + 3072 = 3168 bytes.
    EXPECT_EQ(96u + 64u * 48u, VidGetFrameBytes(d));
    VidClose(d);
}

// ---- streams that break the format ----

TEST(VidDecoderLimits, OpenRefusesWhatItCanCheck)
{
    TRawStream good;
    good.frames.push_back({vidtest::FlatKeyFrame(), true, false});
    const std::vector<std::uint8_t> baseline = good.Build();
    // The unchanged stream has to open first; otherwise the refusals below would prove nothing.
    TVidDecoder* opened = OpenMemory(baseline);
    EXPECT_NE(nullptr, opened) << "the baseline opens";
    VidClose(opened);

    struct Case
    {
        const char* what;
        std::function<void(TRawStream&)> change;
    };
    // NaN makes every ordered comparison false, so a plain test for a rate at or below 0 would let
    // it pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"fps 0", [](TRawStream& s) { s.fps = 0.0f; }},
        {"fps NaN", [nan](TRawStream& s) { s.fps = nan; }},
        {"fps negative", [](TRawStream& s) { s.fps = -30.0f; }},
        {"width not a multiple of 16", [](TRawStream& s) { s.width = 24; }},
        {"first frame not a key frame", [](TRawStream& s) { s.frames[0].key = false; }},
    };
    for (const Case& c : cases)
    {
        // Each case changes its own copy, so defects do not add up.
        TRawStream s = good;
        c.change(s);
        EXPECT_EQ(nullptr, OpenMemory(s.Build())) << c.what;
    }
    std::vector<std::uint8_t> bytes = good.Build();
    EXPECT_EQ(nullptr, VidOpen(bytes.data(), kVidMemorySource, 40)) << "block shorter than the header";
    EXPECT_EQ(nullptr, VidOpen(bytes.data(), kVidMemorySource, 55)) << "index cut off";
    std::vector<std::uint8_t> lyingCount = bytes;
    lyingCount[zvd::kFrameCountOffset] = 200;
    EXPECT_EQ(nullptr, OpenMemory(lyingCount)) << "more frames than bytes";
    std::vector<std::uint8_t> lyingOffset = bytes;
    // Raises the second byte of the first index entry, which puts the frame offset at 0x7F00 =
    // 32512 or beyond, far outside this small stream.
    lyingOffset[zvd::kHeaderSize + 1] = 0x7F;
    EXPECT_EQ(nullptr, OpenMemory(lyingOffset)) << "frame offset past the end";
    std::vector<std::uint8_t> hugeChunk = bytes;
    // The second word of the index entry is the maximum chunk size, here set to 0xFFFFFFFF.
    std::memset(hugeChunk.data() + zvd::kHeaderSize + 4, 0xFF, 4);
    TVidDecoder* d = OpenMemory(hugeChunk);
    ASSERT_NE(nullptr, d) << "a huge maximum chunk is bounded, not allocated";
    EXPECT_EQ(1, VidDecodeFrame(d));
    VidClose(d);
}

// A bad frame fails and leaves the picture exactly as it was.
TEST(VidDecoderLimits, BadFramesFailWithThePictureUnchanged)
{
    // Wraps raw coefficient bytes as a key frame: the user entry count, 8 bytes per entry, the
    // 32-bit packed size C and the deflated data. The wrapping is valid, so a failure comes from
    // the coefficients inside.
    auto withCoefficients = [](std::vector<std::uint8_t> coefficients, std::uint8_t users = 0)
    {
        std::vector<std::uint8_t> frame{users};
        for (int i = 0; i < users * 8; ++i)
            frame.push_back(0);
        const std::vector<std::uint8_t> packed = vidtest::RawDeflate(coefficients);
        vidtest::PutU32(frame, static_cast<std::uint32_t>(packed.size()));
        frame.insert(frame.end(), packed.begin(), packed.end());
        return frame;
    };
    // Coefficient data opens with 64 width flags, then gives each block a count n and n values. A
    // 16x16 picture has six blocks, four of luma and two of chroma. Blocks 0 to 2 are well formed
    // and block 3 claims 65 values where an 8x8 block holds 64, so the error only appears partway
    // through the frame.
    std::vector<std::uint8_t> tooLong(64, 1);
    for (int b = 0; b < 6; ++b)
    {
        tooLong.push_back(b == 3 ? 65 : 1);
        for (int k = 0; k < (b == 3 ? 65 : 1); ++k)
            tooLong.push_back(3);
    }
    std::vector<std::uint8_t> shortStream(64, 1);
    shortStream.push_back(2);
    shortStream.push_back(5); // one value of two, then the blocks run out
    std::vector<std::uint8_t> cutOff = vidtest::FlatKeyFrame(4, 9);
    cutOff.resize(cutOff.size() - 3);
    std::vector<std::uint8_t> lyingC = vidtest::FlatKeyFrame(4, 9);
    // Byte 0 is the user count, so byte 1 is the low byte of C, which now claims at least 240
    // bytes.
    lyingC[1] = 0xF0;
    const std::vector<std::uint8_t> bad[] = {
        withCoefficients(tooLong),                                           // n = 65
        withCoefficients(shortStream),                                       // values past the stream
        withCoefficients(std::vector<std::uint8_t>(10, 1)),                  // shorter than the width flags
        std::vector<std::uint8_t>{5},                                        // five user entries
        cutOff,                                                              // truncated frame
        lyingC,                                                              // C larger than the stream
        std::vector<std::uint8_t>{0, 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, // C bytes that do not inflate
    };
    for (std::size_t i = 0; i < std::size(bad); ++i)
    {
        TRawStream s;
        // A good first frame gives the decoder a known picture that the bad second frame could
        // damage.
        s.frames.push_back({vidtest::FlatKeyFrame(1, 40), true, false});
        s.frames.push_back({bad[i], true, false});
        const std::vector<std::uint8_t> bytes = s.Build();
        TVidDecoder* d = OpenMemory(bytes);
        ASSERT_NE(nullptr, d) << i;
        ASSERT_EQ(1, VidDecodeFrame(d)) << i;
        const std::vector<std::uint8_t> before = Snapshot(d);
        VidAdvance(d);
        EXPECT_EQ(0, VidDecodeFrame(d)) << i;
        EXPECT_EQ(before, Snapshot(d)) << i;
        VidClose(d);
    }
}

// Non-key frames of an inter 16x16 stream: four luma blocks and one chroma block each.
std::vector<std::uint8_t> InterFrame(std::vector<std::uint8_t> counts, std::vector<std::uint8_t> bitmaps,
                                     std::vector<std::uint8_t> motion)
{
    std::vector<std::uint8_t> frame{0};
    for (std::uint8_t c : counts)
        vidtest::PutU16(frame, c);
    const std::vector<std::uint8_t> packedBits = vidtest::RawDeflate(bitmaps);
    vidtest::PutU16(frame, static_cast<std::uint32_t>(packedBits.size()));
    frame.insert(frame.end(), packedBits.begin(), packedBits.end());
    const std::vector<std::uint8_t> packedMotion = vidtest::RawDeflate(motion);
    vidtest::PutU16(frame, static_cast<std::uint32_t>(packedMotion.size()));
    frame.insert(frame.end(), packedMotion.begin(), packedMotion.end());
    std::vector<std::uint8_t> coefficients(64, 1);
    const std::vector<std::uint8_t> packed = vidtest::RawDeflate(coefficients);
    vidtest::PutU32(frame, static_cast<std::uint32_t>(packed.size()));
    frame.insert(frame.end(), packed.begin(), packed.end());
    return frame;
}

TEST(VidDecoderLimits, BitmapCountsAndMotionMustAgree)
{
    // All blocks uncoded (bits 1); one luma block copied with the given motion byte.
    const std::vector<std::uint8_t> uncoded{0x0F, 0x01, 0x01};
    auto motion = [](std::uint8_t lumaByte, int block)
    {
        // Five motion bytes come first, the luma blocks in 0 to 3, then a copy bitmap for luma and
        // one for chroma. Each nibble n moves by 8 - n: 8 stays put, 0 gives +8 and 15 gives -7.
        std::vector<std::uint8_t> m{0x88, 0x88, 0x88, 0x88, 0x88, 0x0F, 0x01};
        m[block] = lumaByte;
        // A clear bit selects a copy, so block 3 turns 0x0F into 0x07 and the other blocks stay as
        // they are.
        m[5] = static_cast<std::uint8_t>(0x0F & ~(1 << block));
        return m;
    };
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> frame;
        int ok;
    };
    // Block 0 lies at (0, 0), so moving by +8 reads pixels 8 to 15, still inside the 16x16 plane.
    // Block 3 lies at (8, 8), and the same motion would read 16 to 23. Moving block 0 by -7 starts
    // before the plane.
    const Case cases[] = {
        {"consistent, zero displacement copy", InterFrame({0, 0, 0, 0}, uncoded, motion(0x88, 0)), 1},
        {"copy from (+8, +8) inside the plane", InterFrame({0, 0, 0, 0}, uncoded, motion(0x00, 0)), 1},
        {"copy from (+8, +8) leaves the plane", InterFrame({0, 0, 0, 0}, uncoded, motion(0x00, 3)), 0},
        {"copy from (-7, -7) leaves the plane", InterFrame({0, 0, 0, 0}, uncoded, motion(0xFF, 0)), 0},
        {"count says coded, bitmap says not", InterFrame({1, 0, 0, 0}, uncoded, motion(0x88, 0)), 0},
        {"alpha count without alpha", InterFrame({0, 0, 0, 1}, uncoded, motion(0x88, 0)), 0},
        {"bitmaps too short", InterFrame({0, 0, 0, 0}, {0x0F}, motion(0x88, 0)), 0},
        {"motion too short", InterFrame({0, 0, 0, 0}, uncoded, {0x88}), 0},
    };
    for (const Case& c : cases)
    {
        TRawStream s;
        s.inter = true;
        s.frames.push_back({vidtest::FlatKeyFrame(1, 40), true, false});
        s.frames.push_back({c.frame, false, false});
        const std::vector<std::uint8_t> bytes = s.Build();
        TVidDecoder* d = OpenMemory(bytes);
        ASSERT_NE(nullptr, d) << c.what;
        ASSERT_EQ(1, VidDecodeFrame(d));
        VidAdvance(d);
        EXPECT_EQ(c.ok, VidDecodeFrame(d)) << c.what;
        VidClose(d);
    }
}

// A stream of another writer: key, every block coded, key, nothing coded or copied. The second key
// frame goes into both reference pictures, so the frame after it shows the key frame's picture, played
// through or reached by a seek that decodes from the key frame; never the picture before the key.
TEST(VidDecoder, AKeyFrameOfAnInterStreamIsTheReferenceOfBothPictures)
{
    // All bits clear marks every block as coded, which agrees with the counts 4, 1, 1, 0 in the
    // next frame.
    const std::vector<std::uint8_t> allCoded{0x00, 0x00, 0x00};
    const std::vector<std::uint8_t> noCopies{0x88, 0x88, 0x88, 0x88, 0x88, 0x0F, 0x01};
    std::vector<std::uint8_t> codedFrame = InterFrame({4, 1, 1, 0}, allCoded, noCopies);
    {
        // The coefficient stream of InterFrame holds no block: give every block a flat value.
        std::vector<std::uint8_t> coefficients(64, 1);
        // Six blocks, one for each coded block counted above, each holding a single value of 50.
        for (int b = 0; b < 6; ++b)
        {
            coefficients.push_back(1);
            coefficients.push_back(50);
        }
        const std::vector<std::uint8_t> packed = vidtest::RawDeflate(coefficients);
        const std::vector<std::uint8_t> empty = vidtest::RawDeflate(std::vector<std::uint8_t>(64, 1));
        // The coefficients are the frame's last section, so cutting their packed bytes and the
        // 4-byte size lets a new section take their place. This relies on RawDeflate giving the
        // same output for the same 64 flags.
        codedFrame.resize(codedFrame.size() - empty.size() - 4);
        vidtest::PutU32(codedFrame, static_cast<std::uint32_t>(packed.size()));
        codedFrame.insert(codedFrame.end(), packed.begin(), packed.end());
    }
    TRawStream s;
    s.inter = true;
    s.frames.push_back({vidtest::FlatKeyFrame(1, 10), true, false});
    s.frames.push_back({codedFrame, false, false});
    s.frames.push_back({vidtest::FlatKeyFrame(1, 90), true, false});
    s.frames.push_back({InterFrame({0, 0, 0, 0}, {0x0F, 0x01, 0x01}, noCopies), false, false});
    const std::vector<std::uint8_t> bytes = s.Build();

    TVidDecoder* played = OpenMemory(bytes);
    ASSERT_NE(nullptr, played);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(1, VidDecodeFrame(played)) << i;
        pictures.push_back(Snapshot(played));
        VidAdvance(played);
    }
    VidClose(played);
    // Without this difference the next check would also pass if the last frame showed the picture
    // from before the key frame.
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_EQ(pictures[2], pictures[3]) << "the frame after the key frame shows the key frame";

    TVidDecoder* sought = OpenMemory(bytes);
    // The seek decodes key frame 2 alone, so frame 3 has to match without frames 0 and 1 ever
    // having been decoded.
    ASSERT_EQ(1, VidSeek(sought, 3, 0));
    ASSERT_EQ(1, VidDecodeFrame(sought));
    EXPECT_EQ(pictures[3], Snapshot(sought));
    VidClose(sought);
}

TEST(VidDecoderLimits, AudioChunksMustFitTheirBuffers)
{
    // The audio chunk precedes the picture data, behind a 16-bit packed size. That size counts
    // deflated bytes, so the inflated audio can still exceed 65535.
    auto audioFrame = [](const std::vector<std::uint8_t>& raw)
    {
        const std::vector<std::uint8_t> packed = vidtest::RawDeflate(raw);
        std::vector<std::uint8_t> frame;
        vidtest::PutU16(frame, static_cast<std::uint32_t>(packed.size()));
        frame.insert(frame.end(), packed.begin(), packed.end());
        const std::vector<std::uint8_t> key = vidtest::FlatKeyFrame();
        frame.insert(frame.end(), key.begin(), key.end());
        return frame;
    };
    struct Case
    {
        std::uint8_t coding;
        std::uint32_t inflated;
        int ok;
    };
    // Decoded audio must stay below 65536 bytes. Coding 1 keeps the size, so 65535 passes; coding
    // 2 doubles it, so 32767 gives 65534 and passes while 32768 gives 65536 and fails. Coding 3
    // also yields two bytes per input byte, after rounding the count down to even: 32766 gives
    // 65532.
    const Case cases[] = {{1, 65535, 1}, {1, 65536, 0}, {2, 32767, 1},
                          {2, 32768, 0}, {3, 32766, 1}, {3, 40000, 0}};
    for (const Case& c : cases)
    {
        TRawStream s;
        s.audioCoding = c.coding;
        s.frames.push_back({audioFrame(std::vector<std::uint8_t>(c.inflated, 0x11)), true, true});
        const std::vector<std::uint8_t> bytes = s.Build();
        TVidDecoder* d = OpenMemory(bytes);
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(c.ok, VidDecodeFrame(d)) << int{c.coding} << " " << c.inflated;
        if (c.ok)
        {
            EXPECT_EQ(c.coding == 1   ? c.inflated
                      : c.coding == 2 ? c.inflated * 2
                                      : (c.inflated & ~1u) * 2,
                      VidGetAudioLength(d));
        }
        VidClose(d);
    }
}

TEST(VidDecoderLimits, MemoryLengthIsTheSmallerOfHeaderAndBlock)
{
    TRawStream s;
    s.frames.push_back({vidtest::FlatKeyFrame(1, 40), true, false});
    s.frames.push_back({vidtest::FlatKeyFrame(1, 40), true, false});
    std::vector<std::uint8_t> bytes = s.Build();
    const auto full = static_cast<std::uint32_t>(bytes.size());
    // The block ends before the header's length: the last frame is cut and fails to decode.
    TVidDecoder* d = VidOpen(bytes.data(), kVidMemorySource | kVidPrivateBuffers, full - 3);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(full - 3, VidGetStreamLength(d));
    EXPECT_EQ(1, VidDecodeFrame(d));
    VidAdvance(d);
    EXPECT_EQ(0, VidDecodeFrame(d));
    VidClose(d);
    // The header claims less than the block holds: the same.
    const std::uint32_t shorter = full - 3;
    // The stream length in the header is overwritten while the block keeps its full size, so this
    // time the header is the smaller limit.
    std::memcpy(bytes.data() + zvd::kStreamLengthOffset, &shorter, 4);
    d = VidOpen(bytes.data(), kVidMemorySource | kVidPrivateBuffers, full);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(shorter, VidGetStreamLength(d));
    EXPECT_EQ(1, VidDecodeFrame(d));
    VidAdvance(d);
    EXPECT_EQ(0, VidDecodeFrame(d));
    VidClose(d);
}

} // namespace
