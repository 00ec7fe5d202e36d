/*
 * Turns a description of a WAV file into its bytes, then optionally onto disk. The "fmt " and
 * "data" contents are built first as plain strings, and one helper wraps them and the extra chunks
 * with id, size and padding, so chunk order is decided in a single place. The sizes are taken from
 * the finished strings, not calculated in advance.
 */
#include "tools/audiofiles/WavFileWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace audiofiles
{

namespace
{

// Lowest byte first: 44100 in four bytes is 44 AC 00 00. Higher bytes that don't fit the count are
// dropped.
void PutLittle(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutChunk(std::string& out, const std::string& id, const std::string& bytes)
{
    out += id.substr(0, 4);
    // The size leaves out the pad byte, which only keeps the next chunk at an even offset: "abc"
    // has size 3 but takes 12 bytes with its header.
    PutLittle(out, static_cast<std::uint32_t>(bytes.size()), 4);
    out += bytes;
    if (bytes.size() % 2 != 0)
        out.push_back('\0');
}

std::string FmtBytes(const WavSpec& wavFormat)
{
    // Bytes in one frame: 4 for 16-bit stereo, which at 44100 makes 176400 bytes a second.
    const std::uint32_t blockAlign = (wavFormat.bitsPerSample / 8u) * wavFormat.channels;
    std::string fmt;
    // Format tag 1 is plain PCM.
    PutLittle(fmt, 1, 2);
    PutLittle(fmt, wavFormat.channels, 2);
    PutLittle(fmt, wavFormat.rate, 4);
    PutLittle(fmt, wavFormat.rate * blockAlign, 4);
    PutLittle(fmt, blockAlign, 2);
    PutLittle(fmt, wavFormat.bitsPerSample, 2);
    // Only ever lengthens: a requested size below 16 still gives the full 16 bytes.
    fmt.resize(std::max<std::size_t>(fmt.size(), wavFormat.fmtSize), '\0');
    return fmt;
}

std::string DataBytes(const WavSpec& wavFormat)
{
    std::string data;
    const int width = wavFormat.bitsPerSample / 8;
    for (std::int32_t sample : wavFormat.samples)
    {
        // 8-bit WAV samples are unsigned around 128.
        const auto stored = static_cast<std::uint32_t>(width == 1 ? sample + 128 : sample);
        // Negative values work because the conversion keeps their two's complement bits: -8388608
        // in 24 bits is written as 00 00 80.
        PutLittle(data, stored, width);
    }
    return data;
}

} // namespace

WavSpec PcmWav(std::uint32_t rate, std::uint16_t channels, std::uint16_t bitsPerSample,
               std::vector<std::int32_t> samples)
{
    WavSpec wavFormat;
    wavFormat.rate = rate;
    wavFormat.channels = channels;
    wavFormat.bitsPerSample = bitsPerSample;
    wavFormat.samples = std::move(samples);
    return wavFormat;
}

std::string WavBytes(const WavSpec& wavFormat)
{
    std::string body = "WAVE";
    const std::string fmt = FmtBytes(wavFormat);
    const std::string data = DataBytes(wavFormat);
    if (wavFormat.dataBeforeFmt)
    {
        for (const WavChunk& chunk : wavFormat.extraChunks)
            PutChunk(body, chunk.id, chunk.bytes);
        PutChunk(body, "data", data);
        PutChunk(body, "fmt ", fmt);
    }
    else
    {
        PutChunk(body, "fmt ", fmt);
        for (const WavChunk& chunk : wavFormat.extraChunks)
            PutChunk(body, chunk.id, chunk.bytes);
        PutChunk(body, "data", data);
    }
    std::string file = "RIFF";
    // Counts "WAVE" and all chunks, but not the eight bytes of "RIFF" and this field. For 300
    // frames of plain 16-bit stereo it is 4 + 24 + 1208 = 1236, in a file of 1244 bytes.
    PutLittle(file, static_cast<std::uint32_t>(body.size()), 4);
    return file + body;
}

std::vector<std::int32_t> ToInt16Samples(const std::vector<float>& samples)
{
    std::vector<std::int32_t> out;
    out.reserve(samples.size());
    for (float v : samples)
        out.push_back(static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    return out;
}

bool WriteBytesToFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // If the file didn't open, the stream is already in a failed state, the write does nothing and
    // the result is false.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace audiofiles
