/*
 * Checks the playback scenario both as plain functions and by running the built tool as a separate
 * process. The golden test renders one looping two-voice scenario in this process, compares it
 * with a stored hash, then has the tool render the same arguments and compares the two files byte
 * for byte. The remaining tests cover the option messages and the tool's exit codes for
 * undecodable, missing and playable input. Sound files are synthesised into a temporary folder, so
 * no test depends on stored audio.
 */
#include "tools/audioplay/PlaybackScenario.h"

#include "audioengine/AudAllocator.h"
#include "audioengine/AudManager.h"
#include "audioengine/AudShortcuts.h"
#include "audioengine/AudSound.h"
#include "platform/xaudio2/XAudio2Output.h"
#include "testkit/RunProgram.h"
#include "testkit/TempDir.h"
#include "tools/audiofiles/AudioSamples.h"
#include "tools/audiofiles/WavFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{

using namespace audioplay;

// The render of the golden scenario below, the same in debug and release builds: the mixer's integer
// arithmetic does not depend on the optimiser.
constexpr std::uint64_t kGoldenRenderHash = 6205584832395716971ull;

// The byte is taken as unsigned so that values above 127 are not sign-extended into the upper bits
// of the hash. The multiplication is meant to wrap at 64 bits.
std::uint64_t Fnv1a(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes)
    {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

// A half-second stereo chord at 44100 Hz: rich enough that any change of step, pan or gain shows.
std::string GoldenSource()
{
    // Left and right samples alternate. The two sides carry different tones, so swapping the pans
    // changes the render. The peaks cannot exceed 9000 + 4000 = 13000 on the left and 12000 on the
    // right, well inside 16 bits.
    std::vector<std::int32_t> samples;
    for (int i = 0; i < 22050; ++i)
    {
        const double t = i / 44100.0;
        samples.push_back(static_cast<std::int32_t>(9000 * std::sin(2 * std::numbers::pi * 440 * t) +
                                                    4000 * std::sin(2 * std::numbers::pi * 97 * t)));
        samples.push_back(static_cast<std::int32_t>(9000 * std::sin(2 * std::numbers::pi * 660 * t) -
                                                    3000 * std::sin(2 * std::numbers::pi * 51 * t)));
    }
    return audiofiles::WavBytes(audiofiles::PcmWav(44100, 2, 16, samples));
}

const std::vector<std::string> kGoldenArgs{"--voices", "2",      "--pitch",   "1.25", "--pan",
                                           "-0.5",     "--loop", "--seconds", "1"};

// The scenario through the caller-pumped engine: each update mixes the four free buffers of the WAV
// output, so the halfway change falls on the same buffer as in the tool's stepped render.
std::string RenderInProcess(const std::string& source, const std::string& out)
{
    PlaybackOptions options;
    std::vector<std::string> args{source};
    args.insert(args.end(), kGoldenArgs.begin(), kGoldenArgs.end());
    EXPECT_EQ(ParseOptions(args, options), "");
    XAudio2SetOutputOverride("wav:" + out);
    AudInitialize(nullptr);
    AudSound* sound = AudSoundLoadFile(source.c_str(), "wav");
    AudManager* manager = AudManagerCreate(3, kAudPolicyCallerPumped, 4, 512);
    std::vector<PlayingVoice> voices = StartVoices(AudManagerGetMixer(manager), sound, options);
    // 88 buffers at four per update make 22 updates.
    const long long updates = TimedRunBuffers(options.seconds) / 4;
    for (long long u = 0; u < updates; ++u)
    {
        // Applied before update 11 is mixed, so each setting is heard for exactly 11 updates, or
        // 44 buffers.
        if (u == updates / 2)
            ApplyHalfwayChange(voices);
        AudManagerUpdate(manager);
    }
    // Taken down in reverse of the set-up: the voices before the manager whose mixer they were
    // created on, and the sound once no voice uses it. The file is read only after the shutdown.
    DestroyVoices(voices);
    AudManagerDestroy(manager);
    AudSoundRelease(sound);
    AudShutdown();
    XAudio2SetOutputOverride("");
    return testkit::ReadWholeFile(out);
}

TEST(AudioPlay, GoldenRenderThroughTheUpdateAndThroughTheToolAgree)
{
    testkit::TempDir dir;
    const std::string source = dir.WriteFile("golden.wav", GoldenSource()).string();
    const std::string inProcess = RenderInProcess(source, (dir.Path() / "in-process.wav").string());
    // A 44-byte header, then 88 buffers of 512 frames at 4 bytes a frame (two 16-bit channels),
    // 180268 bytes in all. A wrong length stops the test before the hash, which would say less
    // about the cause.
    ASSERT_EQ(inProcess.size(), 44u + 88u * 512u * 4u);
    EXPECT_EQ(Fnv1a(inProcess), kGoldenRenderHash) << std::hex << Fnv1a(inProcess);

    const std::string toolOut = (dir.Path() / "tool.wav").string();
    std::vector<std::string> command{RE_AUDIOPLAY_EXE, source};
    command.insert(command.end(), kGoldenArgs.begin(), kGoldenArgs.end());
    command.push_back("--output");
    command.push_back("wav:" + toolOut);
    const testkit::ProgramRun run = testkit::RunProgram(command);
    // Stops here on failure, since a failed run may leave no file to compare.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files of 180 kB
    // each.
    EXPECT_TRUE(testkit::ReadWholeFile(toolOut) == inProcess) << "the tool's render differs";
}

TEST(AudioPlay, OptionsAsATable)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string problem;
    };
    // The first problem met is the one reported. Pitch "x" fails while the words are read, while
    // pitch "0" is a valid number and fails only in the range checks after the loop.
    const Case cases[] = {
        {{}, "no file given"},
        {{"a.ogg", "--pitch"}, "option --pitch needs a number"},
        {{"a.ogg", "--pitch", "x"}, "option --pitch needs a number"},
        {{"a.ogg", "--voices", "0"}, "--voices must be 1 to 1024"},
        {{"a.ogg", "--pitch", "0"}, "--pitch must be above 0 and --seconds not below 0"},
        {{"a.ogg", "--fast"}, "unknown option --fast"},
        {{"a.ogg", "b.ogg"}, "more than one file given"},
        {{"a.ogg", "--voices", "3", "--loop", "--output", "null", "--pan", "0.5"}, ""},
    };
    for (const Case& c : cases)
    {
        // Fresh options for each case: ParseOptions does not reset them, and a file name left from
        // the case before would turn "a.ogg" into a second file.
        PlaybackOptions options;
        EXPECT_EQ(ParseOptions(c.args, options), c.problem);
    }
    PlaybackOptions options;
    ParseOptions({"a.ogg", "--voices", "3", "--loop", "--output", "null", "--pan", "0.5"}, options);
    EXPECT_EQ(options.voices, 3);
    EXPECT_TRUE(options.loop);
    EXPECT_EQ(options.output, "null");
    // 0.5 is exact in both double and float, so plain equality holds.
    EXPECT_EQ(options.pan, 0.5f);
    EXPECT_EQ(TimedRunBuffers(1.0), 88);
}

TEST(AudioPlay, ToolRefusesFilesItCannotDecode)
{
    testkit::TempDir dir;
    const std::string bad = dir.WriteFile("bad.ogg", "not an ogg").string();
    const testkit::ProgramRun run = testkit::RunProgram({RE_AUDIOPLAY_EXE, bad, "--output", "null"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot decode"), std::string::npos);
    // Without any file the tool ends with 2, apart from the 1 it gives for a file it cannot
    // decode.
    EXPECT_EQ(testkit::RunProgram({RE_AUDIOPLAY_EXE}).exitCode, 2);
}

TEST(AudioPlay, ToolPlaysToTheEndOnTheNullOutput)
{
    testkit::TempDir dir;
    // 2205 mono samples at 22050 Hz last 0.1 s, and at pitch 2 or above no more than 0.05 s. No
    // --seconds is given, so the run ends when the voices do.
    const std::string file = dir.WriteFile("short.wav", audiofiles::WavBytes(audiofiles::PcmWav(
                                                            22050, 1, 16, audiofiles::RampSamples(2205, 1))))
                                 .string();
    const testkit::ProgramRun run =
        testkit::RunProgram({RE_AUDIOPLAY_EXE, file, "--voices", "3", "--pitch", "2", "--output", "null"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Checks only that the summary is printed, not the count in it.
    EXPECT_NE(run.out.find(" buffers, "), std::string::npos) << run.out;
}

} // namespace
