#include "videocodec/fuzz/VidOpenFuzz.h"

#include "videocodec/VidDecoder.h"

#include <cstdlib>
#include <vector>

namespace
{
// Bounds the work of one input: a stream may claim millions of frames.
constexpr std::uint32_t kMaxDecodedFrames = 400;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Touches both ends of every row of a plane the frame record hands out (the first and the last byte
// of each pitch), so a pointer, pitch or height that reaches past the plane's block shows up, at the
// cost of two reads a row rather than a scan of the whole picture.
void TouchPlane(const std::uint8_t* plane, std::uint32_t pitch, std::uint32_t height,
                volatile std::uint32_t& sum)
{
    if (!plane || pitch == 0)
        return;
    for (std::size_t row = 0; row < height; ++row)
        sum = sum + plane[row * pitch] + plane[row * pitch + pitch - 1];
}

void ReadFrame(TVidDecoder* decoder)
{
    TVidFrame frame{};
    Require(VidGetFrame(decoder, &frame) == 1);
    volatile std::uint32_t sum = 0;
    TouchPlane(frame.pLuma, frame.nLumaPitch, frame.nLumaHeight, sum);
    if (frame.pCb)
    {
        TouchPlane(frame.pCb, frame.nChromaPitch, frame.nChromaHeight, sum);
        TouchPlane(frame.pCr, frame.nChromaPitch, frame.nChromaHeight, sum);
        TouchPlane(frame.pAlpha, frame.nLumaPitch, frame.nLumaHeight, sum);
    }
    for (std::uint32_t i = 0; i < frame.nAudioLength; i += 97)
        sum = sum + frame.pAudio[i];
    if (frame.nAudioLength)
        sum = sum + frame.pAudio[frame.nAudioLength - 1];
    Require(frame.nUserEntries <= 4);
}

void Exercise(const std::vector<std::uint8_t>& bytes, std::uint32_t flags, std::uint8_t seed)
{
    TVidDecoder* decoder =
        VidOpen(bytes.data(), flags | kVidMemorySource, static_cast<std::uint32_t>(bytes.size()));
    if (!decoder)
        return;
    TVidStreamInfo info{};
    Require(VidGetInfo(decoder, &info) == 1);
    ReadFrame(decoder);
    const std::uint32_t frames = info.nFrameCount < kMaxDecodedFrames ? info.nFrameCount : kMaxDecodedFrames;
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        VidDecodeFrame(decoder);
        ReadFrame(decoder);
        VidAdvance(decoder);
    }
    if (info.nFrameCount)
        for (std::uint32_t target : {std::uint32_t{seed} % info.nFrameCount, info.nFrameCount - 1, 0u})
        {
            if (target >= kMaxDecodedFrames)
                continue;
            VidSeek(decoder, target, 0);
            VidDecodeFrame(decoder);
            ReadFrame(decoder);
        }
    VidClose(decoder);
}
} // namespace

int VidOpenFuzzOne(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly `size` bytes, so a read past the input is a heap overflow.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const std::uint8_t seed = size ? data[size - 1] : 0;
    Exercise(bytes, kVidPrivateBuffers, seed);
    Exercise(bytes, kVidRgbaOutput | kVidSpinLock, seed);
    return 0;
}

#if defined(RE_FUZZ_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return VidOpenFuzzOne(data, size);
}
#endif
