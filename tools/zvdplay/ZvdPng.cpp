/*
 * Decodes chosen frames of a clip and writes each as a PNG file. The clip is read into memory and
 * opened once, then every requested frame is sought, decoded, compressed and saved in the order
 * given. The first failure ends the loop, and files already written stay.
 */
#include "tools/zvdplay/ZvdPng.h"

#include "platform/d3dx9/TextureCodec/StbBackend.h"
#include "videocodec/VidDecoder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

int WriteClipPngs(const std::string& clipPath, const std::string& folder,
                  const std::vector<std::uint32_t>& frames)
{
    std::ifstream in(clipPath, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // The decoder reads from memory, so the byte vector has to live until VidClose.
    TVidDecoder* decoder = VidOpen(bytes.data(), kVidMemorySource | kVidPrivateBuffers | kVidRgbaOutput,
                                   static_cast<std::uint32_t>(bytes.size()));
    if (!decoder)
    {
        std::fprintf(stderr, "re-zvdplay: cannot decode %s\n", clipPath.c_str());
        return 1;
    }
    std::filesystem::create_directories(folder);
    const std::string stem = std::filesystem::path(clipPath).stem().string();
    int result = 0;
    for (std::uint32_t index : frames)
    {
        TVidFrame frame{};
        // The order matters: the seek selects the frame, the decode produces it, and only then can
        // its picture be fetched.
        if (!VidSeek(decoder, index, 0) || !VidDecodeFrame(decoder) || !VidGetFrame(decoder, &frame))
        {
            std::fprintf(stderr, "re-zvdplay: %s has no frame %u\n", clipPath.c_str(), index);
            result = 1;
            // Leaving the loop instead of returning lets VidClose run below.
            break;
        }
        std::vector<std::uint8_t> png;
        // Frame 12 of "clips/intro.zvd" in folder "out" becomes "out/intro_12.png".
        const std::string name =
            (std::filesystem::path(folder) / (stem + "_" + std::to_string(index) + ".png")).string();
        if (!d3dxtex::stbbackend::WritePng(png, frame.nLumaWidth, frame.nLumaHeight, 4, frame.pLuma))
        {
            result = 1;
            break;
        }
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        std::printf("%s\n", name.c_str());
    }
    VidClose(decoder);
    return result;
}
