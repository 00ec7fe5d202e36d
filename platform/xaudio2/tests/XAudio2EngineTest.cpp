/*
 * Exercises the engine without sound hardware: the result codes of creation, the null output on a
 * clock moved by hand, the buffer budget and the exact bytes of a WAV file. The output name, clock
 * and budget are set outside the voices, so the tests that change them put them back at the end.
 * Inner scopes destroy the voices before the clock is restored or the file is read.
 */
#include "platform/xaudio2/WavFileFormat.h"
#include "platform/xaudio2/tests/XAudio2TestSupport.h"

#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace xaudio2test;

TEST(XAudio2Com, CreationAnswersWithTheApiCodes)
{
    void* engine = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &engine),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // S_FALSE still counts as an initialisation, so it needs its own CoUninitialize; the first one
    // stays in force for the calls below.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(IID_IUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &engine),
              REGDB_E_CLASSNOTREG);
    // Only has to be non-null: creation is refused before the pointer is used.
    auto* outer = reinterpret_cast<IUnknown*>(&engine);
    EXPECT_EQ(CoCreateInstance(CLSID_XAudio2, outer, CLSCTX_INPROC_SERVER, IID_IXAudio2, &engine),
              CLASS_E_NOAGGREGATION);
    // A class id passed as the interface id stands for an interface the engine does not have.
    EXPECT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, CLSID_XAudio2, &engine),
              E_NOINTERFACE);
    ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &engine), S_OK);
    auto* xaudio = static_cast<IXAudio2*>(engine);
    IXAudio2MasteringVoice* master = nullptr;
    EXPECT_EQ(xaudio->CreateMasteringVoice(&master, 2, 44100, 0, 0, nullptr), XAUDIO2_E_INVALID_CALL)
        << "not initialised yet";
    EXPECT_EQ(xaudio->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), S_OK);
    EXPECT_EQ(xaudio->CreateMasteringVoice(&master, 2, 48000, 0, 0, nullptr), XAUDIO2_E_INVALID_CALL);
    // The name is looked up when the mastering voice is created, so the same engine can fail with
    // one output and succeed with the next.
    XAudio2SetOutputOverride("bogus");
    EXPECT_EQ(xaudio->CreateMasteringVoice(&master, 2, 44100, 0, 0, nullptr), XAUDIO2_E_DEVICE_INVALIDATED);
    XAudio2SetOutputOverride("null");
    ASSERT_EQ(xaudio->CreateMasteringVoice(&master, 2, 44100, 0, 0, nullptr), S_OK);
    IXAudio2SourceVoice* voice = nullptr;
    // The mono format is consistent in itself, 44100 frames of 2 bytes making 88200, so it is
    // refused for being mono and not for a wrong sum.
    WAVEFORMATEX mono = StereoPcm();
    mono.nChannels = 1;
    mono.nBlockAlign = 2;
    mono.nAvgBytesPerSec = 88200;
    EXPECT_EQ(xaudio->CreateSourceVoice(&voice, &mono, 0, 2.0f, nullptr, nullptr, nullptr),
              XAUDIO2_E_INVALID_CALL);
    const WAVEFORMATEX stereo = StereoPcm();
    ASSERT_EQ(
        xaudio->CreateSourceVoice(&voice, &stereo, XAUDIO2_VOICE_NOPITCH, 2.0f, nullptr, nullptr, nullptr),
        S_OK);
    IXAudio2SourceVoice* second = nullptr;
    EXPECT_EQ(xaudio->CreateSourceVoice(&second, &stereo, 0, 2.0f, nullptr, nullptr, nullptr),
              XAUDIO2_E_INVALID_CALL);
    voice->DestroyVoice();
    master->DestroyVoice();
    // Zero shows that creation left exactly one reference and that the voices hold none.
    EXPECT_EQ(xaudio->Release(), 0u);
    CoUninitialize();
    EXPECT_EQ(CoInitializeCountForThread(), 0);
    XAudio2SetOutputOverride("");
}

TEST(XAudio2Null, QueuedBuffersDrainOnTheClock)
{
    ManualClock clock;
    XAudio2SetClockForTests(&clock);
    {
        OpenVoices voices("null");
        ASSERT_TRUE(voices.Ok());
        const std::vector<std::int16_t> buffer(1024, 3);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(voices.Submit(buffer), S_OK);
        // The clock has not moved since the buffers went in, so none has drained.
        EXPECT_EQ(voices.Queued(), 4u);
        clock.Advance(11'000'000); // 485 frames: the first buffer is not done
        EXPECT_EQ(voices.Queued(), 4u);
        // 12 ms in all are 529 frames, past the 512 of the first buffer.
        clock.Advance(1'000'000);
        EXPECT_EQ(voices.Queued(), 3u);
        const std::uint64_t underruns = XAudio2GetOutputStatus().underruns;
        // The four buffers last about 46 ms together, so this runs the queue dry.
        clock.Advance(100'000'000);
        EXPECT_EQ(voices.Queued(), 0u);
        EXPECT_EQ(XAudio2GetOutputStatus().underruns, underruns + 1);
        clock.Advance(100'000'000);
        EXPECT_EQ(voices.Queued(), 0u);
        EXPECT_EQ(XAudio2GetOutputStatus().underruns, underruns + 1) << "one underrun per dry spell";
        XAUDIO2_BUFFER bad{};
        EXPECT_EQ(voices.source->SubmitSourceBuffer(&bad, nullptr), XAUDIO2_E_INVALID_CALL);
        // Six bytes are one and a half stereo frames; only whole frames are taken.
        bad.AudioBytes = 6;
        bad.pAudioData = reinterpret_cast<const BYTE*>(buffer.data());
        EXPECT_EQ(voices.source->SubmitSourceBuffer(&bad, nullptr), XAUDIO2_E_INVALID_CALL);
    }
    XAudio2SetClockForTests(nullptr);
}

TEST(XAudio2Null, BudgetHoldsTheQueueFull)
{
    OpenVoices voices("null");
    ASSERT_TRUE(voices.Ok());
    XAudio2SetBufferBudget(2);
    const std::vector<std::int16_t> buffer(8, 1);
    // The budget still has two buffers left, so the real count is reported.
    EXPECT_LT(voices.Queued(), XAUDIO2_MAX_QUEUED_BUFFERS);
    voices.Submit(buffer);
    voices.Submit(buffer);
    // The second submit spends the budget, and the queue then reports full however little it
    // holds.
    EXPECT_EQ(voices.Queued(), XAUDIO2_MAX_QUEUED_BUFFERS);
    // Lifts the limit, and the real count shows again at once.
    XAudio2SetBufferBudget(-1);
    EXPECT_LT(voices.Queued(), XAUDIO2_MAX_QUEUED_BUFFERS);
}

TEST(XAudio2Wav, EveryBufferLandsInTheFile)
{
    testkit::TempDir dir;
    const std::string path = (dir.Path() / "out.wav").string();
    // 16 and 8 bytes, which make the 24 data bytes expected below.
    std::vector<std::int16_t> first(8), second(4);
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<std::int16_t>(i * 1000 - 3000);
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<std::int16_t>(-static_cast<int>(i));
    {
        // The voices must be gone before the file is read, because the sink writes the header's
        // sizes and closes the file in its destructor.
        OpenVoices voices(("wav:" + path).c_str());
        ASSERT_TRUE(voices.Ok());
        EXPECT_EQ(XAudio2GetOutputStatus().kind, "wav");
        voices.Submit(first);
        voices.Submit(second);
        // The file sink reports nothing queued, so written buffers are retired at the next query.
        EXPECT_EQ(voices.Queued(), 0u);
    }
    const std::string bytes = testkit::ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 44u + 24u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    std::uint32_t riff = 0, data = 0;
    std::memcpy(&riff, bytes.data() + 4, 4);
    std::memcpy(&data, bytes.data() + 40, 4);
    // The 68-byte file less the 8 bytes of the RIFF tag and this size field.
    EXPECT_EQ(riff, 60u);
    EXPECT_EQ(data, 24u);
    EXPECT_EQ(std::memcmp(bytes.data() + 44, first.data(), 16), 0);
    // The second buffer follows directly: 44 header bytes plus the first buffer's 16.
    EXPECT_EQ(std::memcmp(bytes.data() + 60, second.data(), 8), 0);
    // The folder does not exist, so the file cannot be opened and no mastering voice is created.
    OpenVoices unwritable("wav:/nonexistent-folder/x.wav");
    EXPECT_FALSE(unwritable.Ok());
}

} // namespace
