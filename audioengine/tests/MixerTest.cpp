/*
 * Holds the mixer to exact sample values: what gain, pan, pitch and rate do to a voice, where the
 * sum is clamped, which output formats are accepted and how many source frames one mix consumes.
 * Most of the tests take the full path, from a sound to a handle on a mixer, then play, then a
 * single AudMixerMix into an interleaved buffer that is compared with numbers worked out by hand.
 * The sources are ramps, constants or a few chosen values, so a wrong step shows up as a wrong
 * number. The last test goes below the handles and compares two mixing routines with each other.
 * Handles are destroyed before their mixer, and sounds are released last.
 */
#include "audioengine/tests/AudTestSupport.h"

#include <functional>
#include <random>

namespace
{

using audtest::EngineTest;

constexpr int kFrames = 512;

struct MixCase
{
    const char* what;
    int rate;
    int channels;
    int bits;
    float gain;
    float pan;
    float pitch;
    // Source frames used up by one mix of kFrames output frames, read back as the handle's
    // position. It scales with rate / 44100 and with pitch: 512 * 22050 / 44100 = 256, and 512 * 2
    // = 1024.
    std::int32_t expectedFetch;
    // The expected output frame k (left, right) for a source whose sample i of channel c is i + 1000c.
    std::function<std::pair<int, int>(int k)> expected;
};

// Interleaved by frame, so sample i of channel c sits at i * channels + c. With 4096 frames and
// two channels the largest value is 4095 + 1000 = 5095, well inside 16 bits.
std::vector<std::int16_t> Numbered(int frames, int channels)
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i)
    {
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(i + 1000 * c));
    }
    return samples;
}

TEST_F(EngineTest, MixerCasesAsATable)
{
    // The +1000 on the right channel shows which source channel ended up where: it survives at
    // pitch 2 and vanishes when pan -1 silences the right. The ramp is non-negative, so integer k
    // / 2 is the same as truncating k * 0.5. Voices that are not 16-bit add silence, yet their
    // position still moves on by 512.
    const MixCase cases[] = {
        {"mono copies to both channels", 44100, 1, 16, 1.0f, 0.0f, 1.0f, 512,
         [](int k) { return std::make_pair(k, k); }},
        {"pan +1 doubles the right, silences the left", 44100, 1, 16, 1.0f, 1.0f, 1.0f, 512,
         [](int k) { return std::make_pair(0, 2 * k); }},
        {"pan -1 doubles the left", 44100, 2, 16, 1.0f, -1.0f, 1.0f, 512,
         [](int k) { return std::make_pair(2 * k, 0); }},
        {"pitch 2 fetches 1024 and takes every second frame", 44100, 2, 16, 1.0f, 0.0f, 2.0f, 1024,
         [](int k) { return std::make_pair(2 * k, 2 * k + 1000); }},
        {"22050 Hz mono fetches 256, each frame twice", 22050, 1, 16, 1.0f, 0.0f, 1.0f, 256,
         [](int k) { return std::make_pair(k / 2, k / 2); }},
        {"gain 0.5 truncates toward zero", 44100, 1, 16, 0.5f, 0.0f, 1.0f, 512,
         [](int k) { return std::make_pair(k / 2, k / 2); }},
        {"8-bit contributes nothing", 44100, 1, 8, 1.0f, 0.0f, 1.0f, 512,
         [](int) { return std::make_pair(0, 0); }},
        {"24-bit contributes nothing", 44100, 2, 24, 1.0f, 0.0f, 1.0f, 512,
         [](int) { return std::make_pair(0, 0); }},
    };
    const AudFormat output{44100, 16, 2};
    for (const MixCase& c : cases)
    {
        AudMixer* mixer = AudMixerCreate(&output, kFrames);
        // 4096 frames are more than the largest fetch of 1024, so no case runs into the end of its
        // source.
        const std::vector<std::int16_t> samples = Numbered(4096, c.channels);
        // The size is in bytes, two for each 16-bit sample, whatever bit depth the case's format
        // then claims for the block.
        AudMemory* block = AudMemoryCreate(samples.data(), static_cast<std::int32_t>(samples.size() * 2));
        const AudFormat format{c.rate, c.bits, c.channels};
        AudSound* sound = AudSoundCreate(block, &format);
        // The sound keeps the block alive from here on, so the local reference can go before
        // anything has played.
        AudMemoryRelease(block);
        AudHandle* handle = AudHandleCreate(mixer, sound, nullptr, nullptr, nullptr);
        AudHandleSetParam(handle, kAudParamGain, c.gain);
        AudHandleSetParam(handle, kAudParamPan, c.pan);
        AudHandleSetParam(handle, kAudParamPitch, c.pitch);
        AudHandlePlay(handle);
        std::vector<std::int16_t> out(kFrames * 2);
        AudMixerMix(mixer, out.data());
        EXPECT_EQ(AudHandleTell(handle, 0), c.expectedFetch) << c.what;
        for (int k = 0; k < kFrames; ++k)
        {
            const auto [left, right] = c.expected(k);
            // Stops at the first wrong frame, since one wrong factor would otherwise report
            // hundreds of them.
            ASSERT_EQ(out[2 * k], left) << c.what << " frame " << k;
            ASSERT_EQ(out[2 * k + 1], right) << c.what << " frame " << k;
        }
        AudHandleDestroy(handle);
        AudMixerDestroy(mixer);
        AudSoundRelease(sound);
    }
}

// Two voices of 20000 sum to 40000 and saturate at 32767. Handle c exists during the first mix but
// is not playing, so it adds nothing there.
TEST_F(EngineTest, SumsAreClampedOnce)
{
    const AudFormat output{44100, 16, 2};
    AudMixer* mixer = AudMixerCreate(&output, kFrames);
    AudSound* loud = audtest::SoundFromSamples(std::vector<std::int16_t>(kFrames, 20000), 44100, 1);
    AudSound* quiet = audtest::SoundFromSamples(std::vector<std::int16_t>(kFrames, -20000), 44100, 1);
    AudHandle* a = AudHandleCreate(mixer, loud, nullptr, nullptr, nullptr);
    AudHandle* b = AudHandleCreate(mixer, loud, nullptr, nullptr, nullptr);
    AudHandle* c = AudHandleCreate(mixer, quiet, nullptr, nullptr, nullptr);
    AudHandlePlay(a);
    AudHandlePlay(b);
    std::vector<std::int16_t> out(kFrames * 2);
    AudMixerMix(mixer, out.data());
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[kFrames * 2 - 1], 32767);
    // 20000 + 20000 - 20000: the clamp comes after the sum, not per voice.
    AudHandleSeek(a, 0);
    AudHandleSeek(b, 0);
    // The first mix used up all 512 frames of a and b, which is why they are moved back to 0. c
    // has not played yet and starts at its own beginning.
    AudHandlePlay(c);
    AudMixerMix(mixer, out.data());
    // Clamping a + b before adding c would give 32767 - 20000 = 12767 here.
    EXPECT_EQ(out[5], 20000);
    for (AudHandle* h : {a, b, c})
        AudHandleDestroy(h);
    AudMixerDestroy(mixer);
    AudSoundRelease(loud);
    AudSoundRelease(quiet);
}

// Mono and 32-bit outputs give no mixer, while 8-bit stereo does. There, 16-bit source values are
// clamped to the signed 8-bit range and not scaled down to it: 300 becomes 127, -300 becomes -128
// and 5 stays 5.
TEST_F(EngineTest, MixerRefusesNonStereoAndWideFormats)
{
    const AudFormat mono{44100, 16, 1};
    const AudFormat wide{44100, 32, 2};
    EXPECT_EQ(AudMixerCreate(&mono, 512), nullptr);
    EXPECT_EQ(AudMixerCreate(&wide, 512), nullptr);
    const AudFormat eight{44100, 8, 2};
    AudMixer* mixer = AudMixerCreate(&eight, 4);
    ASSERT_NE(mixer, nullptr);
    AudSound* sound = audtest::SoundFromSamples({300, -300, 5, 0}, 44100, 1);
    AudHandle* handle = AudHandleCreate(mixer, sound, nullptr, nullptr, nullptr);
    AudHandlePlay(handle);
    // Four stereo frames; the even indexes checked below are the left samples of frames 0, 1 and
    // 2.
    std::int8_t out[8];
    AudMixerMix(mixer, out);
    EXPECT_EQ(out[0], 127);
    EXPECT_EQ(out[2], -128);
    EXPECT_EQ(out[4], 5);
    AudHandleDestroy(handle);
    AudMixerDestroy(mixer);
    AudSoundRelease(sound);
}

// 512 * 0.3 is 153.6 and gives 154, so the count is not simply cut off. A ratio that is zero,
// negative, not a number or too large for a 32-bit count gives 0 frames.
TEST_F(EngineTest, FetchSizes)
{
    EXPECT_EQ(AudMixerFramesNeeded(512, 1.0), 512);
    EXPECT_EQ(AudMixerFramesNeeded(512, 2.0), 1024);
    EXPECT_EQ(AudMixerFramesNeeded(512, 0.5), 256);
    EXPECT_EQ(AudMixerFramesNeeded(512, 0.3), 154);
    EXPECT_EQ(AudMixerFramesNeeded(512, 0.0), 0);
    EXPECT_EQ(AudMixerFramesNeeded(512, -1.0), 0);
    EXPECT_EQ(AudMixerFramesNeeded(512, 1e30), 0);
    EXPECT_EQ(AudMixerFramesNeeded(512, std::nan("")), 0);
}

// The vector path gives the plain loop's bits for every layout, rate, pitch, pan and gain.
TEST_F(EngineTest, VectorMixEqualsScalarMix)
{
    // The fixed seed repeats the same trials on each run, so the trial number in a failure message
    // is enough to find the case again.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const AudFormat output{44100, 16, 2};
    for (int trial = 0; trial < 400; ++trial)
    {
        // Channels, rate, fixed pitch and huge gain cycle with periods 2, 3, 5 and 7, so over 400
        // trials they meet in all combinations.
        const int channels = 1 + trial % 2;
        const int rate = trial % 3 == 0 ? 22050 : (trial % 3 == 1 ? 44100 : 48000);
        const float pitch = trial % 5 == 0 ? 1.0f : 0.25f + 2.0f * unit(random);
        // Reaches a little beyond -1 and +1, so both routines must also agree on pans outside the
        // nominal range.
        const float pan = -1.2f + 2.4f * unit(random);
        // A gain of 70000 takes a full-scale sample to 32767 * 70000, about 2.29 billion, which is
        // past the 32-bit limit. The two routines must treat that overflow alike.
        const float gain = trial % 7 == 0 ? 70000.0f : 2.0f * unit(random);
        // Anything from one frame up to about 1500, so the source often runs out before the output
        // is full.
        const int frames = 1 + static_cast<int>(unit(random) * 1500);
        std::vector<std::int16_t> source(static_cast<std::size_t>(frames) * channels);
        for (auto& s : source)
            s = static_cast<std::int16_t>(sample(random));
        const AudFormat format{rate, 16, channels};
        const int outFrames = 1 + trial % 700;
        // Both buffers start out holding the trial number, not zero, so a routine that overwrites
        // where the other adds is caught from trial 1 on.
        std::vector<std::int32_t> scalar(static_cast<std::size_t>(outFrames) * 2, trial);
        std::vector<std::int32_t> vector = scalar;
        const auto n1 = AudMixerMixSamplesScalar(source.data(), frames, &format, scalar.data(), outFrames,
                                                 &output, gain, pan, pitch);
        const auto n2 = AudMixerMixSamples(source.data(), frames, &format, vector.data(), outFrames, &output,
                                           gain, pan, pitch);
        ASSERT_EQ(n1, n2) << trial;
        ASSERT_EQ(scalar, vector) << trial;
    }
}

} // namespace
