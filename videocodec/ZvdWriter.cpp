/*
 * Builds a video stream in memory, one frame record at a time. AddFrame has PlanFrame decide which
 * 8x8 blocks to code, copy or leave, appends the parts of the record in stream order, and runs the
 * result through a decoder the writer owns. Planning compares the source with m_Shadow, which
 * holds source pixels and not decoded ones, in slots numbered by that decoder. The shadows are
 * therefore updated before the decoder runs on the new record. Finish puts the header, the frame
 * index and the maximum chunk size in front of the collected records.
 */
#include "videocodec/ZvdWriter.h"

#include "videocodec/VidAudio.h"
#include "videocodec/VidDecoderState.h"
#include "videocodec/VidFormat.h"
#include "videocodec/VidInflate.h"
#include "videocodec/VidMemory.h"
#include "videocodec/VidWriterBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kPlaneCount = 4; // luma, Cb, Cr, alpha: the stream's plane order
// The byte MotionByte gives for no displacement: (8 << 4) | 8.
constexpr std::uint8_t kNoMotion = 0x88;
constexpr std::uint32_t kMaxU16 = 0xFFFF;

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Low half first, so the stream is little-endian whatever the host: 0x11223344 is appended as 44
// 33 22 11.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void SetU16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void SetU32(std::uint8_t* p, std::uint32_t v)
{
    SetU16(p, v & 0xFFFF);
    SetU16(p + 2, v >> 16);
}

// The planes of a picture in stream order.
const TVidPlane* PlaneOf(const TVidPicture& p, int index)
{
    const TVidPlane* planes[kPlaneCount] = {&p.Luma, &p.Cb, &p.Cr, &p.Alpha};
    return planes[index];
}

// Indexes the source planes in the same order as PlaneOf, since callers use one index for both.
const std::uint8_t* SourceOf(const TZvdSourceFrame& f, int index)
{
    const std::uint8_t* planes[kPlaneCount] = {f.pLuma, f.pCb, f.pCr, f.pAlpha};
    return planes[index];
}

// 1 when the 8x8 block at (x, y) of `source` lies within `threshold` of the block at (x + dx, y + dy)
// of `picture`.
bool BlockNear(const std::uint8_t* source, const TVidPlane& picture, std::uint32_t x, std::uint32_t y, int dx,
               int dy, int threshold)
{
    // The picture's width is the pitch of both sides, so source planes must be packed and of the
    // picture's size.
    const std::uint32_t width = picture.nWidth;
    const std::uint8_t* a = source + y * width + x;
    // The row is computed in signed 64 bits so that a negative dy does not wrap. For a non-zero
    // motion the caller must have checked Inside first.
    const std::uint8_t* b = picture.pData + (static_cast<std::int64_t>(y) + dy) * width + x + dx;
    for (int row = 0; row < 8; ++row)
        for (int c = 0; c < 8; ++c)
            if (std::abs(int{a[row * width + c]} - int{b[row * width + c]}) > threshold)
                return false;
    return true;
}

// True when the displaced block lies wholly in the plane. In a plane 64 wide, a block at x = 56
// with dx = 1 would end at 65 and is refused.
bool Inside(const TVidPlane& plane, std::uint32_t x, std::uint32_t y, int dx, int dy)
{
    const std::int64_t left = std::int64_t{x} + dx;
    const std::int64_t top = std::int64_t{y} + dy;
    return left >= 0 && top >= 0 && left + 8 <= plane.nWidth && top + 8 <= plane.nHeight;
}

// Each displacement is stored as 8 minus itself in four bits, so it must lie in -7..8; -8 would
// need the value 16. For dx = 3 and dy = -2 the nibbles are 5 and 10, giving 0x5A. UpdateShadows
// reverses this.
std::uint8_t MotionByte(int dx, int dy)
{
    return static_cast<std::uint8_t>(((8 - dx) << 4) | (8 - dy));
}

// One bit per flag, least significant bit first: flags 1, 0, 1 pack to 0x05.
std::vector<std::uint8_t> PackBits(const std::vector<std::uint8_t>& ones)
{
    std::vector<std::uint8_t> bits(zvd::BitmapBytes(static_cast<std::uint32_t>(ones.size())), 0);
    for (std::size_t i = 0; i < ones.size(); ++i)
        if (ones[i])
            bits[i / 8] = static_cast<std::uint8_t>(bits[i / 8] | (1u << (i % 8)));
    return bits;
}

// The plan marks blocks that are coded or copied, while the stream's bitmaps and VidCutBlocks mark
// those to skip, so flags pass through here before PackBits.
std::vector<std::uint8_t> Inverted(const std::vector<std::uint8_t>& flags)
{
    std::vector<std::uint8_t> out(flags.size());
    for (std::size_t i = 0; i < flags.size(); ++i)
        out[i] = flags[i] ? 0 : 1;
    return out;
}
} // namespace

// What PlanFrame decided for one frame. A block position is never both coded and copied, and a
// block that is neither keeps what the target picture already holds. Without alpha, coded[3] stays
// empty, and later steps use that to tell that the plane is absent.
struct CZvdWriter::TFramePlan
{
    bool key = false;
    // Set when every block is within the threshold of the picture now shown; nothing is then coded
    // or copied.
    bool still = false;
    std::vector<std::uint8_t> coded[kPlaneCount]; // 1 = coded in this frame
    std::vector<std::uint8_t> copyLuma;           // 1 = copied
    std::vector<std::uint8_t> copyChroma;
    std::vector<std::uint8_t> motionLuma;
    std::vector<std::uint8_t> motionChroma;
    std::uint32_t codedTotal = 0;
    // Counts block positions, so a copied luma block adds 1 even when its alpha block moves with
    // it, while codedTotal counts the blocks of each plane.
    std::uint32_t copiedTotal = 0;
};

// m_pDecoder is set only after the options pass and the decoder is prepared; AddFrame and Finish
// test it before working.
CZvdWriter::CZvdWriter(const TZvdWriterOptions& options) : m_Options(options)
{
    const bool sizeOk = options.nWidth % 16 == 0 && options.nHeight % 16 == 0 && options.nWidth > 0 &&
                        options.nHeight > 0 &&
                        zvd::GeometryOf(options.nWidth, options.nHeight).lumaBlocks <= zvd::kMaxLumaBlocks;
    // The comparisons are negated so that a NaN frame rate, for which both are false, is rejected
    // too.
    if (!sizeOk || !(options.fFramesPerSecond >= zvd::kMinFramesPerSecond) ||
        !(options.fFramesPerSecond <= zvd::kMaxFramesPerSecond) || options.nAudioCoding > zvd::kAudioAdpcm)
        return;
    auto* d = static_cast<TVidDecoder*>(VidAlignedAlloc(sizeof(TVidDecoder), 16));
    if (!d)
        return;
    // Must come before VidPrepareDecoder, because the decoder's stream memory is this header.
    BuildHeader(d->Header);
    d->nFlags = kVidPrivateBuffers;
    d->Stream.pMemory = d->Header; // decodes from the writer's bytes, never from a file
    d->nMaxChunk = 0xFFFFFFFFu;    // the writer checks its own limits
    if (!VidPrepareDecoder(d))
    {
        VidClose(d);
        return;
    }
    m_pDecoder = d;
    for (auto& picture : m_Shadow)
        for (int p = 0; p < kPlaneCount; ++p)
        {
            // Shadow planes take their size from the decoder's pictures, so they can be sized only
            // after preparation.
            const TVidPlane& shape = *PlaneOf(d->Pictures[0], p);
            picture[p].assign(std::size_t{shape.nWidth} * shape.nHeight, 0);
        }
}

CZvdWriter::~CZvdWriter()
{
    VidClose(m_pDecoder);
}

// Runs twice: in the constructor with no frames indexed yet, and in Finish with the final count.
// The stream length stays 0 here and is filled in by Finish.
void CZvdWriter::BuildHeader(std::uint8_t h[48]) const
{
    std::memset(h, 0, zvd::kHeaderSize);
    std::memcpy(h, zvd::kSignature, 16);
    SetU32(h + zvd::kFrameCountOffset, static_cast<std::uint32_t>(m_Index.size()));
    SetU16(h + zvd::kWidthOffset, m_Options.nWidth);
    SetU16(h + zvd::kHeightOffset, m_Options.nHeight);
    // The rate is copied in host byte order, which agrees with the other fields on a little-endian
    // machine.
    std::memcpy(h + zvd::kFpsOffset, &m_Options.fFramesPerSecond, 4);
    h[zvd::kSizeFactorOffset] = 2;
    // The same 1..100 range that VidBuildQuantTables applies, so the header states the quality in
    // effect: 0 becomes 1 and 200 becomes 100.
    h[zvd::kQualityOffset] = std::clamp<std::uint8_t>(m_Options.nQuality, 1, 100);
    h[zvd::kAlphaOffset] = m_Options.bAlpha ? 1 : 0;
    if (m_Options.nAudioCoding)
    {
        h[zvd::kAudioBitsOffset] = 16;
        SetU32(h + zvd::kAudioPresentOffset, 1);
        h[zvd::kAudioCodingOffset] = m_Options.nAudioCoding;
    }
    SetU16(h + zvd::kInterOffset, m_Options.bInter ? 1 : 0);
}

bool CZvdWriter::PlanFrame(const TZvdSourceFrame& frame, bool key, TFramePlan& plan) const
{
    const TVidDecoder* d = m_pDecoder;
    const zvd::TPlaneGeometry& g = d->Geometry;
    const int planes = m_Options.bAlpha ? kPlaneCount : kPlaneCount - 1;
    // With inter coding the frame is written over one picture while the shown one serves as the
    // source of copies. Without it, slot 0 is the target.
    const int targetSlot = d->bInter ? d->nCurrentPicture : 0;
    const int shownSlot = d->nShownPicture;
    const int threshold = m_Options.nChangeThreshold;
    plan.key = key;
    // A key frame codes every block. Other frames start with none and have flags set below.
    for (int p = 0; p < planes; ++p)
        plan.coded[p].assign(p == 1 || p == 2 ? g.chromaBlocks : g.lumaBlocks, key ? 1 : 0);
    plan.copyLuma.assign(g.lumaBlocks, 0);
    plan.copyChroma.assign(g.chromaBlocks, 0);
    plan.motionLuma.assign(g.lumaBlocks, kNoMotion);
    plan.motionChroma.assign(g.chromaBlocks, kNoMotion);
    if (key)
    {
        // With 64 luma and 16 chroma blocks this is 64 + 32 = 96, or 160 with alpha.
        plan.codedTotal = g.lumaBlocks * (m_Options.bAlpha ? 2 : 1) + 2 * g.chromaBlocks;
        return true;
    }

    // Changed against the picture this frame overwrites, and moved against the one it follows.
    std::vector<std::uint8_t> changed[kPlaneCount];
    // The two comparisons can disagree: with two pictures the target may hold older content, so a
    // block equal to the shown picture can still count as changed.
    bool still = true;
    for (int p = 0; p < planes; ++p)
    {
        const TVidPlane plane = ShadowPlane(targetSlot, p);
        const TVidPlane previous = ShadowPlane(shownSlot, p);
        const std::uint32_t across = plane.nWidth / 8u;
        changed[p].assign(plan.coded[p].size(), 0);
        for (std::uint32_t b = 0; b < changed[p].size(); ++b)
        {
            const std::uint32_t x = (b % across) * 8, y = (b / across) * 8;
            changed[p][b] = BlockNear(SourceOf(frame, p), plane, x, y, 0, 0, threshold) ? 0 : 1;
            if (still && !BlockNear(SourceOf(frame, p), previous, x, y, 0, 0, threshold))
                still = false;
        }
    }
    plan.still = still;
    // The coded flags and both totals are still zero here, so AddFrame writes a record without
    // coefficients.
    if (still)
        return true;

    // No displacement is tried first, so a block that is stale in the target but unchanged on
    // screen is copied in place. After that the order of MotionCandidates decides, as the first
    // match wins.
    std::vector<TZvdMotion> candidates{{0, 0}};
    candidates.insert(candidates.end(), m_Options.MotionCandidates.begin(), m_Options.MotionCandidates.end());
    // Looks for one displacement that suits all the listed planes at once, because they share a
    // single motion byte. `motion` is written only on success and otherwise stays kNoMotion.
    auto tryCopy = [&](const int* planeList, int planeCount, std::uint32_t b, std::uint8_t& motion) -> bool
    {
        const TVidPlane first = ShadowPlane(shownSlot, planeList[0]);
        const std::uint32_t across = first.nWidth / 8u;
        const std::uint32_t x = (b % across) * 8, y = (b / across) * 8;
        for (const TZvdMotion& m : candidates)
        {
            // The range is what a nibble of MotionByte can hold. Checking the first plane is
            // enough, since the planes listed together have the same size.
            if (m.dx < -7 || m.dx > 8 || m.dy < -7 || m.dy > 8 || !Inside(first, x, y, m.dx, m.dy))
                continue;
            bool near = true;
            for (int i = 0; i < planeCount && near; ++i)
                near = BlockNear(SourceOf(frame, planeList[i]), ShadowPlane(shownSlot, planeList[i]), x, y,
                                 m.dx, m.dy, threshold);
            if (near)
            {
                motion = MotionByte(m.dx, m.dy);
                return true;
            }
        }
        return false;
    };
    const int lumaPlanes[2] = {0, 3};
    const int chromaPlanes[2] = {1, 2};
    for (std::uint32_t b = 0; b < g.lumaBlocks; ++b)
    {
        const bool alphaChanged = m_Options.bAlpha && changed[3][b];
        // A block that already matches the target needs no copy. Luma and alpha are copied
        // together, so a change in either one makes the pair a candidate.
        if (d->bInter && (changed[0][b] || alphaChanged) &&
            tryCopy(lumaPlanes, m_Options.bAlpha ? 2 : 1, b, plan.motionLuma[b]))
        {
            plan.copyLuma[b] = 1;
            ++plan.copiedTotal;
            continue;
        }
        // When no copy is found, each plane is judged alone: if only alpha changed, only the alpha
        // block is coded.
        plan.coded[0][b] = changed[0][b];
        if (m_Options.bAlpha)
            plan.coded[3][b] = changed[3][b];
    }
    for (std::uint32_t b = 0; b < g.chromaBlocks; ++b)
    {
        // Cb and Cr share a copy decision in the same way, independently of the luma blocks over
        // the same area.
        if (d->bInter && (changed[1][b] || changed[2][b]) &&
            tryCopy(chromaPlanes, 2, b, plan.motionChroma[b]))
        {
            plan.copyChroma[b] = 1;
            ++plan.copiedTotal;
            continue;
        }
        plan.coded[1][b] = changed[1][b];
        plan.coded[2][b] = changed[2][b];
    }
    for (int p = 0; p < planes; ++p)
        plan.codedTotal +=
            static_cast<std::uint32_t>(std::count(plan.coded[p].begin(), plan.coded[p].end(), 1));
    return true;
}

bool CZvdWriter::EncodeCoefficients(const TZvdSourceFrame& frame, const TFramePlan& plan,
                                    std::vector<std::uint8_t>& out)
{
    const TVidDecoder* d = m_pDecoder;
    std::vector<TVidWriterBlock> blocks[kPlaneCount];
    const std::vector<TVidWriterBlock>* planes[kPlaneCount] = {};
    for (int p = 0; p < kPlaneCount; ++p)
    {
        // The null entry left in `planes` makes VidPackCoefficients pass over the absent plane.
        if (plan.coded[p].empty())
            continue;
        const TVidPlane& shape = *PlaneOf(d->Pictures[0], p);
        // A view that owns nothing. The const_cast only satisfies the field's type, as
        // VidCutBlocks just reads the plane.
        TVidPlane source{const_cast<std::uint8_t*>(SourceOf(frame, p)), shape.nWidth, shape.nHeight, 1, 0};
        const std::vector<std::uint8_t> skip = PackBits(Inverted(plan.coded[p]));
        // The same inverted flags that AppendBitmaps writes, so the order of coefficient blocks
        // matches the bitmap in the stream.
        VidCutBlocks(&source, p, skip.data(), blocks[p]);
        const std::uint16_t* quant = (p == 1 || p == 2) ? d->ChromaQuant : d->LumaQuant;
        for (TVidWriterBlock& block : blocks[p])
            VidForwardTransform(block, quant);
        planes[p] = &blocks[p];
    }
    std::vector<std::uint8_t> packed;
    VidPackCoefficients(planes, packed);
    std::vector<std::uint8_t> compressed;
    // This call raises m_nLargestChunk to the packed size, and the next statement raises it to the
    // compressed size, which is the larger one when the data does not shrink.
    if (!VidCompressPacked(packed, m_Options.nDeflateLevel, compressed, &m_nLargestChunk))
        return false;
    m_nLargestChunk = std::max(m_nLargestChunk, static_cast<std::uint32_t>(compressed.size()));
    PutU32(out, static_cast<std::uint32_t>(compressed.size()));
    out.insert(out.end(), compressed.begin(), compressed.end());
    return true;
}

bool CZvdWriter::EncodeAudio(const std::int16_t* audio, std::uint32_t samples, std::vector<std::uint8_t>& out)
{
    // Each sample decodes to two bytes, so half the decoded-audio limit is the most one frame may
    // carry.
    if (samples > zvd::kMaxDecodedAudio / 2)
        return false;
    std::vector<std::uint8_t> raw;
    const std::uint8_t coding = m_Options.nAudioCoding;
    if (coding == zvd::kAudioPcm)
    {
        raw.resize(samples * 2);
        for (std::uint32_t i = 0; i < samples; ++i)
            SetU16(raw.data() + 2 * i, static_cast<std::uint16_t>(audio[i]));
    }
    else
    {
        // ADPCM chunks are as long as their sample count; the codes fill the first half.
        raw.assign(samples, 0);
        std::uint32_t length = 0;
        // The input size is given in bytes, hence samples * 2. The encoder reports how much it
        // wrote, and `raw` is cut to that length.
        VidAudioEncodeChunk(audio, samples * 2, raw.data(), &length, 16,
                            coding == zvd::kAudioMuLaw ? kVidAudioModeMuLaw : kVidAudioModeAdpcm);
        raw.resize(length);
    }
    std::vector<std::uint8_t> compressed;
    // The length goes out as 16 bits, so anything above 65535 bytes fails here and is never
    // written truncated. AppendBitmaps and AppendMotion keep the same limit.
    if (!VidCompressPacked(raw, m_Options.nDeflateLevel, compressed, nullptr) || compressed.size() > kMaxU16)
        return false;
    PutU16(out, static_cast<std::uint32_t>(compressed.size()));
    out.insert(out.end(), compressed.begin(), compressed.end());
    return true;
}

bool CZvdWriter::AppendBitmaps(const TFramePlan& plan, std::vector<std::uint8_t>& out)
{
    std::vector<std::uint8_t> bits;
    for (int p = 0; p < kPlaneCount; ++p)
    {
        const auto count =
            static_cast<std::uint32_t>(std::count(plan.coded[p].begin(), plan.coded[p].end(), 1));
        // A count is written for all four planes, so an absent alpha plane contributes 0 here and
        // no bitmap bytes below.
        PutU16(out, count);
        if (plan.coded[p].empty())
            continue;
        const std::vector<std::uint8_t> packed = PackBits(Inverted(plan.coded[p]));
        bits.insert(bits.end(), packed.begin(), packed.end());
    }
    std::vector<std::uint8_t> compressed;
    if (!VidCompressPacked(bits, m_Options.nDeflateLevel, compressed, nullptr) || compressed.size() > kMaxU16)
        return false;
    // The chunk counted here, as in AppendMotion, is the compressed and the unpacked bytes
    // together.
    m_nLargestChunk = std::max(m_nLargestChunk, static_cast<std::uint32_t>(compressed.size() + bits.size()));
    PutU16(out, static_cast<std::uint32_t>(compressed.size()));
    out.insert(out.end(), compressed.begin(), compressed.end());
    return true;
}

bool CZvdWriter::AppendMotion(const TFramePlan& plan, std::vector<std::uint8_t>& out)
{
    // The order is fixed: luma motion, chroma motion, luma bitmap, chroma bitmap. Every block has
    // a motion byte, copied or not, so the bitmaps start at the total number of luma and chroma
    // blocks.
    std::vector<std::uint8_t> data = plan.motionLuma;
    data.insert(data.end(), plan.motionChroma.begin(), plan.motionChroma.end());
    const std::vector<std::uint8_t> luma = PackBits(Inverted(plan.copyLuma));
    const std::vector<std::uint8_t> chroma = PackBits(Inverted(plan.copyChroma));
    data.insert(data.end(), luma.begin(), luma.end());
    data.insert(data.end(), chroma.begin(), chroma.end());
    std::vector<std::uint8_t> compressed;
    if (!VidCompressPacked(data, m_Options.nDeflateLevel, compressed, nullptr) || compressed.size() > kMaxU16)
        return false;
    m_nLargestChunk = std::max(m_nLargestChunk, static_cast<std::uint32_t>(compressed.size() + data.size()));
    PutU16(out, static_cast<std::uint32_t>(compressed.size()));
    out.insert(out.end(), compressed.begin(), compressed.end());
    return true;
}

bool CZvdWriter::AddFrame(const TZvdSourceFrame& frame, const std::int16_t* audio, std::uint32_t samples,
                          const std::uint8_t* user, std::uint8_t userEntries, bool forceKey)
{
    // Samples are accepted only with a buffer and an audio coding. When userEntries is not 0,
    // `user` must point to that many entries of kUserEntrySize bytes.
    if (!m_pDecoder || !frame.pLuma || !frame.pCb || !frame.pCr || (m_Options.bAlpha && !frame.pAlpha) ||
        userEntries > zvd::kMaxUserEntries || (samples && (!audio || !m_Options.nAudioCoding)))
        return false;
    const auto index = static_cast<std::uint32_t>(m_Index.size());
    // An interval of 30 makes frames 0, 30 and 60 key frames; 0 turns periodic key frames off.
    // Frame 0 is always a key frame, as there is nothing before it to refer to.
    const bool key =
        index == 0 || forceKey || (m_Options.nKeyInterval && index % m_Options.nKeyInterval == 0);
    TFramePlan plan;
    if (!PlanFrame(frame, key, plan))
        return false;

    // The record is gathered locally, so a step that fails leaves m_Frames and m_Index as they
    // were. The parts go in as audio, user entries, bitmaps, motion and then coefficients.
    std::vector<std::uint8_t> bytes;
    const bool withAudio = samples > 0;
    if (withAudio && !EncodeAudio(audio, samples, bytes))
        return false;
    bytes.push_back(userEntries);
    if (userEntries)
        bytes.insert(bytes.end(), user, user + userEntries * zvd::kUserEntrySize);
    // Key frames carry neither bitmaps nor motion, because all their blocks are coded.
    if (!key && (!AppendBitmaps(plan, bytes) || (m_Options.bInter && !AppendMotion(plan, bytes))))
        return false;
    const bool changes = key || (!plan.still && plan.codedTotal + plan.copiedTotal > 0);
    // A zero length takes the place of the coefficient chunk. A frame made only of copies does get
    // a chunk, holding just the 64 width flags.
    if (!changes)
        PutU32(bytes, 0);
    else if (!EncodeCoefficients(frame, plan, bytes))
        return false;

    TVidDecoder* d = m_pDecoder;
    // Done while the decoder still names the target slot that PlanFrame compared with.
    UpdateShadows(frame, plan, d->bInter ? d->nCurrentPicture : 0, changes);
    // The first frame has no predecessor, and the test keeps the unsigned index from wrapping.
    d->nPreviousFrame = index ? index - 1 : 0;
    d->nCurrentFrame = index;
    // Decoding the new record gives Reconstruction its picture, and a record that the decoder
    // refuses is not added to the stream.
    if (!VidDecodeFrameBytes(d, bytes.data(), static_cast<std::uint32_t>(bytes.size()), key, withAudio, 1, 1))
        return false;

    // Taken before the bytes are appended, so it is where this record starts within m_Frames. The
    // key and audio flags share the word with the offset, and Finish rebases the offset part.
    const auto offset = static_cast<std::uint32_t>(m_Frames.size());
    m_Index.push_back(offset | (key ? zvd::kKeyFrameBit : 0) | (withAudio ? zvd::kAudioBit : 0));
    m_Frames.insert(m_Frames.end(), bytes.begin(), bytes.end());
    m_LastStats = TZvdFrameStats{changes ? plan.codedTotal : 0, changes ? plan.copiedTotal : 0,
                                 static_cast<std::uint32_t>(bytes.size()), key, !changes};
    return true;
}

// Changes no member, so more frames may be added afterwards and Finish called again.
std::vector<std::uint8_t> CZvdWriter::Finish()
{
    const auto count = static_cast<std::uint32_t>(m_Index.size());
    // Records follow the header, one 32-bit index entry per frame and the 32-bit maximum chunk:
    // with a 48-byte header and 10 frames they start at 48 + 40 + 4 = 92.
    const std::uint32_t first = zvd::kHeaderSize + 4 * count + 4;
    const std::uint64_t total = std::uint64_t{first} + m_Frames.size();
    // The sum is 64-bit so that it cannot wrap before the test. Keeping the total within the mask
    // keeps every rebased offset clear of the flag bits.
    if (!m_pDecoder || total > zvd::kOffsetMask)
        return {};
    std::vector<std::uint32_t> offsets(count);
    for (std::uint32_t i = 0; i < count; ++i)
        offsets[i] = (m_Index[i] & zvd::kOffsetMask) + first;
    // The distance between records alone is not enough, since the data inside a record can be
    // larger once unpacked.
    const std::uint32_t maxChunk = std::max(
        VidMaxChunkFromOffsets(offsets.data(), count, static_cast<std::uint32_t>(total)), m_nLargestChunk);

    std::vector<std::uint8_t> stream(zvd::kHeaderSize);
    BuildHeader(stream.data());
    // Must follow BuildHeader, which clears the whole header first.
    SetU32(stream.data() + zvd::kStreamLengthOffset, static_cast<std::uint32_t>(total));
    for (std::uint32_t i = 0; i < count; ++i)
        PutU32(stream, offsets[i] | (m_Index[i] & ~zvd::kOffsetMask));
    PutU32(stream, maxChunk);
    stream.insert(stream.end(), m_Frames.begin(), m_Frames.end());
    return stream;
}

// A non-owning view of a shadow plane, valid until that vector is reallocated. The const_cast fits
// the field's type; pixels must not be written through the view.
TVidPlane CZvdWriter::ShadowPlane(int picture, int plane) const
{
    const TVidPlane& shape = *PlaneOf(m_pDecoder->Pictures[0], plane);
    return TVidPlane{const_cast<std::uint8_t*>(m_Shadow[picture][plane].data()), shape.nWidth, shape.nHeight,
                     1, 0};
}

void CZvdWriter::UpdateShadows(const TZvdSourceFrame& frame, const TFramePlan& plan, int slot, bool changes)
{
    const int planes = m_Options.bAlpha ? kPlaneCount : kPlaneCount - 1;
    if (!changes)
        return;
    for (int p = 0; p < planes; ++p)
    {
        // Blocks left alone keep their old shadow pixels, so slow changes add up until they pass
        // the threshold. With one picture, a threshold of 4 and a pixel rising by 3 a frame, the
        // first step is ignored and the second, now 6 away, is coded.
        std::vector<std::uint8_t>& shadow = m_Shadow[slot][p];
        const TVidPlane shape = ShadowPlane(slot, p);
        const std::uint32_t width = shape.nWidth, across = width / 8u;
        const std::uint8_t* source = SourceOf(frame, p);
        for (std::uint32_t b = 0; b < plan.coded[p].size(); ++b)
        {
            if (!plan.coded[p][b])
                continue;
            const std::uint32_t x = (b % across) * 8, y = (b / across) * 8;
            for (std::uint32_t row = 0; row < 8; ++row)
                std::memcpy(&shadow[(y + row) * width + x], source + (y + row) * width + x, 8);
        }
        if (!m_Options.bInter)
            continue;
        const std::vector<std::uint8_t>& other = m_Shadow[slot ^ 1][p];
        if (plan.key)
        {
            // After a key frame both slots hold the same picture, so the next frame compares
            // equally with either.
            m_Shadow[slot ^ 1][p] = shadow;
            continue;
        }
        const bool chroma = p == 1 || p == 2;
        // Alpha follows the luma decisions, as PlanFrame tested the two together.
        const std::vector<std::uint8_t>& copies = chroma ? plan.copyChroma : plan.copyLuma;
        const std::vector<std::uint8_t>& motion = chroma ? plan.motionChroma : plan.motionLuma;
        for (std::uint32_t b = 0; b < copies.size(); ++b)
        {
            if (!copies[b])
                continue;
            const std::uint32_t x = (b % across) * 8, y = (b / across) * 8;
            // The inverse of MotionByte: 0x5A gives dx = 3 and dy = -2.
            const int dx = 8 - (motion[b] >> 4), dy = 8 - (motion[b] & 15);
            for (std::uint32_t row = 0; row < 8; ++row)
                std::memcpy(&shadow[(y + row) * width + x],
                            &other[(static_cast<std::size_t>(static_cast<int>(y + row) + dy)) * width +
                                   static_cast<std::size_t>(static_cast<int>(x) + dx)],
                            8);
        }
    }
}

// Needs a writer whose constructor set m_pDecoder. The reference is to the decoder's own picture,
// so its contents may change with the next AddFrame.
const TVidPicture& CZvdWriter::Reconstruction() const
{
    return m_pDecoder->Pictures[m_pDecoder->nShownPicture];
}

void VidRgbaToStudioPlanes(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                           std::uint8_t* luma, std::uint8_t* cb, std::uint8_t* cr, std::uint8_t* alpha)
{
    auto pixel = [&](std::uint32_t x, std::uint32_t y) { return rgba + (std::size_t{y} * width + x) * 4; };
    auto clampByte = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::uint8_t* p = pixel(x, y);
            // The weights add up to 219, so black gives 16 and white gives 235.
            luma[y * width + x] = clampByte(16.0 + (65.481 * p[0] + 128.553 * p[1] + 24.966 * p[2]) / 255.0);
            if (alpha)
                alpha[y * width + x] = p[3];
        }
    // An odd last column or row gets luma but adds nothing to chroma. The chroma planes must hold
    // (width / 2) x (height / 2) bytes.
    const std::uint32_t chromaWidth = width / 2;
    for (std::uint32_t cy = 0; cy < height / 2; ++cy)
        for (std::uint32_t cx = 0; cx < chromaWidth; ++cx)
        {
            const std::uint32_t x = cx * 2, y = cy * 2;
            double r = 0.0, g = 0.0, b = 0.0;
            for (std::uint32_t k = 0; k < 4; ++k)
            {
                // Bit 0 of k selects the column and bit 1 the row of the 2x2 group, whose colours
                // are averaged before conversion.
                const std::uint8_t* p = pixel(x + (k & 1), y + (k >> 1));
                r += p[0];
                g += p[1];
                b += p[2];
            }
            r /= 4.0;
            g /= 4.0;
            b /= 4.0;
            // The three weights of each chroma sum to zero, so any grey gives 128. Pure blue gives
            // the upper limit for Cb, 128 + 112 = 240.
            cb[cy * chromaWidth + cx] = clampByte(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0);
            cr[cy * chromaWidth + cx] = clampByte(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0);
        }
}
