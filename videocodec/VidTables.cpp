/*
 * Computes lookup tables that replace scaling, clamping and multiplying per coefficient or pixel
 * with an index. The quantisation and RGBA builders fill memory the caller passes in. The
 * signed-byte, clamp and order-0 RGBA tables are function-local statics, built on the first call
 * and then shared read-only by later callers.
 */
#include "videocodec/VidTables.h"

#include "videocodec/VidFormat.h"
#include "videocodec/VidMatrix.h"

#include <algorithm>

namespace
{
void BuildQuantTable(const std::uint16_t base[64], float scale, std::uint16_t out[64])
{
    TVidMatrixF m;
    for (int i = 0; i < 64; ++i)
        m.v[i] = static_cast<float>(base[i]);
    VidMatScale(m, scale);
    // The floor of 1 keeps a later division by the table defined: quality 100 gives scale 0, which
    // would otherwise zero all 64 entries.
    VidMatClamp(m, 1.0f, 255.0f);
    std::int16_t rounded[64];
    VidMatToInt16(m, rounded);
    for (int i = 0; i < 64; ++i)
        out[i] = static_cast<std::uint16_t>(rounded[i]);
}

struct TSignedByteTable
{
    std::int16_t v[256];
    TSignedByteTable()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = static_cast<std::int16_t>(i < 128 ? i : i - 256);
    }
};

struct TClampTable
{
    std::uint8_t v[4096];
    TClampTable()
    {
        for (int i = 0; i < 4096; ++i)
            v[i] = static_cast<std::uint8_t>(std::clamp(i - 2048, 0, 255));
    }
};

std::uint32_t Lane(int sum, int shift)
{
    return static_cast<std::uint32_t>(std::clamp(sum, 0, 255)) << shift;
}

struct TDecoderRgbaTables
{
    TVidRgbaTables tables;
    TDecoderRgbaTables() { VidBuildRgbaTables(tables, 0); }
};
} // namespace

void VidBuildQuantTables(std::uint8_t quality, std::uint16_t luma[64], std::uint16_t chroma[64])
{
    const float q = std::clamp(static_cast<float>(quality), 1.0f, 100.0f);
    const float scale = q > 50.0f ? (100.0f - q) * 0.02f : 50.0f / q;
    BuildQuantTable(zvd::kBaseLumaTable, scale, luma);
    BuildQuantTable(zvd::kBaseChromaTable, scale, chroma);
}

const std::int16_t* VidSignedByteTable()
{
    static const TSignedByteTable table;
    return table.v;
}

const std::uint8_t* VidClampTable()
{
    static const TClampTable table;
    return table.v + 2048;
}

void VidBuildRgbaTables(TVidRgbaTables& t, int order)
{
    for (int i = 0; i < 256; ++i)
    {
        // 16384 is half of 1 << 15 and is added once, in the luma term, so that a sum shifted
        // right by 15 rounds to nearest.
        t.lumaTerm[i] = 38142 * (i - 16) + 16384;
        t.crToRed[i] = 52298 * (i - 128);
        t.cbToGreen[i] = -12812 * (i - 128);
        t.crToGreen[i] = -26640 * (i - 128);
        t.cbToBlue[i] = 66126 * (i - 128);
    }
    const int redShift = order == 0 ? 0 : 16;
    const int blueShift = order == 0 ? 16 : 0;
    for (int i = 0; i < 1024; ++i)
    {
        // Blue swings widest with these coefficients, from -277 to 534 after the shift, which
        // stays inside the -320..703 that the lanes cover.
        const int sum = i - kRgbaLaneBias;
        t.redLane[i] = Lane(sum, redShift);
        t.greenLane[i] = Lane(sum, 8);
        t.blueLane[i] = Lane(sum, blueShift);
    }
}

const TVidRgbaTables& VidRgbaTables()
{
    static const TDecoderRgbaTables tables;
    return tables.tables;
}
