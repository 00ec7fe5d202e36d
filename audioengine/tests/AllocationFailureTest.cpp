// Every allocation of a whole play-through fails in turn: each call must give null (or carry on
// without the part that failed), and nothing may leak.

#include "audioengine/tests/AudTestSupport.h"

#include "platform/xaudio2/XAudio2Output.h"
#include "tools/audiofiles/OggFileWriter.h"
#include "tools/audiofiles/WavFileWriter.h"

#include <cstdlib>
#include <set>

namespace
{

// State behind the allocator table for one run: which request fails, how many were made and which
// blocks are still out.
struct FailingHeap
{
    long long failAt = -1; // the allocation number that fails; -1: none
    // Counts calls to Allocate and Reallocate together, the failing one included; Free does not
    // count.
    long long count = 0;
    bool failed = false;
    // Blocks handed out and not yet freed; whatever remains after a run is a leak.
    std::set<void*> live;
};

// Global because the functions of the allocator table receive no context pointer.
FailingHeap gHeap;

bool ShouldFail()
{
    // Counting before comparing numbers the requests from 1. With failAt 3, requests 1 and 2
    // succeed, 3 fails and 4 succeeds again, so each run has a single failure. The default of -1
    // never matches.
    if (++gHeap.count == gHeap.failAt)
    {
        gHeap.failed = true;
        return true;
    }
    return false;
}

void* Allocate(std::size_t size)
{
    if (ShouldFail())
        return nullptr;
    void* p = std::malloc(size);
    gHeap.live.insert(p);
    return p;
}

void* Reallocate(void* pointer, std::size_t size)
{
    // Refusing before realloc is called leaves the old block valid and still listed in live, as a
    // real failed realloc would.
    if (ShouldFail())
        return nullptr;
    void* p = std::realloc(pointer, size);
    if (p)
    {
        gHeap.live.erase(pointer);
        gHeap.live.insert(p);
    }
    return p;
}

void Free(void* pointer)
{
    // A null pointer passes through harmlessly: nothing is erased and free ignores it.
    gHeap.live.erase(pointer);
    std::free(pointer);
}

const AudAllocTable kFailingTable{Allocate, Reallocate, Free};

// Nothing is checked between the steps on purpose. When an early allocation fails, its null
// travels through the later create and release calls, which have to take it and end in a null
// sound.
AudSound* DecodeFromMemory(const std::string& bytes, const char* extension)
{
    AudMemory* block = AudMemoryCreate(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    AudDataSource* data = AudDataSourceCreateMemory(block);
    AudMemoryRelease(block);
    AudSampleSource* reader = AudSampleSourceCreateForExtension(data, extension);
    AudDataSourceRelease(data);
    AudSound* sound = AudSoundCreateFromSampleSource(reader);
    AudSampleSourceRelease(reader);
    return sound;
}

// One complete life of the engine: manager, two decoded sounds, a looping, a plain and a streamed
// voice, updates and teardown. Any pointer in it may be null, depending on which allocation
// failed.
void PlayThrough(const std::string& ogg, const std::string& wav)
{
    AudManager* manager = AudManagerCreate(3, kAudPolicyCallerPumped, 4, 512);
    AudSound* music = DecodeFromMemory(ogg, "ogg");
    AudSound* effect = DecodeFromMemory(wav, "wav");
    if (manager)
    {
        AudMixer* mixer = AudManagerGetMixer(manager);
        AudSampleSource* loop = nullptr;
        AudHandle* looping = AudHandleCreate(mixer, music, nullptr, nullptr, &loop);
        AudHandle* once = AudHandleCreate(mixer, effect, nullptr, nullptr, nullptr);
        AudSampleSource* streamed = nullptr;
        AudHandle* buffered = nullptr;
        if (effect)
        {
            AudSampleSource* inner = AudSampleSourceCreateSound(effect);
            streamed = inner ? AudSampleSourceCreateStream(AudManagerGetStreamManager(manager), inner, 256)
                             : nullptr;
            // The stream source keeps its own reference to the inner one, and the handle below
            // does the same with the stream, so both local references are dropped as soon as they
            // are passed on.
            AudSampleSourceRelease(inner);
            buffered = streamed ? AudMixerCreateHandle(mixer, streamed) : nullptr;
            AudSampleSourceRelease(streamed);
        }
        for (AudHandle* handle : {looping, once, buffered})
        {
            if (handle)
            {
                AudHandleSetParam(handle, kAudParamPitch, 1.3f);
                AudHandlePlay(handle);
            }
        }
        AudManagerUpdate(manager);
        AudManagerUpdate(manager);
        for (AudHandle* handle : {looping, once, buffered})
        {
            if (handle)
                AudHandleDestroy(handle);
        }
        AudSampleSourceRelease(loop);
        // This update runs after the handles are destroyed, so cleaning up voices is also covered
        // before the manager goes.
        AudManagerUpdate(manager);
    }
    AudManagerDestroy(manager);
    AudSoundRelease(music);
    AudSoundRelease(effect);
}

TEST(AllocationFailure, EveryAllocationOfAPlayThroughMayFail)
{
    XAudio2SetOutputOverride("null");
    // Both files are encoded once and reused, so every run decodes the same bytes.
    const std::string ogg = audiofiles::OggVorbisBytes(audiofiles::SineClip(44100, 2, 3000, 440.0f, 0.3f));
    const std::string wav =
        audiofiles::WavBytes(audiofiles::PcmWav(22050, 1, 16, std::vector<std::int32_t>(900, 5)));
    AudInitialize(&kFailingTable);
    long long runs = 0;
    // Moves the failure one request further each time until a run completes without reaching it.
    // If a play-through made 40 requests, runs 1 to 40 would each lose one, and run 41 would fail
    // nothing and end the loop.
    for (long long n = 1;; ++n)
    {
        // A fresh heap resets the count, the failed flag and the live set; without it the
        // numbering would continue from the run before.
        gHeap = FailingHeap{};
        gHeap.failAt = n;
        PlayThrough(ogg, wav);
        // Also checked on the last run, where nothing failed, so an ordinary play-through must not
        // leak either.
        ASSERT_TRUE(gHeap.live.empty())
            << "allocation " << n << " failed and " << gHeap.live.size() << " blocks leaked";
        ++runs;
        if (!gHeap.failed)
            break;
    }
    // Guards against a loop that ends early because the play-through did almost nothing: more than
    // 30 runs means at least 30 different requests were made to fail.
    EXPECT_GT(runs, 30);
    AudShutdown();
    XAudio2SetOutputOverride("");
}

} // namespace
