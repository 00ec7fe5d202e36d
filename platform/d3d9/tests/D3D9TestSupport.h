#pragma once

// Helpers for the device tests: owning references, devices of either backend, pixel read-back and
// quads in screen pixels.

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9GLExtras.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace d3d9test
{

// Opaque colours the tests draw and clear with.
inline constexpr D3DCOLOR kRed = 0xFFFF0000u;
inline constexpr D3DCOLOR kGreen = 0xFF00FF00u;
inline constexpr D3DCOLOR kBlue = 0xFF0000FFu;
inline constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
inline constexpr D3DCOLOR kGrey = 0xFF808080u;

// Holds one reference and gives it back when it goes.
template <typename T> class Ref
{
public:
    Ref() = default;
    explicit Ref(T* object) : object_(object) {}
    ~Ref() { Reset(); }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    T** Out()
    {
        Reset();
        return &object_;
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    T* Detach() { return std::exchange(object_, nullptr); }
    void Reset()
    {
        if (object_)
            object_->Release();
        object_ = nullptr;
    }

private:
    T* object_ = nullptr;
};

struct DeviceSetup
{
    D3D9Backend backend = D3D9Backend::Null;
    UINT width = 64;
    UINT height = 64;
    bool depth = true;
    bool extended = false;
    UINT interval = D3DPRESENT_INTERVAL_IMMEDIATE;
};

// A windowed device with an A8R8G8B8 back buffer (and a D24S8 depth surface when asked).
class TestDevice
{
public:
    explicit TestDevice(const DeviceSetup& setup = {});
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    bool Created() const { return device_ != nullptr; }
    IDirect3DDevice9* Get() const { return device_; }
    IDirect3DDevice9* operator->() const { return device_; }
    IDirect3D9* Direct3D() const { return direct3D_; }
    D3DPRESENT_PARAMETERS& Parameters() { return parameters_; }
    HRESULT CreationResult() const { return result_; }

private:
    IDirect3D9* direct3D_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    D3DPRESENT_PARAMETERS parameters_{};
    HRESULT result_ = E_FAIL;
};

D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height, bool depth);

// The pixels of a 32-bit render target, top row first, through GetRenderTargetData.
std::vector<D3DCOLOR> ReadPixels(IDirect3DDevice9* device, IDirect3DSurface9* target);
std::vector<D3DCOLOR> ReadBackBuffer(IDirect3DDevice9* device);

// Colour channels within `tolerance` of each other; alpha is compared only when `withAlpha`.
::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 2,
                                      bool withAlpha = false);

// A pre-transformed vertex: screen position with reciprocal w, diffuse colour, texture coordinates.
struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Declaration of ScreenVertex (POSITIONT, COLOR0, TEXCOORD0).
Ref<IDirect3DVertexDeclaration9> ScreenDeclaration(IDirect3DDevice9* device);

// Draws a quad with DrawPrimitiveUP (current declaration must be ScreenDeclaration's) from corner
// (left, top) to (right, bottom) in Direct3D screen coordinates, texture coordinates 0..1.
HRESULT DrawScreenQuad(IDirect3DDevice9* device, float left, float top, float right, float bottom, float z,
                       D3DCOLOR colour);

// A program from GLSL that must build.
Ref<ID3D9ShaderProgram> BuildProgram(IDirect3DDevice9* device, const char* vertexSource,
                                     const char* fragmentSource);

D3DMATRIX Identity();

std::string BackendName(const ::testing::TestParamInfo<D3D9Backend>& info);

} // namespace d3d9test
