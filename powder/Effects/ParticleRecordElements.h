#pragma once

// The fields of a 64-byte particle record as the particle effect's vertex inputs (position and size,
// velocity and weight, axis and flags, life, age and owner, colour), read from one stream at the
// record's start, with a corner input (two floats) before the end when a layout has one.
#include "platform/d3d9/D3D9Structs.h"

#include <array>

struct TParticleCorner
{
    WORD stream;
    WORD offset;
};

// The record's inputs from `stream`, then the corner (unless its stream is 0xFF), then the end.
constexpr std::array<D3DVERTEXELEMENT9, 7> ParticleRecordElements(WORD stream, TParticleCorner corner)
{
    constexpr BYTE kMethod = D3DDECLMETHOD_DEFAULT;
    std::array<D3DVERTEXELEMENT9, 7> elements{{
        {stream, 0, D3DDECLTYPE_FLOAT4, kMethod, D3DDECLUSAGE_TEXCOORD, 1},
        {stream, 16, D3DDECLTYPE_FLOAT4, kMethod, D3DDECLUSAGE_TEXCOORD, 2},
        {stream, 32, D3DDECLTYPE_FLOAT4, kMethod, D3DDECLUSAGE_TEXCOORD, 3},
        {stream, 48, D3DDECLTYPE_FLOAT3, kMethod, D3DDECLUSAGE_TEXCOORD, 4},
        {stream, 60, D3DDECLTYPE_D3DCOLOR, kMethod, D3DDECLUSAGE_COLOR, 0},
        {corner.stream, corner.offset, D3DDECLTYPE_FLOAT2, kMethod, D3DDECLUSAGE_POSITION, 0},
        D3DDECL_END(),
    }};
    if (corner.stream == 0xFF)
        elements[5] = D3DVERTEXELEMENT9 D3DDECL_END();
    return elements;
}
