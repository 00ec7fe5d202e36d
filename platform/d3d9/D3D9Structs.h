/*
 * Plain data passed between callers and the Direct3D 9 interfaces: descriptions the caller fills
 * in, and descriptions, lock results and capabilities the device fills in. Helper constants and
 * version functions at the end serve to interpret the capability fields.
 */
#pragma once

// The structures the Direct3D 9 calls exchange, with the API's field names and order.

#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/D3D9Formats.h"
#include "platform/win32/WinTypes.h"

// Left incomplete on purpose: it makes HWND a pointer type of its own that other pointers do not
// convert to silently.
struct HWND__;
using HWND = HWND__*;

// Dirty regions of a presentation; the stand-in accepts only null.
struct RGNDATA;

// The right and bottom edges are exclusive, so the width is x2 - x1.
struct D3DRECT
{
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// Right, Bottom and Back are exclusive too; a single slice at depth 3 has Front 3 and Back 4.
struct D3DBOX
{
    UINT Left;
    UINT Top;
    UINT Right;
    UINT Bottom;
    UINT Front;
    UINT Back;
};

// Zero-initialise before filling in, since each field is read as a setting.
struct D3DPRESENT_PARAMETERS
{
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    // When TRUE, the device makes and binds a depth buffer of AutoDepthStencilFormat itself; when
    // FALSE that format is ignored.
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

struct D3DDISPLAYMODE
{
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

struct D3DDISPLAYMODEEX
{
    // The caller sets this to sizeof(D3DDISPLAYMODEEX) before passing the structure.
    UINT Size;
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
    D3DSCANLINEORDERING ScanLineOrdering;
};

struct D3DSURFACE_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

struct D3DVOLUME_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Width;
    UINT Height;
    UINT Depth;
};

struct D3DVERTEXBUFFER_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

struct D3DLOCKED_RECT
{
    // Bytes from one row to the next; texel (x, y) lies at pBits + y * Pitch + x * texel size.
    INT Pitch;
    void* pBits;
};

// Texel (x, y, z) lies at pBits + z * SlicePitch + y * RowPitch + x * texel size.
struct D3DLOCKED_BOX
{
    INT RowPitch;
    INT SlicePitch;
    void* pBits;
};

struct D3DVIEWPORT9
{
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

// Offset counts bytes from the start of the vertex in its stream. Usage and UsageIndex name the
// shader input that the data feeds.
struct D3DVERTEXELEMENT9
{
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};

// The element that ends a declaration.
#define D3DDECL_END()                                                                                        \
    {                                                                                                        \
        0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0                                                                 \
    }

// The capability fields this device reports (a subset of the API's structure).
struct D3DCAPS9
{
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps2;
    UINT PresentationIntervals;
    DWORD DevCaps;
    DWORD TextureCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxVolumeExtent;
    DWORD MaxTextureAspectRatio;
    DWORD MaxAnisotropy;
    DWORD MaxSimultaneousTextures;
    DWORD MaxTextureBlendStages;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    DWORD VertexShaderVersion;
    DWORD PixelShaderVersion;
    DWORD NumSimultaneousRTs;
    DWORD StretchRectFilterCaps;
    // The side in pixels of the largest point sprite.
    float MaxPointSize;
};

// Texture capability bits reported in D3DCAPS9::TextureCaps.
inline constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x00000004;
inline constexpr DWORD D3DPTEXTURECAPS_MIPMAP = 0x00004000;
inline constexpr DWORD D3DPTEXTURECAPS_VOLUMEMAP = 0x00002000;
inline constexpr DWORD D3DPTEXTURECAPS_MIPVOLUMEMAP = 0x00008000;
// Tested against D3DCAPS9::Caps2, not TextureCaps.
inline constexpr DWORD D3DCAPS2_CANAUTOGENMIPMAP = 0x40000000;
// Tested against D3DCAPS9::DevCaps.
inline constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;

// Version 3.0 becomes 0xFFFE0300, so versions compare with plain < and >=.
constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor)
{
    return 0xFFFE0000u | (major << 8) | minor;
}
// The upper half differs from vertex versions (3.0 is 0xFFFF0300), so compare pixel versions with
// each other alone.
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor)
{
    return 0xFFFF0000u | (major << 8) | minor;
}
