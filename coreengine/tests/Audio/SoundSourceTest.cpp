/*
 * Checks how a sound source loads Ogg Vorbis and WAV files: the format and length it reports, the
 * reason it gives for refusing a file, and how it takes damaged bytes. The tests write generated
 * files through the rig, load them by path, then compare the source's fields, its load error and
 * the log. When a file is read but refused, Load returns 0 and the same reason appears in
 * GetLoadError and in one log line. The last test uses no files and feeds whole, cut and altered
 * Ogg bytes straight to the fuzz entry point.
 */
#include "coreengine/Audio/SoundSource.h"
#include "coreengine/fuzz/SoundSourceFuzz.h"
#include "testkit/audio/SoundTestRig.h"
#include "tools/audiofiles/AudioSamples.h"
#include "tools/audiofiles/WavFileWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{

class SoundSourceTest : public ::testing::Test
{
protected:
    testkit::CSoundTestRig rig;
};

TEST_F(SoundSourceTest, OggAndWavFilesDecodeWithTheirFormatAndLength)
{
    rig.Write("Data/Sounds/Tone.ogg", testkit::ToneOgg(0.5f, 440.0f, 22050, 2));
    const std::vector<std::int32_t> samples = audiofiles::RampSamples(4410, 1);
    rig.Write("Data/Sounds/Ramp.wav", audiofiles::WavBytes(audiofiles::PcmWav(44100, 1, 16, samples)));
    CMySoundSource ogg;
    // The path differs from the written one in case only, so this also checks that the lookup
    // ignores case.
    ASSERT_EQ(1, ogg.Load("Data/Sounds/tone.OGG"));
    EXPECT_EQ(22050, ogg.m_nSampleRate);
    EXPECT_EQ(2, ogg.m_nChannels);
    EXPECT_EQ(16, ogg.m_nBitsPerSample);
    // Length counts frames, not single samples: 0.5 s at 22050 Hz is 11025 for two channels as
    // well.
    EXPECT_EQ(11025u, ogg.m_nLengthFrames);
    EXPECT_FLOAT_EQ(0.5f, ogg.m_fLengthSeconds);
    CMySoundSource wav;
    ASSERT_EQ(1, wav.Load("Data/Sounds/ramp.wav"));
    EXPECT_EQ(4410u, wav.m_nLengthFrames);
    EXPECT_FLOAT_EQ(0.1f, wav.m_fLengthSeconds);
    wav.Free();
    EXPECT_FALSE(wav.HasSound());
    EXPECT_EQ(0u, wav.m_nLengthFrames);
    // LoadSoundSource reads the Ogg file whatever extension it is given.
    std::unique_ptr<CMySoundSource> loaded(LoadSoundSource("Data/Sounds/Tone.wav"));
    EXPECT_TRUE(loaded->HasSound());
    // The dot in the folder x.y must not be taken for the start of an extension, so .ogg is
    // appended here, while the next case replaces .wav.
    EXPECT_STREQ("Data/x.y/Tone.ogg", WithOggExtension("Data/x.y/Tone").c_str());
    EXPECT_STREQ("Data/Tone.ogg", WithOggExtension("Data/Tone.wav").c_str());
}

TEST_F(SoundSourceTest, TruncatedOrForeignFilesGiveASourceWithoutSoundAndOneLine)
{
    const std::string ogg = testkit::ToneOgg(0.5f, 440.0f);
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Data/Sounds/Cut.ogg", ogg.substr(0, ogg.size() / 3)},
        {"Data/Sounds/Header.ogg", ogg.substr(0, 30)},
        {"Data/Sounds/Text.ogg", "This is not a sound."},
        {"Data/Sounds/Empty.ogg", ""},
        {"Data/Sounds/Wave.ogg", audiofiles::WavBytes(audiofiles::PcmWav(44100, 1, 16, {1, 2, 3}))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        rig.Write(c.name, c.bytes);
        CMySoundSource source;
        // The result is not fixed for every case, because a cut stream may or may not decode. Both
        // outcomes are checked: audio with a length, or no sound with a reason.
        const int loaded = source.Load(c.name);
        if (loaded)
        {
            // A cut stream may still hold whole pages: whatever decodes plays.
            EXPECT_GT(source.m_nLengthFrames, 0u);
            continue;
        }
        EXPECT_FALSE(source.HasSound());
        // The reason reaches both the caller and the log.
        EXPECT_FALSE(source.GetLoadError().IsEmpty());
        EXPECT_EQ(1, rig.LogCount(std::string(c.name) +
                                  " is not a playable Ogg Vorbis sound: " + source.GetLoadError().c_str()));
    }
    CMySoundSource missing;
    EXPECT_EQ(0, missing.Load("Data/Sounds/Missing.ogg"));
    EXPECT_STREQ("the file cannot be read", missing.GetLoadError().c_str());
    // A missing file gives the same reason for either extension, since reading fails before the
    // format matters.
    EXPECT_EQ(0, missing.Load("Data/Sounds/Missing.wav"));
    EXPECT_STREQ("the file cannot be read", missing.GetLoadError().c_str());
}

TEST_F(SoundSourceTest, ARefusedWavSaysWhyToItsCallerAndTheLog)
{
    using audiofiles::PcmWav;
    using audiofiles::WavBytes;
    const std::string good = WavBytes(PcmWav(44100, 1, 16, {1, 2, 3, 4}));
    // In the plain WAV layout offset 16 is the low byte of the format chunk's size, after the
    // 12-byte RIFF/WAVE header and the chunk's 4-byte name. From offset 20 on, 16 bytes of format,
    // 8 of data header and 8 of samples make 32, so a claim of 40 cannot fit.
    std::string pastEnd = good;
    // The format chunk claims 40 bytes, more than the file holds after it.
    pastEnd[16] = 40;
    const struct
    {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"Data/Sounds/Rate0.wav", WavBytes(PcmWav(0, 1, 16, {1, 2})), "its sample rate is 0"},
        {"Data/Sounds/Three.wav", WavBytes(PcmWav(44100, 3, 16, {1, 2, 3})), "it has more than two channels"},
        {"Data/Sounds/Long.wav", pastEnd, "a chunk runs past the file's end"},
        {"Data/Sounds/Silent.wav", WavBytes(PcmWav(44100, 1, 16, {})), "it holds no audio"},
        {"Data/Sounds/Text.wav", "RIFF but not a sound", "not a RIFF/WAVE file"},
    };
    for (const auto& c : cases)
    {
        rig.Write(c.name, c.bytes);
        // A new source for each case keeps an earlier case's error from satisfying the check.
        CMySoundSource source;
        EXPECT_EQ(0, source.Load(c.name)) << c.name;
        EXPECT_STREQ(c.why, source.GetLoadError().c_str()) << c.name;
        EXPECT_EQ(1, rig.LogCount(std::string(c.name) + " is not a playable WAV sound: " + c.why)) << c.name;
    }
    rig.Write("Data/Sounds/Good.wav", good);
    CMySoundSource source;
    EXPECT_EQ(1, source.Load("Data/Sounds/Good.wav"));
    EXPECT_TRUE(source.GetLoadError().IsEmpty());
}

// The fuzz target's seeds and damaged forms of each, as the audio engine's own seeds are replayed.
TEST(SoundSourceFuzzSeeds, OggSeedsAndTheirDamagedFormsReplay)
{
    // The fixed seed makes the damage the same on every run, so a failing input can be reproduced.
    std::mt19937 random(23);
    for (const audiofiles::NamedFile& seed : audiofiles::OggSamples())
    {
        SCOPED_TRACE(seed.name);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(seed.bytes.data());
        SoundSourceFuzzOne(bytes, seed.bytes.size());
        // Gives about 30 cut points per seed, starting with the empty input: 3000 bytes are cut
        // every 100. The minimum of 1 keeps the loop moving for seeds under 30 bytes.
        const std::size_t step = std::max<std::size_t>(1, seed.bytes.size() / 30);
        for (std::size_t cut = 0; cut < seed.bytes.size(); cut += step)
            SoundSourceFuzzOne(bytes, cut);
        // Each of the 40 copies starts from the intact seed and has one to four bytes overwritten,
        // so damage does not pile up. The seed must not be empty, as its size is the divisor that
        // picks the position.
        for (int flip = 0; flip < 40; ++flip)
        {
            std::string damaged = seed.bytes;
            for (int i = 0; i < 1 + flip % 4; ++i)
                damaged[random() % damaged.size()] = static_cast<char>(random());
            SoundSourceFuzzOne(reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size());
        }
    }
}

} // namespace
