// Opening and closing decoders: the header and frame index checks, the tables, pictures and buffers.

#include "videocodec/VidDecoderState.h"
#include "videocodec/VidMemory.h"
#include "videocodec/VidTables.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// 128 bytes, the room for 64 values of 16 bits.
constexpr std::uint32_t kBlockBytes = 64 * sizeof(std::int16_t);

std::uint8_t* AllocBytes(std::size_t size)
{
    // An empty request still gets 16 bytes, so a null result means failure even when a stream has
    // no frames.
    return static_cast<std::uint8_t*>(VidAlignedAlloc(size ? size : 16, 16));
}

bool ReadStream(TVidStream& stream, std::uint32_t position, void* out, std::uint32_t size)
{
    // The position is checked first so the subtraction cannot go below zero. Adding instead could
    // wrap: 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits.
    if (position > stream.nLength || size > stream.nLength - position)
        return false;
    if (stream.pMemory)
    {
        std::memcpy(out, stream.pMemory + position, size);
        return true;
    }
    // OpenStream caps file lengths at 0x7FFFFFFF, so the position fits a long even where long has
    // 32 bits. Each read seeks first and does not depend on where the last one ended.
    auto* file = static_cast<std::FILE*>(stream.pFile);
    return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0 &&
           std::fread(out, 1, size, file) == size;
}

// The flag decides what source is: the stream's bytes, which are not copied and must outlive the
// decoder, or a file path, in which case memorySize is ignored.
bool OpenStream(TVidStream& stream, const void* source, std::uint32_t flags, std::uint32_t memorySize)
{
    if (flags & kVidMemorySource)
    {
        stream.pMemory = static_cast<const std::uint8_t*>(source);
        stream.nLength = memorySize;
        return stream.pMemory != nullptr;
    }
    std::FILE* file = std::fopen(static_cast<const char*>(source), "rb");
    if (!file)
        return false;
    // Stored before anything else can fail, so that VidClose closes the file on the error path.
    stream.pFile = file;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file);
    // A failed ftell becomes length 0, which makes the header read fail afterwards.
    stream.nLength = size < 0 ? 0 : static_cast<std::uint32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
    return true;
}

bool ValidHeader(const TVidDecoder* d)
{
    const std::uint8_t* h = d->Header;
    float fps = 0.0f;
    // Copied out because the header bytes need not be aligned for a float. A NaN rate fails both
    // range comparisons and is rejected.
    std::memcpy(&fps, h + zvd::kFpsOffset, sizeof fps);
    const std::uint32_t width = zvd::ReadU16(h + zvd::kWidthOffset);
    const std::uint32_t height = zvd::ReadU16(h + zvd::kHeightOffset);
    return std::memcmp(h, zvd::kMagic, 3) == 0 && fps >= zvd::kMinFramesPerSecond &&
           fps <= zvd::kMaxFramesPerSecond && width % 16 == 0 && height % 16 == 0 &&
           zvd::GeometryOf(width, height).lumaBlocks <= zvd::kMaxLumaBlocks;
}

// Every frame must start inside the stream behind the index, and the first must be a key frame.
bool ValidIndex(const TVidDecoder* d)
{
    // The index is followed by a 4-byte chunk field, so with 10 frames the first one may start 44
    // bytes after the header. The sum is 64-bit so that a large count cannot wrap it.
    const std::uint64_t firstFrame = zvd::kHeaderSize + 4ull * d->nFrameCount + 4;
    if (firstFrame > d->nStreamLength)
        return false;
    for (std::uint32_t i = 0; i < d->nFrameCount; ++i)
    {
        // An index entry carries the key-frame bit beside the offset, so the flag is masked off
        // before comparing.
        const std::uint32_t offset = d->pFrameIndex[i] & zvd::kOffsetMask;
        if (offset < firstFrame || offset >= d->nStreamLength)
            return false;
    }
    return d->nFrameCount == 0 || (d->pFrameIndex[0] & zvd::kKeyFrameBit) != 0;
}

bool ReadIndex(TVidDecoder* d)
{
    d->nFrameCount = zvd::ReadU32(d->Header + zvd::kFrameCountOffset);
    // Limits the count by the stream's own length before memory is requested, and keeps 4 *
    // nFrameCount within 32 bits below. The subtraction relies on VidOpen having checked that the
    // stream is longer than the header.
    if (d->nFrameCount > (d->nStreamLength - zvd::kHeaderSize) / 4)
        return false;
    d->pFrameIndex = reinterpret_cast<std::uint32_t*>(AllocBytes(4ull * d->nFrameCount));
    std::uint8_t chunkField[4];
    if (!d->pFrameIndex || !ReadStream(d->Stream, zvd::kHeaderSize, d->pFrameIndex, 4 * d->nFrameCount) ||
        !ReadStream(d->Stream, zvd::kHeaderSize + 4 * d->nFrameCount, chunkField, 4))
        return false;
    // The entries were read as raw bytes; each is decoded in place into a host integer.
    for (std::uint32_t i = 0; i < d->nFrameCount; ++i)
        d->pFrameIndex[i] = zvd::ReadU32(reinterpret_cast<const std::uint8_t*>(&d->pFrameIndex[i]));
    d->nMaxChunk = zvd::ReadU32(chunkField);
    return ValidIndex(d);
}

// The maximum chunk of the format, bounded by what a frame of this size can use so that a lying
// header cannot make the decoder allocate without limit.
void SizeBuffers(TVidDecoder* d)
{
    const zvd::TPlaneGeometry& g = d->Geometry;
    std::uint64_t chunk = d->nMaxChunk;
    // A stream that declares no maximum gets width x size factor x height. If that is 0 too, the
    // fallback below applies.
    if (chunk == 0)
        chunk = std::uint64_t{g.lumaWidth} * d->Header[zvd::kSizeFactorOffset] * g.lumaHeight;
    if (d->bInter && chunk < 9ull * g.lumaBlocks)
        chunk = 9ull * g.lumaBlocks;
    if (chunk == 0)
        chunk = zvd::kFallbackChunk;
    // Alpha doubles the luma count and there are two chroma planes: 1200 luma and 300 chroma
    // blocks with alpha make 2400 + 600 = 3000.
    const std::uint64_t blocks = std::uint64_t{g.lumaBlocks} * (d->bAlpha ? 2 : 1) + 2ull * g.chromaBlocks;
    const std::uint64_t inflated = zvd::kBlockValues + blocks * (1 + 2 * zvd::kBlockValues);
    const std::uint64_t side = g.lumaBlocks + g.chromaBlocks + 2ull * zvd::BitmapBytes(g.lumaBlocks) + 16;
    const std::uint64_t useful = inflated > side ? inflated : side;
    d->nMaxChunk = static_cast<std::uint32_t>(chunk > 0xFFFFFFFFull ? 0xFFFFFFFFull : chunk);
    d->nMaxInflated = static_cast<std::uint32_t>(inflated);
    // The smaller of the declared chunk and the useful size wins, but room for one block's values
    // is kept even when the chunk is tiny.
    d->nWorkSize = static_cast<std::uint32_t>(chunk < useful ? chunk : useful);
    if (d->nWorkSize < zvd::kBlockValues)
        d->nWorkSize = zvd::kBlockValues;
    const std::uint64_t frameBytes = chunk < d->nStreamLength ? chunk : d->nStreamLength;
    // A memory source gets no frame buffer because its bytes are already addressable;
    // VidPrepareDecoder then skips that allocation.
    d->nFrameBufferSize = d->Stream.pMemory ? 0 : static_cast<std::uint32_t>(frameBytes);
}

// The alpha plane is allocated whether or not the stream has alpha. If a later plane fails, the
// earlier ones stay in the picture for VidClose to free.
bool AllocPicture(TVidPicture& p, const zvd::TPlaneGeometry& g)
{
    return VidAllocPlane(&p.Luma, g.lumaWidth, g.lumaHeight, 1) &&
           VidAllocPlane(&p.Alpha, g.lumaWidth, g.lumaHeight, 1) &&
           VidAllocPlane(&p.Cb, g.chromaWidth, g.chromaHeight, 1) &&
           VidAllocPlane(&p.Cr, g.chromaWidth, g.chromaHeight, 1);
}

void FreePicture(TVidPicture& p)
{
    VidFreePlane(&p.Luma);
    VidFreePlane(&p.Alpha);
    VidFreePlane(&p.Cb);
    VidFreePlane(&p.Cr);
}

bool AllocInterState(TVidDecoder* d)
{
    const zvd::TPlaneGeometry& g = d->Geometry;
    d->pCopyLuma = AllocBytes(g.lumaBlocks);
    d->pCopyChroma = AllocBytes(g.chromaBlocks);
    d->pMotionLuma = reinterpret_cast<std::int8_t*>(AllocBytes(2ull * g.lumaBlocks));
    d->pMotionChroma = reinterpret_cast<std::int8_t*>(AllocBytes(2ull * g.chromaBlocks));
    if (!d->pCopyLuma || !d->pCopyChroma || !d->pMotionLuma || !d->pMotionChroma)
        return false;
    // Allocated memory arrives zeroed, which the motion vectors keep at two bytes per block; the
    // copy maps must start at 0xFF instead.
    std::memset(d->pCopyLuma, 0xFF, g.lumaBlocks);
    std::memset(d->pCopyChroma, 0xFF, g.chromaBlocks);
    return true;
}
} // namespace

// Expects a checked header and a known stream length. A return of 0 can leave some buffers
// allocated; they stay in the decoder, and the caller releases them with VidClose.
int VidPrepareDecoder(TVidDecoder* d)
{
    const std::uint8_t* h = d->Header;
    d->Geometry = zvd::GeometryOf(zvd::ReadU16(h + zvd::kWidthOffset), zvd::ReadU16(h + zvd::kHeightOffset));
    d->bAlpha = h[zvd::kAlphaOffset] != 0 ? 1 : 0;
    d->bInter = zvd::ReadU16(h + zvd::kInterOffset) != 0 ? 1 : 0;
    d->bAudio = zvd::ReadU32(h + zvd::kAudioPresentOffset) != 0 ? 1 : 0;
    VidBuildQuantTables(h[zvd::kQualityOffset], d->LumaQuant, d->ChromaQuant);
    // Placed after the geometry and flags it reads, and before the allocations that use its sizes.
    SizeBuffers(d);
    const zvd::TPlaneGeometry& g = d->Geometry;
    // Only inter streams get a second picture.
    if (!AllocPicture(d->Pictures[0], g) || (d->bInter && !AllocPicture(d->Pictures[1], g)))
        return 0;
    if ((d->nFlags & kVidRgbaOutput) && !VidAllocPlane(&d->Rgba, g.lumaWidth, g.lumaHeight, 4))
        return 0;
    if (d->bAudio)
    {
        d->nAudioCapacity = zvd::kMaxInflatedAudio;
        d->pAudio = AllocBytes(d->nAudioCapacity);
        d->pAudioSecond = AllocBytes(d->nAudioCapacity);
        if (!d->pAudio || !d->pAudioSecond)
            return 0;
    }
    for (int i = 0; i < 4; ++i)
    {
        // Maps 1 and 2 have one byte per chroma block, maps 0 and 3 one per luma block.
        d->ChangeMaps[i] = AllocBytes(i == 1 || i == 2 ? g.chromaBlocks : g.lumaBlocks);
        if (!d->ChangeMaps[i])
            return 0;
    }
    d->nBlockCapacity = g.lumaBlocks;
    d->pBlocks = reinterpret_cast<std::int16_t*>(AllocBytes(std::size_t{kBlockBytes} * g.lumaBlocks));
    if (!d->pBlocks || (d->bInter && !AllocInterState(d)))
        return 0;
    if (d->nFrameBufferSize && !(d->pFrameBuffer = AllocBytes(d->nFrameBufferSize)))
        return 0;
    d->nUserCapacity = zvd::kMaxUserEntries;
    d->nClockStartMs = VidClockNowMs();
    d->nLastReadingMs = d->nClockStartMs;
    // Registration comes last, so a decoder that failed earlier was not registered. The stored
    // result also tells VidClose whether to undo it.
    d->bRegistered = static_cast<std::uint8_t>(VidRegisterDecoder(d));
    return d->bRegistered;
}

TVidDecoder* VidOpen(const void* source, std::uint32_t flags, std::uint32_t memorySize)
{
    if (!source)
        return nullptr;
    // Zero-filled, so every pointer starts null and VidClose can run after a failure at any step.
    auto* d = static_cast<TVidDecoder*>(VidAlignedAlloc(sizeof(TVidDecoder), 16));
    if (!d)
        return nullptr;
    d->nFlags = flags;
    // Evaluation stops at the first failure, so the header is not checked unless it was read in
    // full.
    bool ok = OpenStream(d->Stream, source, flags, memorySize) &&
              ReadStream(d->Stream, 0, d->Header, zvd::kHeaderSize) && ValidHeader(d);
    if (ok && (flags & kVidMemorySource))
    {
        const std::uint32_t declared = zvd::ReadU32(d->Header + zvd::kStreamLengthOffset);
        // The declared length can only shorten the stream: with 5000 bytes supplied, 4200 declared
        // gives 4200 and 9000 declared gives 5000. It must happen before the index is checked
        // against the length.
        d->Stream.nLength = declared < d->Stream.nLength ? declared : d->Stream.nLength;
    }
    d->nStreamLength = d->Stream.nLength;
    ok = ok && d->nStreamLength >= zvd::kHeaderSize + 4 && ReadIndex(d) && VidPrepareDecoder(d);
    if (!ok)
    {
        VidClose(d);
        return nullptr;
    }
    return d;
}

// Also the cleanup for a half-opened decoder. The bytes of a memory source stay with the caller.
void VidClose(TVidDecoder* d)
{
    if (!d)
        return;
    // Done while the decoder and its buffers still exist.
    if (d->bRegistered || (d->nFlags & kVidPrivateBuffers))
        VidUnregisterDecoder(d);
    if (d->Stream.pFile)
        std::fclose(static_cast<std::FILE*>(d->Stream.pFile));
    FreePicture(d->Pictures[0]);
    FreePicture(d->Pictures[1]);
    VidFreePlane(&d->Rgba);
    for (std::uint8_t* map : d->ChangeMaps)
        VidAlignedFree(map);
    VidAlignedFree(d->pFrameIndex);
    VidAlignedFree(d->pFrameBuffer);
    VidAlignedFree(d->pAudio);
    VidAlignedFree(d->pAudioSecond);
    VidAlignedFree(d->pBlocks);
    VidAlignedFree(d->pCopyLuma);
    VidAlignedFree(d->pCopyChroma);
    VidAlignedFree(d->pMotionLuma);
    VidAlignedFree(d->pMotionChroma);
    // Last, because the pointers freed above are stored in this block.
    VidAlignedFree(d);
}
