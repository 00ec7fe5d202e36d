#pragma once

// Encodes one manifest clip with our writer.

#include "tools/zvdenc/ClipManifest.h"
#include "tools/zvdenc/TextRaster.h"

#include <cstdint>
#include <vector>

struct TClipEncoding
{
    float fps = 30.0f;
    std::uint8_t quality = 75;
    std::uint32_t keyInterval = 30;
    int deflateLevel = 6;
};

// The finished stream; empty when the writer refused a frame.
std::vector<std::uint8_t> EncodeClip(const TClipEntry& clip, const TClipEncoding& encoding,
                                     const CTextRaster& text);
