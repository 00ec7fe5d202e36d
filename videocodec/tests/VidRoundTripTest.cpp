/*
 * Encodes synthetic frames with CZvdWriter, opens the finished stream from memory and compares
 * what the decoder shows with the writer's own reconstruction or with the source. Reading tests
 * decode a frame, fetch it with VidGetFrame, move on with VidAdvance and close the decoder last.
 * Other tests stop at the writer and look at its reconstruction, its block statistics, the input
 * it refuses and its RGBA conversion.
 */
#include "videocodec/VidDecoder.h"
#include "videocodec/VidFormat.h"
#include "videocodec/ZvdWriter.h"
#include "videocodec/tests/VidTestStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

struct Config
{
    // Shown in failure messages and, with spaces replaced, used as the suffix of the test's name.
    const char* name;
    bool inter;
    bool alpha;
    std::uint32_t keyInterval;
};

class VidRoundTrip : public ::testing::TestWithParam<Config>
{
};

// The reader shows exactly what the writer reconstructed, frame after frame.
TEST_P(VidRoundTrip, DecodeEqualsTheWritersReconstruction)
{
    const Config c = GetParam();
    TZvdWriterOptions o = vidtest::Options(96, 64, c.inter, c.keyInterval);
    o.bAlpha = c.alpha;
    o.MotionCandidates = {{-6, 0}, {6, 0}};
    CZvdWriter writer(o);
    ASSERT_TRUE(writer.IsValid());
    std::vector<std::vector<std::uint8_t>> reconstructions;
    for (std::uint32_t i = 0; i < 24; ++i)
    {
        // Frames 10 and 21 are noise. Elsewhere i / 2 asks for the same picture twice in a row, as
        // in frames 0 and 1, so the stream mixes repeats, motion and abrupt changes.
        const vidtest::TFrame frame =
            i % 11 == 10 ? vidtest::Noise(96, 64, i) : vidtest::MovingSquare(96, 64, i / 2, 6);
        ASSERT_TRUE(writer.AddFrame(frame.Source()));
        const TVidPicture& r = writer.Reconstruction();
        // The picture belongs to the writer and the next AddFrame may change it, so its bytes are
        // copied now. Chroma planes are half size both ways, 48 x 32 here.
        std::vector<std::uint8_t> bytes(r.Luma.pData, r.Luma.pData + 96 * 64);
        bytes.insert(bytes.end(), r.Cb.pData, r.Cb.pData + 48 * 32);
        // Alpha is compared in the configurations without it too, so writer and decoder must both
        // supply a full plane with equal bytes there.
        bytes.insert(bytes.end(), r.Alpha.pData, r.Alpha.pData + 96 * 64);
        reconstructions.push_back(bytes);
    }
    const std::vector<std::uint8_t> stream = writer.Finish();
    TVidDecoder* d = VidOpen(stream.data(), kVidMemorySource | kVidPrivateBuffers,
                             static_cast<std::uint32_t>(stream.size()));
    ASSERT_NE(nullptr, d);
    for (std::uint32_t i = 0; i < 24; ++i)
    {
        ASSERT_EQ(1, VidDecodeFrame(d)) << i;
        TVidFrame f{};
        VidGetFrame(d, &f);
        std::vector<std::uint8_t> bytes(f.pLuma, f.pLuma + 96 * 64);
        bytes.insert(bytes.end(), f.pCb, f.pCb + 48 * 32);
        bytes.insert(bytes.end(), f.pAlpha, f.pAlpha + 96 * 64);
        EXPECT_EQ(reconstructions[i], bytes) << c.name << " frame " << i;
        VidAdvance(d);
    }
    VidClose(d);
}

INSTANTIATE_TEST_SUITE_P(Streams, VidRoundTrip,
                         ::testing::Values(Config{"intra", false, false, 8},
                                           Config{"intra alpha", false, true, 0},
                                           Config{"inter", true, false, 8},
                                           Config{"inter alpha", true, true, 12}),
                         [](const auto& testInfo)
                         {
                             std::string n = testInfo.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "intra alpha" becomes "intra_alpha".
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });

TEST(VidRoundTripQuality, QualitySeventyFiveReachesThirtyFiveDecibels)
{
    TZvdWriterOptions o = vidtest::Options(128, 96, false, 1);
    o.nQuality = 75;
    o.bAlpha = true;
    CZvdWriter writer(o);
    const vidtest::TFrame frame = vidtest::MovingSquare(128, 96, 3);
    ASSERT_TRUE(writer.AddFrame(frame.Source()));
    const TVidPicture& r = writer.Reconstruction();
    // With a peak of 255, 35 dB is a root mean square error of about 4.5 levels. The writer's
    // reconstruction can stand in for decoded output because the round-trip test holds the two
    // equal.
    EXPECT_GE(vidtest::Psnr(frame.luma.data(), r.Luma.pData, frame.luma.size()), 35.0);
    EXPECT_GE(vidtest::Psnr(frame.cb.data(), r.Cb.pData, frame.cb.size()), 35.0);
    EXPECT_GE(vidtest::Psnr(frame.alpha.data(), r.Alpha.pData, frame.alpha.size()), 35.0);
}

TEST(VidRoundTripQuality, InterStreamsCopyMovedBlocksAndCodeTheRest)
{
    TZvdWriterOptions o = vidtest::Options(128, 64, true, 0);
    o.MotionCandidates = {{8, 0}};
    CZvdWriter writer(o);
    // A pattern that scrolls 8 pixels left each frame: everything but the right column is a copy.
    auto scrolled = [](int shift)
    {
        vidtest::TFrame f(128, 64);
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 128; ++x)
                f.luma[y * 128 + x] =
                    static_cast<std::uint8_t>(((static_cast<int>(x) - shift) * 37 + y * 11) % 200 + 20);
        std::fill(f.cb.begin(), f.cb.end(), 128);
        std::fill(f.cr.begin(), f.cr.end(), 128);
        return f;
    };
    ASSERT_TRUE(writer.AddFrame(scrolled(0).Source()));
    // With shift -8, pixel x shows what stood at x + 8 in the frame before, which is the offset of
    // the single motion candidate.
    ASSERT_TRUE(writer.AddFrame(scrolled(-8).Source()));
    // The luma has 16 x 8 blocks of 8 x 8 pixels. Fifteen columns find their source inside the old
    // picture; the right column would read from x = 128 onwards, outside it, so its 8 blocks may
    // be coded.
    EXPECT_GE(writer.LastFrameStats().nCopiedBlocks, 15u * 8u);
    EXPECT_LE(writer.LastFrameStats().nCodedBlocks, 8u);
    const vidtest::TFrame expected = scrolled(-8);
    EXPECT_GE(vidtest::Psnr(expected.luma.data(), writer.Reconstruction().Luma.pData, expected.luma.size()),
              25.0);
}

TEST(VidRoundTripAudio, EachCodingCarriesTheFramesSamples)
{
    for (std::uint8_t coding : {1, 2, 3})
    {
        TZvdWriterOptions o = vidtest::Options(32, 32, false, 4);
        o.nAudioCoding = coding;
        const std::vector<std::uint8_t> stream =
            vidtest::WriteStream(o, 3, [](std::uint32_t i) { return vidtest::MovingSquare(32, 32, i); });
        ASSERT_FALSE(stream.empty());
        TVidDecoder* d = VidOpen(stream.data(), kVidMemorySource | kVidPrivateBuffers,
                                 static_cast<std::uint32_t>(stream.size()));
        ASSERT_NE(nullptr, d);
        // Advancing before the first decode selects frame 1, whose audio starts at sample 100;
        // hence the 100 + s in the expected sine.
        VidAdvance(d);
        ASSERT_EQ(1, VidDecodeFrame(d));
        TVidFrame f{};
        VidGetFrame(d, &f);
        // 100 samples of 16 bits each.
        ASSERT_EQ(200u, f.nAudioLength) << int{coding};
        const auto* samples = reinterpret_cast<const std::int16_t*>(f.pAudio);
        // Coding 1 must be exact; codings 2 and 3 may miss by 300 and 1500 on a sine of amplitude
        // 8000.
        const int tolerance = coding == 1 ? 0 : coding == 2 ? 300 : 1500;
        // ADPCM starts every chunk from predictor 0 and needs a few samples to catch up.
        for (int s = coding == 3 ? 30 : 0; s < 100; ++s)
        {
            const double expected = std::lround(8000.0 * std::sin(0.05 * (100 + s)));
            EXPECT_NEAR(expected, samples[s], tolerance) << int{coding} << " sample " << s;
        }
        VidClose(d);
    }
}

TEST(VidWriter, RefusesWhatTheFormatCannotHold)
{
    // The width is what rules this size out: 24 is not a multiple of 16, while the 16 x 16 writer
    // below accepts a frame.
    TZvdWriterOptions o = vidtest::Options(24, 16);
    EXPECT_FALSE(CZvdWriter(o).IsValid());
    o = vidtest::Options(16, 16);
    o.fFramesPerSecond = 0.0f;
    EXPECT_FALSE(CZvdWriter(o).IsValid());
    o = vidtest::Options(16, 16);
    CZvdWriter writer(o);
    const vidtest::TFrame frame(16, 16);
    const std::uint8_t user[40] = {};
    // The user data's length of 5 causes this refusal, since the same frame without user data is
    // accepted below.
    EXPECT_FALSE(writer.AddFrame(frame.Source(), nullptr, 0, user, 5));
    const std::int16_t samples[4] = {};
    EXPECT_FALSE(writer.AddFrame(frame.Source(), samples, 4)); // no audio track
    // Two refused calls must leave the writer able to take a plain frame.
    EXPECT_TRUE(writer.AddFrame(frame.Source()));
}

TEST(VidWriter, StudioSwingConversionOfBlackWhiteAndGrey)
{
    const std::uint8_t rgba[16] = {0, 0, 0, 10, 255, 255, 255, 20, 128, 128, 128, 30, 255, 0, 0, 40};
    std::uint8_t y[4], cb[1], cr[1], a[4];
    VidRgbaToStudioPlanes(rgba, 2, 2, y, cb, cr, a);
    EXPECT_EQ(16, y[0]);
    EXPECT_EQ(235, y[1]);
    // Luma runs from 16 to 235, so grey 128 gives 16 + 219 x 128 / 255 = 126 and pure red 16 + 219
    // x 0.299 = 81.
    EXPECT_EQ(126, y[2]);
    EXPECT_EQ(81, y[3]);
    EXPECT_EQ(40, a[3]);
    // The three grey pixels have a Cr of 128 and the red one 240, so a plain mean would be 156.
    EXPECT_GT(cr[0], 140); // the red pixel pulls the group's Cr up
}

} // namespace

namespace
{

// A 16 x 208 picture has 13 chroma blocks: its chroma bitmaps take 13 bits in two bytes each, and a
// change in the last chroma block alone is coded and decoded where it belongs.
TEST(VidRoundTripBitmaps, ThirteenBlockChromaPlanes)
{
    TZvdWriterOptions o = vidtest::Options(16, 208, false, 0);
    CZvdWriter writer(o);
    vidtest::TFrame frame(16, 208);
    std::fill(frame.luma.begin(), frame.luma.end(), 100);
    std::fill(frame.cb.begin(), frame.cb.end(), 128);
    std::fill(frame.cr.begin(), frame.cr.end(), 128);
    ASSERT_TRUE(writer.AddFrame(frame.Source()));
    // The Cb plane is 8 pixels wide, so index 8 x 96 is the start of row 96, where block 12
    // begins.
    for (std::size_t i = 8 * 96; i < frame.cb.size(); ++i)
        frame.cb[i] = 200; // chroma block 12 only
    ASSERT_TRUE(writer.AddFrame(frame.Source()));
    // The unchanged luma, Cr and other Cb blocks must not be coded again.
    EXPECT_EQ(1u, writer.LastFrameStats().nCodedBlocks);
    const std::vector<std::uint8_t> stream = writer.Finish();
    TVidDecoder* d = VidOpen(stream.data(), kVidMemorySource | kVidPrivateBuffers,
                             static_cast<std::uint32_t>(stream.size()));
    ASSERT_NE(nullptr, d);
    // The second frame codes a single block and takes the rest from the picture before it, so the
    // first frame has to be decoded before advancing.
    ASSERT_EQ(1, VidDecodeFrame(d));
    VidAdvance(d);
    ASSERT_EQ(1, VidDecodeFrame(d));
    TVidFrame f{};
    VidGetFrame(d, &f);
    EXPECT_NEAR(128, f.pCb[0], 2);
    // Row 100 lies inside block 12 and shows the change, while row 95, the last of block 11, must
    // keep the old level; a bit read from the wrong place in the bitmap would move the change.
    EXPECT_NEAR(200, f.pCb[8 * 100], 3);
    EXPECT_NEAR(128, f.pCb[8 * 95], 2);
    VidClose(d);
}

} // namespace
