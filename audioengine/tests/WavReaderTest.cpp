/*
 * Tests the WAV reader and writer. Files are mostly built in memory from a WavSpec, in some tests
 * damaged at chosen byte offsets, and opened through WavOver, which gives a sample source or null.
 * The offsets rely on the plain layout: a 12-byte RIFF header, the fmt chunk from 12 to 35, the
 * data chunk's header at 36 and samples from 44. Good files must give back the samples written,
 * short ones the whole frames present, and refused ones the right reason. The last test writes a
 * file to disk and loads it again.
 */
#include "audioengine/tests/AudTestSupport.h"

#include "tools/audiofiles/AudioSamples.h"
#include "tools/audiofiles/WavFileWriter.h"

#include <cstring>
#include <limits>

namespace
{

using audtest::EngineTest;
using namespace audiofiles;

// Returns null when the reader refuses the bytes. The local data reference is dropped either way,
// so a caller has at most the sample source to release.
AudSampleSource* WavOver(const std::string& bytes)
{
    AudDataSource* data = audtest::MemorySourceOver(bytes);
    AudSampleSource* wav = AudSampleSourceCreateWav(data);
    AudDataSourceRelease(data);
    return wav;
}

// Narrows without a check, so it suits only samples that already fit in 16 bits.
std::vector<std::int16_t> AsInt16(const std::vector<std::int32_t>& samples)
{
    return std::vector<std::int16_t>(samples.begin(), samples.end());
}

struct LayoutCase
{
    const char* name;
    WavSpec wavFormat;
};

// Every layout a reader must take gives back exactly the samples written.
TEST_F(EngineTest, WavLayoutsGiveTheWrittenSamples)
{
    const WavSpec plain = PcmWav(44100, 2, 16, RampSamples(300, 2));
    WavSpec list = plain;
    // The three bytes of the second chunk are an odd length, and RIFF pads such a chunk to an even
    // one. A reader that skips only the stated size would look for the next header one byte too
    // early.
    list.extraChunks = {{"LIST", "INFOISFT\x05\0\0\0tool\0"}, {"odd ", "abc"}};
    WavSpec fmt18 = plain;
    fmt18.fmtSize = 18;
    // Copied from the variant with the extra chunks, so the reader must remember where the data
    // lies, walk past the other chunks, and find out the frame size only when it reaches the
    // format.
    WavSpec dataFirst = list;
    dataFirst.dataBeforeFmt = true;
    WavSpec oddData = PcmWav(22050, 1, 16, RampSamples(301, 1));
    oddData.extraChunks = {{"pad ", "x"}};
    const LayoutCase cases[] = {
        {"plain", plain},
        {"LIST and odd chunk", list},
        {"18-byte fmt", fmt18},
        {"data before fmt", dataFirst},
        {"mono after odd chunk", oddData},
    };
    for (const LayoutCase& c : cases)
    {
        AudSampleSource* wav = WavOver(WavBytes(c.wavFormat));
        ASSERT_NE(wav, nullptr) << c.name;
        EXPECT_EQ(wav->format.rate, static_cast<std::int32_t>(c.wavFormat.rate)) << c.name;
        EXPECT_EQ(wav->format.channels, c.wavFormat.channels) << c.name;
        std::int32_t total = 0;
        EXPECT_EQ(AudSampleSourceTell(wav, &total), 0);
        // samples holds interleaved values, so dividing by the channel count gives frames, the
        // unit of the total.
        EXPECT_EQ(total, static_cast<std::int32_t>(c.wavFormat.samples.size() / c.wavFormat.channels))
            << c.name;
        EXPECT_EQ(audtest::ReadAll(wav, 64), AsInt16(c.wavFormat.samples)) << c.name;
        EXPECT_EQ(AudSampleSourceEnd(wav), 1) << c.name;
        AudSampleSourceRelease(wav);
    }
}

TEST_F(EngineTest, WavHeaderFieldsAndSeek)
{
    WavSpec wavFormat = PcmWav(48000, 2, 24, {1, 2, 3, 4, 5, 6});
    wavFormat.fmtSize = 18;
    AudDataSource* data = audtest::MemorySourceOver(WavBytes(wavFormat));
    AudWavHeader header{};
    ASSERT_EQ(AudWavReadHeader(data, &header), 1);
    EXPECT_EQ(header.fmtSize, 18u);
    EXPECT_EQ(header.channels, 2);
    EXPECT_EQ(header.bitsPerSample, 24);
    EXPECT_EQ(header.sampleRate, 48000u);
    // Two channels of 3 bytes make 6 bytes to a frame, and six samples of 3 bytes make the 18 data
    // bytes checked next.
    EXPECT_EQ(header.blockAlign, 6);
    EXPECT_EQ(header.dataSize, 18u);
    // RIFF header, fmt chunk header, 18-byte fmt body and data chunk header: the samples start at
    // byte 46.
    EXPECT_EQ(header.dataOffset, 12u + 8u + 18u + 8u);
    // Reading the header leaves the data source on the first sample byte, so PCM can be read from
    // there without another seek.
    EXPECT_EQ(AudDataSourceTell(data), header.dataOffset);
    EXPECT_EQ(AudWavReadHeader(nullptr, &header), -1);
    AudDataSourceRelease(data);

    AudSampleSource* wav = WavOver(WavBytes(PcmWav(44100, 2, 16, RampSamples(100, 2))));
    EXPECT_EQ(AudSampleSourceSeek(wav, 90), 0);
    std::int16_t frame[2];
    EXPECT_EQ(AudSampleSourceRead(wav, frame, 1, nullptr, nullptr), 1);
    // The ramp climbs by 37 per frame on the left channel, so frame 90 holds 3330.
    EXPECT_EQ(frame[0], static_cast<std::int16_t>(90 * 37));
    EXPECT_EQ(AudSampleSourceSeek(wav, 101), -1);
    // The refused seek leaves the position alone: 90 from the good seek plus the one frame read.
    EXPECT_EQ(AudSampleSourceTell(wav, nullptr), 91);
    AudSampleSourceRelease(wav);
}

// A WAV whose header claims more data than the file holds plays what is there, and the sound is built
// from the frames read (no allocation for the claimed size, no stale PCM).
TEST_F(EngineTest, WavDataSizeIsCutToTheBytesPresent)
{
    std::string bytes = WavBytes(PcmWav(44100, 2, 16, RampSamples(100, 2)));
    const std::uint32_t claimed = 0xFFFFFFF0u;
    // Overwrites the data chunk's size at bytes 40 to 43, lowest byte first, as RIFF stores its
    // numbers. The 400 real data bytes still make 100 frames of 4 bytes.
    for (int i = 0; i < 4; ++i)
        bytes[40 + i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);
    AudSampleSource* wav = WavOver(bytes);
    ASSERT_NE(wav, nullptr);
    std::int32_t total = 0;
    AudSampleSourceTell(wav, &total);
    EXPECT_EQ(total, 100);
    AudSound* sound = AudSoundCreateFromSampleSource(wav);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(AudSoundGetFrames(sound), 100);
    AudSoundRelease(sound);
    AudSampleSourceRelease(wav);

    // 4-byte frames and 10 data bytes: two whole frames.
    std::string ten = WavBytes(PcmWav(44100, 2, 16, {1, 2, 3, 4, 5}));
    AudSampleSource* short10 = WavOver(ten);
    ASSERT_NE(short10, nullptr);
    AudSampleSourceTell(short10, &total);
    EXPECT_EQ(total, 2);
    AudSampleSourceRelease(short10);
}

// The four zero samples are only filler; these cases are about the header fields.
WavSpec WithHeaderField(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate)
{
    return PcmWav(rate, channels, bits, {0, 0, 0, 0});
}

TEST_F(EngineTest, WavRefusesWhatItCannotPlay)
{
    const std::string good = WavBytes(PcmWav(44100, 2, 16, RampSamples(10, 2)));
    struct Refused
    {
        const char* what;
        std::string bytes;
        AudRefusal why;
    };
    std::string notWave = good;
    // Byte 8 is the first letter of the WAVE tag.
    notWave[8] = 'X';
    std::string shortFmt = good;
    // Byte 16 is the low byte of the fmt chunk's size, lowered here from 16 to 12, less than the
    // basic format fields take up.
    shortFmt[16] = 12;
    std::string hugeChunk = WavBytes(PcmWav(44100, 2, 16, RampSamples(10, 2)));
    // A first chunk claiming nearly 4 GB: the walk must not wrap its offset or loop.
    hugeChunk.replace(12, 8, std::string("JUNK\xF8\xFF\xFF\xFF", 8));
    // Ends after the data chunk's four-letter name, so its size field is absent.
    std::string cutChunkHeader = good.substr(0, 40);
    // The cuts follow the layout: 30 bytes end inside the fmt body, 36 end just after it, and
    // joining the first 12 bytes to everything from 36 on removes the fmt chunk whole. Each kind
    // of damage must give its own reason and not a general failure.
    const Refused cases[] = {
        {"three channels", WavBytes(WithHeaderField(3, 16, 44100)), kAudRefusalTooManyChannels},
        {"no channels", WavBytes(WithHeaderField(0, 16, 44100)), kAudRefusalNoChannels},
        {"frame size 0 (4 bits)", WavBytes(WithHeaderField(2, 4, 44100)), kAudRefusalPartialBytes},
        {"rate 0", WavBytes(WithHeaderField(2, 16, 0)), kAudRefusalRateZero},
        {"not WAVE", notWave, kAudRefusalNotWave},
        {"fmt shorter than 16", shortFmt, kAudRefusalShortFormat},
        {"truncated in the format chunk", good.substr(0, 30), kAudRefusalChunkPastEnd},
        {"truncated in the data chunk's header", cutChunkHeader, kAudRefusalChunkHeaderCut},
        {"no data chunk", good.substr(0, 36), kAudRefusalNoData},
        {"no format chunk", good.substr(0, 12) + good.substr(36), kAudRefusalNoFormat},
        {"empty", "", kAudRefusalNotWave},
        {"huge chunk before fmt", hugeChunk, kAudRefusalChunkPastEnd},
    };
    for (const Refused& c : cases)
    {
        // Resets the shared reason, so a refusal that forgot to set one cannot pass on the value
        // from the case before.
        AudSetRefusal(kAudRefusalNone);
        EXPECT_EQ(WavOver(c.bytes), nullptr) << c.what;
        EXPECT_STREQ(AudRefusalText(c.why), AudRefusalText(AudGetRefusal())) << c.what;
    }
}

TEST_F(EngineTest, WavTruncatedInTheDataEndsWithTheFramesPresent)
{
    const std::string bytes = WavBytes(PcmWav(44100, 1, 16, RampSamples(50, 1)));
    AudSampleSource* wav = WavOver(bytes.substr(0, bytes.size() - 21));
    ASSERT_NE(wav, nullptr);
    const std::vector<std::int16_t> all = audtest::ReadAll(wav);
    // 50 frames are 100 data bytes; cutting 21 leaves 79, which is 39 whole frames and one odd
    // byte that is dropped.
    EXPECT_EQ(all.size(), 39u);
    EXPECT_EQ(AudSampleSourceEnd(wav), 1);
    AudSampleSourceRelease(wav);
}

// Other bit depths are accepted by the reader and can become sounds, with frames counted by their
// own sample size. Code that needs 16-bit PCM has to look at format.bits itself, since opening
// succeeds.
TEST_F(EngineTest, EightAndTwentyFourBitWavsParseButAreNotSixteenBit)
{
    for (const NamedFile& file : WavSamples())
    {
        if (file.name != "mono8.wav" && file.name != "stereo24.wav")
            continue;
        AudSampleSource* wav = WavOver(file.bytes);
        ASSERT_NE(wav, nullptr) << file.name;
        EXPECT_NE(wav->format.bits, 16) << file.name;
        AudSound* sound = AudSoundCreateFromSampleSource(wav);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(AudSoundGetFrames(sound), file.name == "mono8.wav" ? 6 : 3);
        AudSoundRelease(sound);
        AudSampleSourceRelease(wav);
    }
}

TEST_F(EngineTest, WavWriterWritesAHeaderWithBothSizes)
{
    const std::string path = ::testing::TempDir() + "/aud-writer.wav";
    long offset = 0;
    std::FILE* file = AudWavWriterOpen(path.c_str(), &offset);
    ASSERT_NE(file, nullptr);
    // Position of the data chunk's size field. It is handed back to AudWavWriterClose, because the
    // size is known only once the samples have been written.
    EXPECT_EQ(offset, 40);
    const std::int16_t samples[] = {1, -1, 300, -300};
    std::fwrite(samples, sizeof(samples), 1, file);
    EXPECT_EQ(AudWavWriterClose(file, offset), 1);
    AudSound* sound = AudSoundLoadFile(path.c_str(), "WAV");
    ASSERT_NE(sound, nullptr);
    // Four samples make two frames, so the header describes stereo. The load would not find them
    // if closing had left the sizes unfilled.
    EXPECT_EQ(AudSoundGetFrames(sound), 2);
    EXPECT_EQ(std::memcmp(AudMemoryGetData(sound->block), samples, sizeof(samples)), 0);
    AudSoundRelease(sound);
    // The test directory is shared and not emptied by this test, so the file is removed by hand.
    std::remove(path.c_str());
}

} // namespace
