/*
 * Turns the device's back buffer into packed 32-bit pixels and, building on that, into a PNG that
 * is encoded in memory first and then written to disk in one call.
 */
#include "coreengine/Graphics/Screen/BackBufferPicture.h"

#include "coreengine/Graphics/Screen/SurfacePicture.h"
#include "platform/d3dx9/TextureCodec/StbImageCodec.h"
#include "platform/d3dx9/TextureCodec/TextureImage.h"

#include <cstdio>
#include <cstring>
#include <fstream>

bool ReadBackBufferPixels(CGraphicsDevice& device, unsigned& width, unsigned& height,
                          std::vector<std::uint32_t>& argb)
{
    TSurfacePicture picture;
    // On failure the caller's width, height and argb keep their old values, since they are
    // assigned only after this check.
    if (!ReadBackBufferPicture(device, picture))
        return false;
    width = picture.nWidth;
    height = picture.nHeight;
    argb.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < argb.size(); ++i)
    {
        const std::uint8_t* p = &picture.rgba[i * 4];
        // The picture holds R, G, B, A bytes; the fourth is ignored and alpha forced to 255, so
        // bytes 10 20 30 (hex) give 0xFF102030.
        argb[i] = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return true;
}

bool WriteBackBufferPng(CGraphicsDevice& device, const std::string& path)
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint32_t> argb;
    if (!ReadBackBufferPixels(device, width, height, argb))
    {
        std::fprintf(stderr, "the back buffer could not be read for %s\n", path.c_str());
        return false;
    }
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.width = width;
    shape.height = height;
    d3dxtex::TextureImage image;
    std::vector<std::uint8_t> file;
    if (!d3dxtex::CreateTextureImage(shape, image).Ok())
        return false;
    // No per-channel swap is needed: a little-endian 0xAARRGGBB value already lies in memory as
    // A8R8G8B8 does. The single copy relies on level 0 having rows of width * 4 bytes without
    // padding.
    std::memcpy(image.levels[0].bytes.data(), argb.data(), argb.size() * sizeof(std::uint32_t));
    std::ofstream out(path, std::ios::binary);
    if (!d3dxtex::WritePng(image, file).Ok() || !out)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return out.good();
}
