/*
 * Finds the parts of a picture that an alpha test can leave visible and returns them as rectangles
 * of its top level. ReadBlockAlpha (from a locked texture) or BlockAlphaOfTexels (from plain
 * memory) first reduces each level to one largest alpha per block. CoverRects then projects the
 * kept blocks of each level onto the top level's blocks, gathers those into tiles, and joins the
 * tiles along rows and then down rows. Each step rounds towards covering more, as a tile too many
 * costs only shading while a missing one would lose pixels. The functions share no state beyond
 * their arguments.
 */
#include "powder/Render/PictureCover.h"

#include "coreengine/Graphics/GraphicsResource.h"
#include "platform/d3d9/core/DxtBlock.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr unsigned kBlockTexels = 4;
// Two blocks to a tile edge; the tile size has to stay a multiple of the block size for this
// division to be exact.
constexpr unsigned kTileBlocks = kCoverTileTexels / kBlockTexels;

// Rounds up, so a partial block at the edge counts as a whole one: 10 texels take 3 blocks, 0 take
// none.
unsigned BlocksFor(unsigned nTexels)
{
    return (nTexels + kBlockTexels - 1) / kBlockTexels;
}

// The zeros matter: TakeTexels only ever raises a block's value.
TBlockAlpha EmptyBlockAlpha(unsigned nWidth, unsigned nHeight)
{
    TBlockAlpha alpha;
    alpha.nWidth = nWidth;
    alpha.nHeight = nHeight;
    alpha.nBlocksAcross = BlocksFor(nWidth);
    alpha.nBlocksDown = BlocksFor(nHeight);
    alpha.largest.assign(static_cast<std::size_t>(alpha.nBlocksAcross) * alpha.nBlocksDown, 0);
    return alpha;
}

// nFirstRow is the level's row that pTexels starts at, which lets a level arrive in strips.
// nRowPitch counts texels, not bytes, and only nWidth texels of a row are read, so padding never
// adds alpha.
void TakeTexels(TBlockAlpha& alpha, const std::uint32_t* pTexels, unsigned nFirstRow, unsigned nRows,
                std::size_t nRowPitch)
{
    for (unsigned y = 0; y < nRows; ++y)
    {
        std::uint8_t* pRow = alpha.largest.data() +
                             static_cast<std::size_t>((nFirstRow + y) / kBlockTexels) * alpha.nBlocksAcross;
        const std::uint32_t* pTexel = pTexels + y * nRowPitch;
        for (unsigned x = 0; x < alpha.nWidth; ++x)
        {
            std::uint8_t& largest = pRow[x / kBlockTexels];
            largest = std::max(largest, static_cast<std::uint8_t>(pTexel[x] >> 24));
        }
    }
}

// DXT levels decoded one row of blocks at a time, so the texels stay in the processor's cache.
bool TakeDxtBlocks(TBlockAlpha& alpha, D3DFORMAT format, const std::uint8_t* pBlocks, std::size_t nPitch)
{
    // One row of whole blocks: a level 10 texels wide has 3 blocks across and needs 12 x 4 texels.
    std::vector<std::uint32_t> strip(static_cast<std::size_t>(alpha.nBlocksAcross) * kBlockTexels *
                                     kBlockTexels);
    const std::size_t nStripPitch = static_cast<std::size_t>(alpha.nBlocksAcross) * kBlockTexels;
    for (unsigned by = 0; by < alpha.nBlocksDown; ++by)
    {
        // The last row of blocks may be cut short: at height 10 the third row has only 2 texel
        // rows.
        const unsigned nRows = std::min(kBlockTexels, alpha.nHeight - by * kBlockTexels);
        if (!d3d9dxt::DecodeDxtBlocks(format, pBlocks + by * nPitch, nPitch, alpha.nWidth, nRows,
                                      strip.data(), nStripPitch))
            return false;
        TakeTexels(alpha, strip.data(), by * kBlockTexels, nRows, nStripPitch);
    }
    return true;
}

// DXT5 blocks give their largest alpha straight from their alpha palette.
void TakeDxt5Blocks(TBlockAlpha& alpha, const std::uint8_t* pBlocks, std::size_t nPitch)
{
    // The pitch here is the bytes from one row of blocks to the next, not from one row of texels.
    for (unsigned by = 0; by < alpha.nBlocksDown; ++by)
    {
        const std::uint8_t* pBlock = pBlocks + by * nPitch;
        std::uint8_t* pLargest = alpha.largest.data() + static_cast<std::size_t>(by) * alpha.nBlocksAcross;
        for (unsigned bx = 0; bx < alpha.nBlocksAcross; ++bx, pBlock += d3d9dxt::kDxt5BlockBytes)
            pLargest[bx] = d3d9dxt::LargestDxt5Alpha(pBlock);
    }
}

// The top level's texels [first, last) on one axis that a kept block of level k reaches: its own
// texels and one more of its level on each side, as the top level's blocks, with one block more.
void ReachedBlocks(unsigned nBlock, unsigned nLevel, unsigned nTopBlocks, unsigned& nFirst, unsigned& nLast)
{
    // Signed arithmetic, because block 0 starts one texel before the picture and an unsigned value
    // would wrap. Block 1 of level 1 holds texels 4 to 7; with a texel on each side that is [6,
    // 18) of the top level, so blocks 1 to 4, and with the extra block [0, 6).
    const long scale = 1L << nLevel;
    const long first = (static_cast<long>(nBlock * kBlockTexels) - 1) * scale;
    const long last = (static_cast<long>((nBlock + 1) * kBlockTexels) + 1) * scale;
    nFirst = static_cast<unsigned>(std::max(0L, first / static_cast<long>(kBlockTexels) - 1));
    nLast = static_cast<unsigned>(std::min(static_cast<long>(nTopBlocks),
                                           (last + kBlockTexels - 1) / static_cast<long>(kBlockTexels) + 1));
}

// The top level's blocks that a kept texel of any level reaches, row by row.
std::vector<bool> ReachedTopBlocks(const std::vector<TBlockAlpha>& levels, std::uint8_t nKeptAlpha)
{
    const TBlockAlpha& top = levels.front();
    std::vector<bool> reached(static_cast<std::size_t>(top.nBlocksAcross) * top.nBlocksDown, false);
    // Lower levels have to mark blocks too, since one texel of level 2 spans four of the top level
    // and can carry alpha well past the top level's own kept texels.
    for (std::size_t k = 0; k < levels.size(); ++k)
    {
        const TBlockAlpha& level = levels[k];
        for (unsigned by = 0; by < level.nBlocksDown; ++by)
            for (unsigned bx = 0; bx < level.nBlocksAcross; ++bx)
            {
                // One texel at the threshold keeps the whole block; a threshold of 0 keeps every
                // block.
                if (level.largest[static_cast<std::size_t>(by) * level.nBlocksAcross + bx] < nKeptAlpha)
                    continue;
                unsigned x0 = 0, x1 = 0, y0 = 0, y1 = 0;
                ReachedBlocks(bx, static_cast<unsigned>(k), top.nBlocksAcross, x0, x1);
                ReachedBlocks(by, static_cast<unsigned>(k), top.nBlocksDown, y0, y1);
                // x1 - x0 does not wrap as long as each level is half the size of the one before,
                // which keeps a block's start inside the top level.
                for (unsigned y = y0; y < y1; ++y)
                    std::fill_n(reached.begin() + static_cast<std::ptrdiff_t>(y) * top.nBlocksAcross + x0,
                                x1 - x0, true);
            }
    }
    return reached;
}

// The tiles holding a reached block.
std::vector<bool> ReachedTiles(const std::vector<bool>& blocks, const TBlockAlpha& top, unsigned nAcross,
                               unsigned nDown)
{
    std::vector<bool> tiles(static_cast<std::size_t>(nAcross) * nDown, false);
    for (unsigned by = 0; by < top.nBlocksDown; ++by)
        for (unsigned bx = 0; bx < top.nBlocksAcross; ++bx)
            if (blocks[static_cast<std::size_t>(by) * top.nBlocksAcross + bx])
                tiles[static_cast<std::size_t>(by / kTileBlocks) * nAcross + bx / kTileBlocks] = true;
    return tiles;
}

// The runs of one row of tiles as texel rectangles one tile high.
std::vector<TTexelRect> RowRuns(const std::vector<bool>& tiles, unsigned nAcross, unsigned ty,
                                const TBlockAlpha& alpha)
{
    // With five tiles across, tiles 1, 2 and 4 reached and a width of 38, the runs are [8, 24) and
    // [32, 38).
    std::vector<TTexelRect> runs;
    for (unsigned tx = 0; tx < nAcross;)
    {
        if (!tiles[static_cast<std::size_t>(ty) * nAcross + tx])
        {
            ++tx;
            continue;
        }
        const unsigned first = tx;
        // The bound is tested first; otherwise a run at the right edge would go on into the next
        // row's tiles.
        while (tx < nAcross && tiles[static_cast<std::size_t>(ty) * nAcross + tx])
            ++tx;
        runs.push_back(TTexelRect{first * kCoverTileTexels, ty * kCoverTileTexels,
                                  std::min(tx * kCoverTileTexels, alpha.nWidth),
                                  std::min((ty + 1) * kCoverTileTexels, alpha.nHeight)});
    }
    return runs;
}

// Runs are in order from left to right, so comparing them pair by pair is enough. Two empty rows
// also count as the same.
bool SameColumns(const std::vector<TTexelRect>& a, const std::vector<TTexelRect>& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const TTexelRect& p, const TTexelRect& q) { return p.x0 == q.x0 && p.x1 == q.x1; });
}
} // namespace

TBlockAlpha BlockAlphaOfTexels(const std::uint32_t* pTexels, unsigned nWidth, unsigned nHeight,
                               std::size_t nRowPitch)
{
    TBlockAlpha alpha = EmptyBlockAlpha(nWidth, nHeight);
    TakeTexels(alpha, pTexels, 0, nHeight, nRowPitch);
    return alpha;
}

namespace
{
bool ReadLevelBlockAlpha(CWGraphicsTexture& texture, UINT nLevel, TBlockAlpha& out)
{
    D3DSURFACE_DESC desc{};
    if (FAILED(texture.GetLevelDesc(nLevel, &desc)) || desc.Width == 0 || desc.Height == 0 ||
        (desc.Format != D3DFMT_A8R8G8B8 && !d3d9dxt::IsDxtFormat(desc.Format)))
        return false;
    D3DLOCKED_RECT locked{};
    if (!texture.LockRect(nLevel, &locked, nullptr, D3DLOCK_READONLY) || !locked.pBits || locked.Pitch <= 0)
        return false;
    out = EmptyBlockAlpha(desc.Width, desc.Height);
    // The result is held until after UnlockRect, so that a failed decode also releases the level.
    bool bRead = true;
    // The lock's pitch is in bytes and TakeTexels wants texels. DXT4 stores alpha in the same
    // layout as DXT5 and shares its path; the other DXT formats are decoded to texels.
    if (desc.Format == D3DFMT_A8R8G8B8)
        TakeTexels(out, static_cast<const std::uint32_t*>(locked.pBits), 0, desc.Height,
                   static_cast<std::size_t>(locked.Pitch) / sizeof(std::uint32_t));
    else if (desc.Format == D3DFMT_DXT5 || desc.Format == D3DFMT_DXT4)
        TakeDxt5Blocks(out, static_cast<const std::uint8_t*>(locked.pBits),
                       static_cast<std::size_t>(locked.Pitch));
    else
        bRead = TakeDxtBlocks(out, desc.Format, static_cast<const std::uint8_t*>(locked.pBits),
                              static_cast<std::size_t>(locked.Pitch));
    texture.UnlockRect(nLevel);
    return bRead;
}
} // namespace

bool ReadBlockAlpha(CWGraphicsTexture& texture, unsigned nLevels, std::vector<TBlockAlpha>& levels)
{
    // The inner max keeps the upper bound at 1 or more, as std::clamp requires, so asking for 0
    // levels still reads the top one. After a false return the list is only partly filled.
    levels.assign(std::clamp<UINT>(texture.GetLevelCount(), 1, std::max(1u, nLevels)), TBlockAlpha{});
    for (UINT k = 0; k < levels.size(); ++k)
        if (!ReadLevelBlockAlpha(texture, k, levels[k]))
            return false;
    return true;
}

std::vector<TTexelRect> CoverRects(const std::vector<TBlockAlpha>& levels, std::uint8_t nKeptAlpha)
{
    std::vector<TTexelRect> rects;
    if (levels.empty())
        return rects;
    const TBlockAlpha& alpha = levels.front();
    // Rounded up like the blocks: 5 blocks across need 3 tiles.
    const unsigned nAcross = (alpha.nBlocksAcross + kTileBlocks - 1) / kTileBlocks;
    const unsigned nDown = (alpha.nBlocksDown + kTileBlocks - 1) / kTileBlocks;
    if (nAcross == 0 || nDown == 0)
        return rects;
    const std::vector<bool> tiles = ReachedTiles(ReachedTopBlocks(levels, nKeptAlpha), alpha, nAcross, nDown);
    // Rectangles that the next row of tiles may still lengthen. They move to the result once a row
    // has other runs.
    std::vector<TTexelRect> open;
    for (unsigned ty = 0; ty < nDown; ++ty)
    {
        std::vector<TTexelRect> runs = RowRuns(tiles, nAcross, ty, alpha);
        if (SameColumns(open, runs))
        {
            // The new bottom comes from the run, which is already clipped to the picture's height.
            // Two equal rows starting at 0 grow from y1 = 8 to 16.
            for (std::size_t i = 0; i < open.size(); ++i)
                open[i].y1 = runs[i].y1;
            continue;
        }
        // A row without reached tiles also ends up here and leaves nothing open, so equal runs on
        // either side of a gap stay separate.
        rects.insert(rects.end(), open.begin(), open.end());
        open = std::move(runs);
    }
    // No later row closes the rectangles still open after the last one.
    rects.insert(rects.end(), open.begin(), open.end());
    return rects;
}
