#include "coreengine/Graphics/Screen/BackBufferPicture.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "platform/d3dx9/TextureCodec/StbImageCodec.h"
#include "platform/d3dx9/TextureCodec/TextureImage.h"

#include <cstdio>
#include <cstring>
#include <fstream>

bool ReadBackBufferPixels(CGraphicsDevice& device, unsigned& width, unsigned& height,
                          std::vector<std::uint32_t>& argb)
{
    CWGraphicsDevice* wrapper = device.GetDeviceWrapper();
    CWGraphicsSurface* back = device.GetBackBufferSurface();
    if (!wrapper || !back)
        return false;
    IDirect3DDevice9* d3d = wrapper->GetD3DDevice();
    auto* surface = static_cast<IDirect3DSurface9*>(back->GetD3DPtr());
    if (!d3d || !surface)
        return false;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(d3d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                &copy, nullptr)))
        return false;
    D3DLOCKED_RECT locked{};
    bool bRead = false;
    if (SUCCEEDED(d3d->GetRenderTargetData(surface, copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        width = desc.Width;
        height = desc.Height;
        argb.resize(static_cast<std::size_t>(width) * height);
        for (unsigned y = 0; y < height; ++y)
        {
            const auto* pRow = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(locked.pBits) + y * static_cast<unsigned>(locked.Pitch));
            for (unsigned x = 0; x < width; ++x)
                argb[static_cast<std::size_t>(y) * width + x] = pRow[x] | 0xFF000000u;
        }
        copy->UnlockRect();
        bRead = true;
    }
    copy->Release();
    return bRead;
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
