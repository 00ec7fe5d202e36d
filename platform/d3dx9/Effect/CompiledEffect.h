#pragma once

// The compiled form of an effect: the checked description in a binary that loads without parsing.
// Layout (little-endian): the 8 bytes "RZEFFECT", the format version (u32), a key the writer
// chooses (u64; the effect cache keeps the hash of the source there), the payload size (u32) and
// the payload's FNV-1a hash (u64), then the payload: strings as a u32 length and bytes, lists as a
// u32 count and their records. Nothing read from it is trusted: sizes are checked against what is
// left, and the decoded description must pass CheckDescription.

#include "platform/d3dx9/Effect/EffectDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace d3dxfx
{

inline constexpr std::uint32_t kCompiledEffectVersion = 1;
inline constexpr size_t kCompiledHeaderSize = 32;

std::uint64_t Fnv1a64(const void* data, size_t size, std::uint64_t hash = 14695981039346656037ull);

std::vector<BYTE> EncodeCompiledEffect(const EffectDescription& description, std::uint64_t key);

// The key a compiled effect keeps for the text and macro prologue it was compiled from (and this
// format version): a copy whose key differs was made from another text.
std::uint64_t SourceKey(const void* text, size_t size, const std::string& prologue);

// The key in the header of a whole compiled effect of this version; false for anything else.
bool ReadCompiledKey(const void* data, size_t size, std::uint64_t& key);

// Whether the bytes start like a compiled effect (a text effect never does).
bool LooksCompiled(const void* data, size_t size);

// False with a message when the bytes are not one whole, consistent compiled effect of this
// version; `out` is changed only on success.
bool DecodeCompiledEffect(const void* data, size_t size, EffectDescription& out, std::uint64_t& key,
                          std::string& message);

} // namespace d3dxfx
