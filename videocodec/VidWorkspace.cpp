// The working buffer and inflater that decoders without private buffers share, the spin lock that
// guards them on request, and the count of open decoders that frees them with the last one.

#include "videocodec/VidDecoderState.h"
#include "videocodec/VidInflate.h"
#include "videocodec/VidMemory.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

namespace
{
struct TSharedWorkspace
{
    std::mutex bookkeeping; // open and close only
    TVidWorkspace workspace;
    std::uint32_t openDecoders = 0;
    // 0 when free, 1 while a decoder with kVidSpinLock holds the workspace.
    std::atomic<int> lockWord{0};
};

TSharedWorkspace& Shared()
{
    static TSharedWorkspace shared;
    return shared;
}

bool UsesPrivate(const TVidDecoder* decoder)
{
    return (decoder->nFlags & kVidPrivateBuffers) != 0;
}

// Call with the bookkeeping mutex held. The buffer only grows, and its contents are not carried
// over. The new block is allocated before the old one is freed, so a failure leaves the old buffer
// and size in place.
bool GrowShared(TVidWorkspace& shared, std::uint32_t size)
{
    if (!shared.pInflater)
        shared.pInflater = VidCreateInflater();
    if (!shared.pInflater)
        return false;
    if (shared.nSize >= size)
        return true;
    auto* buffer = static_cast<std::uint8_t*>(VidAlignedAlloc(size, 16));
    if (!buffer)
        return false;
    VidAlignedFree(shared.pBuffer);
    shared.pBuffer = buffer;
    shared.nSize = size;
    return true;
}
} // namespace

int VidRegisterDecoder(TVidDecoder* decoder)
{
    if (UsesPrivate(decoder))
    {
        decoder->Private.pBuffer = static_cast<std::uint8_t*>(VidAlignedAlloc(decoder->nWorkSize, 16));
        decoder->Private.nSize = decoder->Private.pBuffer ? decoder->nWorkSize : 0;
        decoder->Private.pInflater = VidCreateInflater();
        // When one of the two allocations fails, the other stays in Private, where
        // VidUnregisterDecoder finds it to free.
        return decoder->Private.pBuffer && decoder->Private.pInflater ? 1 : 0;
    }
    TSharedWorkspace& shared = Shared();
    std::lock_guard<std::mutex> held(shared.bookkeeping);
    if (!GrowShared(shared.workspace, decoder->nWorkSize))
        return 0;
    ++shared.openDecoders;
    return 1;
}

void VidUnregisterDecoder(TVidDecoder* decoder)
{
    if (UsesPrivate(decoder))
    {
        VidAlignedFree(decoder->Private.pBuffer);
        VidDestroyInflater(decoder->Private.pInflater);
        decoder->Private = TVidWorkspace{};
        return;
    }
    TSharedWorkspace& shared = Shared();
    std::lock_guard<std::mutex> held(shared.bookkeeping);
    // The zero test comes first so that the unsigned count cannot wrap. With two decoders open,
    // the first close lowers the count to 1 and returns, and the second goes on to free.
    if (shared.openDecoders == 0 || --shared.openDecoders > 0)
        return;
    VidAlignedFree(shared.workspace.pBuffer);
    VidDestroyInflater(shared.workspace.pInflater);
    // The reset to size 0 and null pointers makes the next VidRegisterDecoder allocate afresh.
    shared.workspace = TVidWorkspace{};
}

TVidWorkspace* VidAcquireWorkspace(TVidDecoder* decoder)
{
    if (UsesPrivate(decoder))
        return &decoder->Private;
    if (decoder->nFlags & kVidSpinLock)
    {
        std::atomic<int>& word = Shared().lockWord;
        // exchange returns the previous value, so the loop ends for the one thread that swapped a
        // 0 for its 1. The acquire pairs with the release store in VidReleaseWorkspace, making the
        // last holder's writes visible.
        while (word.exchange(1, std::memory_order_acquire) != 0)
        {
        }
    }
    return &Shared().workspace;
}

void VidReleaseWorkspace(TVidDecoder* decoder)
{
    if (!UsesPrivate(decoder) && (decoder->nFlags & kVidSpinLock))
        Shared().lockWord.store(0, std::memory_order_release);
}

int VidAllocPlane(TVidPlane* plane, std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel)
{
    *plane = TVidPlane{};
    const std::size_t bytes = static_cast<std::size_t>(width) * height * bytesPerPixel;
    // An empty plane still gets 16 bytes, so it has a real pointer and null can mean failure.
    // Width and height must fit the 16-bit fields set below.
    plane->pData = static_cast<std::uint8_t*>(VidAlignedAlloc(bytes ? bytes : 16, 16));
    if (!plane->pData)
        return 0;
    plane->nWidth = static_cast<std::uint16_t>(width);
    plane->nHeight = static_cast<std::uint16_t>(height);
    plane->nBytesPerPixel = static_cast<std::uint8_t>(bytesPerPixel);
    plane->bOwnsData = 1;
    return 1;
}

// Wrapped memory is left to its owner. Clearing the plane makes a second call harmless.
void VidFreePlane(TVidPlane* plane)
{
    if (plane->bOwnsData)
        VidAlignedFree(plane->pData);
    *plane = TVidPlane{};
}

std::int64_t VidClockNowMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when the wall clock is set, so only differences between two
    // readings have meaning.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
