#pragma once

// Whether a file's bytes are sound for its manifest row's kind, read by the game's own readers:
//   dds   WxH and a format name (A8R8G8B8, X8R8G8B8, A8, L8, DXT1, DXT3, DXT5): header, size, format
//   jpg   [WxH]: a JPEG picture of that size
//   fnt   [pages=N]: the bitmap font parses
//   ogg   MIN-MAXs: an Ogg Vorbis stream whose length lies in the range
//   zvd   WxH frames>=N alpha|opaque [audio]: a clip of that size, at least N frames (so every marker
//         frame exists), with or without its alpha plane; its first and last frames decode
//   xml   root=NAME: parses, and its first element has that name (any case)
//   fx    an effect's text (the display test compiles it; techniques=... params=... are its needs)
//   txt   any text; cmf a render geometry file; clip a game clip of the current format; bin any
//         other binary file
// Words a kind does not know (notes such as "optional" or "lang=en") are ignored.

#include "tools/manifest/ManifestFile.h"

#include <cstdint>
#include <span>
#include <string>

namespace manifest
{

// Empty when sound, else why not. `name` is the package name (used by readers that load by name).
std::string CheckKind(const TManifestRow& row, const std::string& name, std::span<const std::uint8_t> bytes);

// The kinds CheckKind knows.
bool IsKnownKind(const std::string& kind);

} // namespace manifest
