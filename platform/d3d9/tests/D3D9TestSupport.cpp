/*
 * Sets up the devices the tests run against and carries quads, shader programs and pixels between
 * them and the test bodies. A TestDevice selects the backend, takes its present parameters from
 * WindowedParameters and keeps the result of creation instead of failing a test, so a test has to
 * check Created() before it uses the device. Drawing needs the declaration from ScreenDeclaration
 * set on the device before DrawScreenQuad. The picture then comes back through ReadPixels, and
 * ColourNear judges single colours from it. Helpers record non-fatal failures, so a caller
 * continues after one and may hold an empty vector or reference.
 */
#include "platform/d3d9/tests/D3D9TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace d3d9test
{

// The depth format is filled in even when depth is false; EnableAutoDepthStencil alone decides
// whether a depth surface is made.
D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height, bool depth)
{
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = depth ? TRUE : FALSE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

// The backend is selected first because the creation calls below do not take it as an argument. A
// constructor cannot return a failure, so each early return leaves device_ null and result_
// holding what is known.
TestDevice::TestDevice(const DeviceSetup& setup)
{
    SetD3D9Backend(setup.backend);
    parameters_ = WindowedParameters(setup.width, setup.height, setup.depth);
    // Replaces the immediate interval that WindowedParameters has just set.
    parameters_.PresentationInterval = setup.interval;
    if (setup.extended)
    {
        IDirect3D9Ex* direct3D = nullptr;
        result_ = Direct3DCreate9Ex(D3D_SDK_VERSION, &direct3D);
        // Stored before the device is attempted, so the destructor releases it even when
        // CreateDeviceEx fails.
        direct3D_ = direct3D;
        if (!direct3D)
            return;
        // CreateDeviceEx writes through a pointer to the derived interface, so device_, which is a
        // base pointer, cannot be passed directly.
        IDirect3DDevice9Ex* device = nullptr;
        result_ =
            direct3D->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters_, nullptr, &device);
        device_ = device;
        return;
    }
    direct3D_ = Direct3DCreate9(D3D_SDK_VERSION);
    // Direct3DCreate9 returns no HRESULT, so result_ keeps its initial E_FAIL here.
    if (!direct3D_)
        return;
    result_ = direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                      &parameters_, &device_);
}

// Either pointer may be null after a failed creation. The device goes first, before the interface
// that created it.
TestDevice::~TestDevice()
{
    if (device_)
        device_->Release();
    if (direct3D_)
        direct3D_->Release();
}

// The target is copied into a system-memory surface of the same size and format, as
// GetRenderTargetData demands, and that copy is locked. An empty vector means a failure has been
// recorded.
std::vector<D3DCOLOR> ReadPixels(IDirect3DDevice9* device, IDirect3DSurface9* target)
{
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    Ref<IDirect3DSurface9> copy;
    std::vector<D3DCOLOR> pixels;
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                   copy.Out(), nullptr)) ||
        FAILED(device->GetRenderTargetData(target, copy.Get())))
    {
        ADD_FAILURE() << "render target read-back failed";
        return pixels;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        ADD_FAILURE() << "lock of the read-back copy failed";
        return pixels;
    }
    pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
    // Rows are copied one by one because the pitch may be larger than the pixels of a row: 64
    // pixels take 256 bytes, but the next row starts at Pitch. Four bytes per pixel are assumed,
    // so the target's format must be 32-bit.
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width],
                    static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
    copy->UnlockRect();
    return pixels;
}

// Returns an empty vector without recording a failure when there is no back buffer, so callers
// should check the size before indexing.
std::vector<D3DCOLOR> ReadBackBuffer(IDirect3DDevice9* device)
{
    Ref<IDirect3DSurface9> backBuffer;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Out())))
        return {};
    return ReadPixels(device, backBuffer.Get());
}

::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance, bool withAlpha)
{
    // Shifts 0, 8 and 16 compare blue, green and red; 24 adds alpha. With a tolerance of 2, 0x80
    // matches 0x82 but not 0x83.
    for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8)
    {
        const int a = static_cast<int>((actual >> shift) & 0xFFu);
        const int e = static_cast<int>((expected >> shift) & 0xFFu);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "colour 0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

Ref<IDirect3DVertexDeclaration9> ScreenDeclaration(IDirect3DDevice9* device)
{
    // The offsets follow the layout of ScreenVertex: four floats end at 16, the colour ends at 20
    // and two more floats make a stride of 28. Both must change together.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
        {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END()};
    Ref<IDirect3DVertexDeclaration9> declaration;
    EXPECT_EQ(D3D_OK, device->CreateVertexDeclaration(elements, declaration.Out()));
    return declaration;
}

HRESULT DrawScreenQuad(IDirect3DDevice9* device, float left, float top, float right, float bottom, float z,
                       D3DCOLOR colour)
{
    // The strip order gives the triangles 0-1-2 and 1-2-3, and the first runs clockwise on screen,
    // so the quad survives the default counter-clockwise culling.
    const ScreenVertex quad[4] = {{left, top, z, 1.0f, colour, 0.0f, 0.0f},
                                  {right, top, z, 1.0f, colour, 1.0f, 0.0f},
                                  {left, bottom, z, 1.0f, colour, 0.0f, 1.0f},
                                  {right, bottom, z, 1.0f, colour, 1.0f, 1.0f}};
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

Ref<ID3D9ShaderProgram> BuildProgram(IDirect3DDevice9* device, const char* vertexSource,
                                     const char* fragmentSource)
{
    Ref<ID3D9ShaderProgram> program;
    std::string log;
    const HRESULT hr = D3D9CreateShaderProgram(device, vertexSource, fragmentSource, program.Out(), &log);
    // The build log becomes the failure message. The check does not stop the test, so the returned
    // reference can be empty.
    EXPECT_EQ(D3D_OK, hr) << log;
    return program;
}

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

std::string BackendName(const ::testing::TestParamInfo<D3D9Backend>& info)
{
    // The result becomes part of a test name, where gtest allows no spaces or punctuation.
    return info.param == D3D9Backend::Null ? "Null" : "OpenGL";
}

} // namespace d3d9test
