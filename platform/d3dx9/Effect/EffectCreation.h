#pragma once

// The steps every way of making an effect shares: macros to GLSL definitions, bytes (text or
// compiled form) to a checked description, and a description to an effect on a device.

#include "platform/d3dx9/Effect/D3DXEffect.h"
#include "platform/d3dx9/Effect/EffectDescription.h"

#include <memory>
#include <string>

namespace d3dxfx
{

// The "#define NAME VALUE" lines of a null-ended macro array (null gives none); false with a
// message when a name is not an identifier or a value holds a line break.
bool MacroPrologue(const D3DXMACRO* defines, std::string& prologue, std::string& message);

// The description of an effect's text or compiled form; D3DXERR_INVALIDDATA with the messages when
// the bytes are malformed.
HRESULT DescribeEffect(const void* data, size_t size, const std::string& sourceName,
                       const std::string& prologue, std::shared_ptr<const EffectDescription>& out,
                       std::string& messages);

// Builds the programs on the device and makes the effect.
HRESULT MakeEffect(IDirect3DDevice9* device, std::shared_ptr<const EffectDescription> description,
                   DWORD flags, ID3DXEffect** ppEffect, std::string& messages);

} // namespace d3dxfx
