/*
 * Pins down the mu-law and ADPCM sample coders and the chunk calls that wrap them. Single values
 * are checked against fixed codes, signals are sent through encode and decode, and the chunk form
 * is compared with the plain helpers. Lengths matter throughout: an ADPCM chunk's length counts
 * one byte per sample although two samples share a code byte, while decoded lengths are in bytes
 * of 16-bit output.
 */
#include "videocodec/VidAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

TEST(VidMuLaw, PublishedEndPoints)
{
    EXPECT_EQ(0xFF, VidMuLawEncode(0));
    EXPECT_EQ(0, VidMuLawDecode(0xFF));
    EXPECT_EQ(0x80, VidMuLawEncode(32767));
    EXPECT_EQ(0x00, VidMuLawEncode(-32768));
    EXPECT_EQ(-32124, VidMuLawDecode(0));
    EXPECT_EQ(-31100, VidMuLawDecode(1));
    EXPECT_EQ(-30076, VidMuLawDecode(2));
    for (int x = -32768; x <= 32767; x += 97)
    {
        // The permitted error grows with the level, as mu-law steps do: 16 up to about |x| = 255,
        // then a fifteenth, so 200 at x = 3000.
        const int back = VidMuLawDecode(VidMuLawEncode(static_cast<std::int16_t>(x)));
        EXPECT_LE(std::abs(back - x), std::max(16, std::abs(x) / 15)) << x;
    }
}

TEST(VidAdpcm, ChunkOfTenSamplesLivesInFiveBytesHighNibbleFirst)
{
    // The length 10 stands for ten samples, whose codes fill the first five bytes. Decoding the
    // 0xEE tail too would give 40 output bytes instead of 20.
    const std::uint8_t chunk[10] = {0x70, 0x00, 0x00, 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    std::int16_t out[10] = {};
    std::uint32_t length = 0;
    ASSERT_EQ(1, VidAudioDecodeChunk(chunk, 10, out, sizeof out, &length, 16, kVidAudioModeAdpcm));
    EXPECT_EQ(20u, length);
    // Code 7 from predictor 0, step 7: 7/8 + 7 + 3 + 1 = 11.
    EXPECT_EQ(11, out[0]);
    EXPECT_EQ(out[0] + 2, out[1]); // code 0 from step 10 (index 2): 10 >> 3 = 1 ... monotone
}

TEST(VidAdpcm, SilenceEncodesToZeroCodesAndBack)
{
    const std::vector<std::int16_t> silence(64, 0);
    // Both buffers start with nonzero filler, so the zeros found later must have been written by
    // the calls.
    std::vector<std::uint8_t> codes(64, 0xAA);
    std::uint32_t length = 0;
    VidAudioEncodeChunk(silence.data(), 128, codes.data(), &length, 16, kVidAudioModeAdpcm);
    EXPECT_EQ(64u, length);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(0, codes[i]);
    std::vector<std::int16_t> back(64, 1);
    ASSERT_EQ(1,
              VidAudioDecodeChunk(codes.data(), length, back.data(), 128, &length, 16, kVidAudioModeAdpcm));
    for (std::int16_t s : back)
        EXPECT_EQ(0, s);
}

TEST(VidAdpcm, ATonesSurvivesTheRoundTrip)
{
    std::vector<std::int16_t> tone(1000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(std::lround(6000.0 * std::sin(0.03 * static_cast<double>(i))));
    std::vector<std::uint8_t> codes(1000);
    std::uint32_t length = 0;
    VidAudioEncodeChunk(tone.data(), 2000, codes.data(), &length, 16, kVidAudioModeAdpcm);
    std::vector<std::int16_t> back(1000);
    ASSERT_EQ(1,
              VidAudioDecodeChunk(codes.data(), length, back.data(), 2000, &length, 16, kVidAudioModeAdpcm));
    // The first 100 samples are left out because the step size starts small and needs time to
    // adapt to the tone.
    for (std::size_t i = 100; i < tone.size(); ++i)
        EXPECT_NEAR(tone[i], back[i], 400) << i;
    // The plain helpers agree with the chunk form.
    std::vector<std::uint8_t> plain(500);
    // The plain encoder returns code bytes, 500 for 1000 samples, where the chunk form reported
    // 1000.
    EXPECT_EQ(500u, VidAdpcmEncode(tone.data(), 1000, plain.data()));
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(codes[i], plain[i]);
    std::vector<std::int16_t> plainBack(1000);
    EXPECT_EQ(1000u, VidAdpcmDecode(plain.data(), 500, plainBack.data()));
    EXPECT_EQ(back, plainBack);
}

TEST(VidAudioChunks, SampleSizesAndModesOtherThanSixteenBits)
{
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    std::int16_t out[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    // The preset 99 shows that the call sets the length even when it decodes nothing.
    std::uint32_t length = 99;
    ASSERT_EQ(1, VidAudioDecodeChunk(bytes, 4, out, sizeof out, &length, 8, kVidAudioModeMuLaw));
    EXPECT_EQ(8u, length); // reported, but nothing written
    EXPECT_EQ(7, out[0]);
    ASSERT_EQ(1, VidAudioDecodeChunk(bytes, 4, out, sizeof out, &length, 8, kVidAudioModeAdpcm));
    EXPECT_EQ(0u, length);
    ASSERT_EQ(1, VidAudioDecodeChunk(bytes, 4, out, sizeof out, &length, 16, 7));
    EXPECT_EQ(0u, length);
    // An output that does not fit is refused rather than overrun.
    EXPECT_EQ(0, VidAudioDecodeChunk(bytes, 4, out, 6, &length, 16, kVidAudioModeMuLaw));
    const std::int16_t samples[3] = {100, -100, 5};
    std::uint8_t codes[3] = {};
    VidAudioEncodeChunk(samples, 6, codes, &length, 8, kVidAudioModeMuLaw);
    EXPECT_EQ(0u, length);
    VidAudioEncodeChunk(samples, 6, codes, &length, 16, kVidAudioModeAdpcm);
    EXPECT_EQ(2u, length);         // rounded down to even
    EXPECT_EQ(0, codes[1] & 0x0F); // the odd last sample leaves the low nibble 0
}

} // namespace
