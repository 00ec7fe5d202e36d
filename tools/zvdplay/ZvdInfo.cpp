/*
 * Reads a whole clip file into memory and prints its header fields, then one line per frame from
 * the index. Nothing is decoded: the values are picked from the raw bytes at the format's fixed
 * offsets. The size is checked before the header and again before the index.
 */
#include "tools/zvdplay/ZvdInfo.h"

#include "videocodec/VidFormat.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int PrintClipInfo(const std::string& path, std::FILE* out)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // The shortest accepted file is a header plus one 32-bit word, the layout of a stream with no
    // frames. Only the first three bytes of the signature are compared.
    if (bytes.size() < zvd::kHeaderSize + 4 || std::memcmp(bytes.data(), zvd::kMagic, 3) != 0)
    {
        std::fprintf(stderr, "re-zvdplay: %s is not a .zvd stream\n", path.c_str());
        return 1;
    }
    const std::uint8_t* h = bytes.data();
    float fps = 0.0f;
    // The bytes are copied because reading a float through a cast pointer could break alignment
    // and aliasing rules.
    std::memcpy(&fps, h + zvd::kFpsOffset, 4);
    const std::uint32_t count = zvd::ReadU32(h + zvd::kFrameCountOffset);
    std::fprintf(out, "signature      %.16s\n", reinterpret_cast<const char*>(h));
    std::fprintf(out, "frames         %u\n", count);
    std::fprintf(out, "size           %u x %u\n", zvd::ReadU16(h + zvd::kWidthOffset),
                 zvd::ReadU16(h + zvd::kHeightOffset));
    std::fprintf(out, "fps            %g\n", static_cast<double>(fps));
    std::fprintf(out, "size factor    %u\n", h[zvd::kSizeFactorOffset]);
    std::fprintf(out, "quality        %u\n", h[zvd::kQualityOffset]);
    std::fprintf(out, "alpha          %u\n", h[zvd::kAlphaOffset]);
    std::fprintf(out, "audio          %u (coding %u, %u bits)\n", zvd::ReadU32(h + zvd::kAudioPresentOffset),
                 h[zvd::kAudioCodingOffset], h[zvd::kAudioBitsOffset]);
    std::fprintf(out, "inter          %u\n", zvd::ReadU16(h + zvd::kInterOffset));
    std::fprintf(out, "stream length  %u (file %zu)\n", zvd::ReadU32(h + zvd::kStreamLengthOffset),
                 bytes.size());
    // The index has 4 bytes per frame and is followed by the maximum chunk: 30 frames put that
    // word 120 bytes after the header.
    const std::size_t indexEnd = zvd::kHeaderSize + std::size_t{count} * 4;
    if (indexEnd + 4 > bytes.size())
    {
        // The header has been printed by now, so a cut index still counts as success.
        std::fprintf(out, "index          cut off\n");
        return 0;
    }
    std::fprintf(out, "maximum chunk  %u\n", zvd::ReadU32(h + indexEnd));
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // An entry packs the frame's offset together with its key and audio bits, so the mask must
        // be applied before the offset is used.
        const std::uint32_t entry = zvd::ReadU32(h + zvd::kHeaderSize + 4 * i);
        std::fprintf(out, "frame %5u  offset %9u%s%s\n", i, entry & zvd::kOffsetMask,
                     (entry & zvd::kKeyFrameBit) ? "  key" : "", (entry & zvd::kAudioBit) ? "  audio" : "");
    }
    return 0;
}
