#include "tools/audiofiles/WavFileWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace audiofiles
{

namespace
{

void PutLittle(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutChunk(std::string& out, const std::string& id, const std::string& bytes)
{
    out += id.substr(0, 4);
    PutLittle(out, static_cast<std::uint32_t>(bytes.size()), 4);
    out += bytes;
    if (bytes.size() % 2 != 0)
        out.push_back('\0');
}

std::string FmtBytes(const WavSpec& spec)
{
    const std::uint32_t blockAlign = (spec.bitsPerSample / 8u) * spec.channels;
    std::string fmt;
    PutLittle(fmt, 1, 2);
    PutLittle(fmt, spec.channels, 2);
    PutLittle(fmt, spec.rate, 4);
    PutLittle(fmt, spec.rate * blockAlign, 4);
    PutLittle(fmt, blockAlign, 2);
    PutLittle(fmt, spec.bitsPerSample, 2);
    fmt.resize(std::max<std::size_t>(fmt.size(), spec.fmtSize), '\0');
    return fmt;
}

std::string DataBytes(const WavSpec& spec)
{
    std::string data;
    const int width = spec.bitsPerSample / 8;
    for (std::int32_t sample : spec.samples)
    {
        // 8-bit WAV samples are unsigned around 128.
        const auto stored = static_cast<std::uint32_t>(width == 1 ? sample + 128 : sample);
        PutLittle(data, stored, width);
    }
    return data;
}

} // namespace

WavSpec PcmWav(std::uint32_t rate, std::uint16_t channels, std::uint16_t bitsPerSample,
               std::vector<std::int32_t> samples)
{
    WavSpec spec;
    spec.rate = rate;
    spec.channels = channels;
    spec.bitsPerSample = bitsPerSample;
    spec.samples = std::move(samples);
    return spec;
}

std::string WavBytes(const WavSpec& spec)
{
    std::string body = "WAVE";
    const std::string fmt = FmtBytes(spec);
    const std::string data = DataBytes(spec);
    if (spec.dataBeforeFmt)
    {
        for (const WavChunk& chunk : spec.extraChunks)
            PutChunk(body, chunk.id, chunk.bytes);
        PutChunk(body, "data", data);
        PutChunk(body, "fmt ", fmt);
    }
    else
    {
        PutChunk(body, "fmt ", fmt);
        for (const WavChunk& chunk : spec.extraChunks)
            PutChunk(body, chunk.id, chunk.bytes);
        PutChunk(body, "data", data);
    }
    std::string file = "RIFF";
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
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace audiofiles
