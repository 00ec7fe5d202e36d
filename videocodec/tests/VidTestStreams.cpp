/*
 * Produces input for the codec tests along two paths. Procedural frames go through the real
 * writer, giving well-formed streams, while the raw builder lays out header, index and frame bytes
 * by hand, so tests can set fields that the writer would not. The frame generators depend only on
 * their arguments, so a test can regenerate a source frame and compare it with decoded output by
 * PSNR. Multi-byte fields are appended low byte first by two small helpers.
 */
#include "videocodec/tests/VidTestStreams.h"

#include "videocodec/VidFormat.h"
#include "videocodec/VidInflate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace vidtest
{

// Chroma is halved on both axes, and an odd size rounds down. The size_t operand keeps the
// products from overflowing 32 bits.
TFrame::TFrame(std::uint32_t w, std::uint32_t h)
    : width(w), height(h), luma(std::size_t{w} * h), cb(std::size_t{w / 2} * (h / 2)),
      cr(std::size_t{w / 2} * (h / 2)), alpha(std::size_t{w} * h)
{
}

// The result points into this frame's vectors, so the frame must outlive its use.
TZvdSourceFrame TFrame::Source() const
{
    return TZvdSourceFrame{luma.data(), cb.data(), cr.data(), alpha.data()};
}

// The left edge wraps at the width, which must not be zero, and the square is clipped at the right
// border. With width 64 and step 8, frame 7 starts at 56 and shows 8 columns, and frame 8 starts
// at 0 again. The background stays within 40 to 159, so the 220 of the square stands out.
TFrame MovingSquare(std::uint32_t width, std::uint32_t height, std::uint32_t frame, int step)
{
    TFrame f(width, height);
    const int left = static_cast<int>((frame * static_cast<std::uint32_t>(step)) % width);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const bool inSquare = static_cast<int>(x) >= left && static_cast<int>(x) < left + 24 &&
                                  y >= height / 4 && y < height / 4 + 24;
            f.luma[y * width + x] = static_cast<std::uint8_t>(inSquare ? 220 : 40 + (x + y) % 120);
            // The double operand matters: x and y are unsigned, and an integer subtraction would
            // wrap left of and above the centre.
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            const double r = std::sqrt(dx * dx + dy * dy) / (height / 2.0);
            // Distance is measured in half heights: opaque up to 0.2, then a linear fade to 0 at
            // 1.2. At 0.7 the value is 127.5, stored as 127.
            f.alpha[y * width + x] = static_cast<std::uint8_t>(std::clamp(255.0 * (1.2 - r), 0.0, 255.0));
        }
    for (std::uint32_t y = 0; y < height / 2; ++y)
        for (std::uint32_t x = 0; x < width / 2; ++x)
        {
            f.cb[y * (width / 2) + x] = static_cast<std::uint8_t>(64 + (x * 4) % 128);
            f.cr[y * (width / 2) + x] = static_cast<std::uint8_t>(200 - (y * 3) % 128);
        }
    return f;
}

// One generator fills the planes in a fixed order, and mt19937 is fully specified by the standard,
// so a seed gives the same frame on any platform.
TFrame Noise(std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    TFrame f(width, height);
    std::mt19937 random(seed);
    for (auto* plane : {&f.luma, &f.cb, &f.cr, &f.alpha})
        for (std::uint8_t& v : *plane)
            v = static_cast<std::uint8_t>(random() & 0xFF);
    return f;
}

// An empty vector means the writer refused a frame.
std::vector<std::uint8_t> WriteStream(const TZvdWriterOptions& options, std::uint32_t count,
                                      const FrameMaker& make)
{
    CZvdWriter writer(options);
    std::vector<std::int16_t> audio(100);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const TFrame frame = make(i);
        // The index sits in the first two bytes, low byte first, followed by a marker and zeros:
        // frame 300 gives 2C 01 AB. It repeats after 65536 frames.
        std::uint8_t user[8] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0xAB};
        // The sample number runs on across frames, so the sine has no jump at a frame boundary.
        for (std::size_t s = 0; s < audio.size(); ++s)
            audio[s] = static_cast<std::int16_t>(
                std::lround(8000.0 * std::sin(0.05 * static_cast<double>(i * 100 + s))));
        const bool withAudio = options.nAudioCoding != 0;
        if (!writer.AddFrame(frame.Source(), withAudio ? audio.data() : nullptr, withAudio ? 100 : 0, user,
                             1))
            return {};
    }
    return writer.Finish();
}

// Sizes are narrowed to 16 bits, so they must stay below 65536. Fields not set here keep the
// defaults of the options type.
TZvdWriterOptions Options(std::uint32_t width, std::uint32_t height, bool inter, std::uint32_t keyInterval)
{
    TZvdWriterOptions o;
    o.nWidth = static_cast<std::uint16_t>(width);
    o.nHeight = static_cast<std::uint16_t>(height);
    o.bInter = inter;
    o.nKeyInterval = keyInterval;
    o.nDeflateLevel = 6;
    return o;
}

double Psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    // Equal planes would divide by zero, so they report 100 dB. A mean squared error of 1 gives
    // about 48.1 dB.
    if (sum == 0.0)
        return 100.0;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(count)));
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Low half first, so 0x12345678 becomes 78 56 34 12.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

std::vector<std::uint8_t> RawDeflate(const std::vector<std::uint8_t>& bytes)
{
    // The buffer starts at the worst-case size and is then cut to the bytes produced.
    std::vector<std::uint8_t> out(VidDeflateBound(static_cast<std::uint32_t>(bytes.size())));
    std::uint32_t produced = 0;
    VidDeflate(bytes.data(), static_cast<std::uint32_t>(bytes.size()), out.data(),
               static_cast<std::uint32_t>(out.size()), &produced, 6);
    out.resize(produced);
    return out;
}

// Nothing is validated, and the frame bytes and the maximum chunk value are stored as the test set
// them, even if they contradict the header.
std::vector<std::uint8_t> TRawStream::Build() const
{
    const auto count = static_cast<std::uint32_t>(frames.size());
    // Frame data starts after the header, one index word per frame and the maximum chunk word:
    // with two frames, 12 bytes past the header.
    const std::uint32_t first = zvd::kHeaderSize + 4 * count + 4;
    std::vector<std::uint8_t> out(zvd::kHeaderSize, 0);
    std::memcpy(out.data(), zvd::kSignature, 16);
    std::vector<std::uint8_t> h;
    PutU32(h, count);
    PutU16(h, width);
    PutU16(h, height);
    std::memcpy(out.data() + 16, h.data(), h.size());
    std::memcpy(out.data() + zvd::kFpsOffset, &fps, 4);
    out[zvd::kSizeFactorOffset] = 2;
    out[zvd::kQualityOffset] = 50;
    out[zvd::kAlphaOffset] = alpha ? 1 : 0;
    if (audioCoding)
    {
        out[zvd::kAudioBitsOffset] = 16;
        out[zvd::kAudioPresentOffset] = 1;
        out[zvd::kAudioCodingOffset] = audioCoding;
    }
    out[zvd::kInterOffset] = inter ? 1 : 0;
    std::uint32_t offset = first;
    for (const TRawFrame& f : frames)
    {
        // The flags share the word with the offset, so offsets must leave those two bits clear.
        PutU32(out, offset | (f.key ? zvd::kKeyFrameBit : 0) | (f.audio ? zvd::kAudioBit : 0));
        offset += static_cast<std::uint32_t>(f.bytes.size());
    }
    PutU32(out, maxChunk);
    for (const TRawFrame& f : frames)
        out.insert(out.end(), f.bytes.begin(), f.bytes.end());
    const auto total = static_cast<std::uint32_t>(out.size());
    // The length is patched in last, since it is known only once the frames are appended.
    std::memcpy(out.data() + zvd::kStreamLengthOffset, &total, 4);
    return out;
}

// The default of 6 blocks fits one 16x16 picture: four luma, one Cb, one Cr. That makes 64 flags
// plus 6 * 2 bytes, 76 before compression. A count above 64 is written as given, which lets a test
// build a block that must be refused.
std::vector<std::uint8_t> FlatKeyFrame(std::uint8_t n, std::int8_t value, std::uint32_t blocks)
{
    std::vector<std::uint8_t> coefficients(64, 1);
    for (std::uint32_t b = 0; b < blocks; ++b)
    {
        coefficients.push_back(n);
        for (int k = 0; k < n; ++k)
            coefficients.push_back(static_cast<std::uint8_t>(value));
    }
    std::vector<std::uint8_t> frame{0}; // no user entries
    const std::vector<std::uint8_t> packed = RawDeflate(coefficients);
    PutU32(frame, static_cast<std::uint32_t>(packed.size()));
    frame.insert(frame.end(), packed.begin(), packed.end());
    return frame;
}

} // namespace vidtest
