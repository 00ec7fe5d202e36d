#pragma once

// Streams for the codec tests: procedural frames written by our writer, and a raw frame builder for
// streams that break the format on purpose.

#include "videocodec/ZvdWriter.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vidtest
{

// A planar frame owned by the test.
struct TFrame
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> luma, cb, cr, alpha;

    explicit TFrame(std::uint32_t w = 0, std::uint32_t h = 0);
    TZvdSourceFrame Source() const;
};

// A gradient with a square moving `step` pixels right per frame, chroma bands and a soft alpha disc.
TFrame MovingSquare(std::uint32_t width, std::uint32_t height, std::uint32_t frame, int step = 8);
// Seeded noise everywhere.
TFrame Noise(std::uint32_t width, std::uint32_t height, std::uint32_t seed);

using FrameMaker = std::function<TFrame(std::uint32_t index)>;

// Writes `count` frames; each frame carries one user entry holding its index, and 100 audio samples
// when the options have an audio coding.
std::vector<std::uint8_t> WriteStream(const TZvdWriterOptions& options, std::uint32_t count,
                                      const FrameMaker& make);

TZvdWriterOptions Options(std::uint32_t width, std::uint32_t height, bool inter = false,
                          std::uint32_t keyInterval = 8);

// PSNR of two planes of equal size.
double Psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t count);

// Assembles a stream from raw frame bytes for the failure tests.
struct TRawStream
{
    std::uint32_t width = 16;
    std::uint32_t height = 16;
    float fps = 30.0f;
    bool alpha = false;
    bool inter = false;
    std::uint8_t audioCoding = 0;
    std::uint32_t maxChunk = 0;
    struct TRawFrame
    {
        std::vector<std::uint8_t> bytes;
        bool key = true;
        bool audio = false;
    };
    std::vector<TRawFrame> frames;
    std::vector<std::uint8_t> Build() const;
};

std::vector<std::uint8_t> RawDeflate(const std::vector<std::uint8_t>& bytes);
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v);
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v);

// A key frame for a 16x16 stream without alpha: no audio, no user entries, every block with count
// `n` and the given values (one byte each, width flags all set).
std::vector<std::uint8_t> FlatKeyFrame(std::uint8_t n = 1, std::int8_t value = 0, std::uint32_t blocks = 6);

} // namespace vidtest
