#pragma once

// Whole-file reads and replacing writes for effect files and the effect cache, and the buffers
// that hand bytes and messages to callers.

#include "platform/d3dx9/Effect/D3DXBuffer.h"

#include <string>
#include <vector>

namespace d3dxfx
{

// False when the file cannot be opened or read whole.
bool ReadWholeFile(const std::string& path, std::vector<BYTE>& bytes);

// Writes the bytes to a temporary file beside `path` and renames it over `path`, so a reader never
// sees half a file; creates the folder when missing. False (leaving no temporary file) on failure.
bool ReplaceFile(const std::string& path, const std::vector<BYTE>& bytes);

// A buffer holding the bytes, or the text with its NUL; nothing is written when `out` is null or
// the text is empty.
HRESULT BytesToBuffer(const std::vector<BYTE>& bytes, LPD3DXBUFFER* out);
void TextToBuffer(const std::string& text, LPD3DXBUFFER* out);

} // namespace d3dxfx
