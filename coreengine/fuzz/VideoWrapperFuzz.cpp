/*
 * Writes the input to a scratch clip file and plays it by two routes: a wrapper that opens the
 * file itself, and an instance created from a preloaded source. Each route that succeeds runs
 * through Play, where Require aborts the process if the time stops being finite or the frame index
 * leaves the clip. The input's last byte doubles as the seed for the jumps.
 */
#include "coreengine/fuzz/VideoWrapperFuzz.h"

#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void Play(CVideoWrapper& video, std::uint8_t seed)
{
    for (std::uint32_t mode :
         {CVideoWrapper::kPlayOnce, CVideoWrapper::kPlayPingPong, CVideoWrapper::kPlayLoop})
    {
        video.SetPlayMode(mode);
        for (int step = 0; step < 12; ++step)
        {
            video.Update(1);
            Require(std::isfinite(video.GetTime()));
            // A clip without frames has no valid index to compare with, so only the lower bound
            // applies to it.
            Require(video.GetCurrentFrame() >= 0 &&
                    (video.GetFrameCount() == 0 ||
                     static_cast<std::uint32_t>(video.GetCurrentFrame()) < video.GetFrameCount()));
        }
        // Seeds 0 to 255 give times from -20 to 74.35; those below 55 land before the start.
        video.SetTime(static_cast<float>(seed) * 0.37f - 20.0f);
        video.Update(0);
        video.SetSpeed(-2.0f);
        video.Update(1);
        video.SetSpeed(1.0f);
        video.SetFrame(seed);
        video.Update(0);
    }
}
} // namespace

int VideoWrapperFuzzOne(const std::uint8_t* data, std::size_t size)
{
    // The clip goes through a file, as the game opens clips; in memory (/dev/shm) where the system
    // has one, so that no input costs a write to the disk.
    static const std::filesystem::path folder = []
    {
        std::error_code error;
        return std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                                : std::filesystem::temp_directory_path();
    }();
    // The process id keeps fuzzers running side by side from overwriting each other's clip.
    const std::filesystem::path path = folder / ("re-video-fuzz-" + std::to_string(getpid()) + ".zvd");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened below.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::uint8_t seed = size ? data[size - 1] : 0;
    {
        auto video = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
        if (video->Open("Fuzz.zvd", path.string().c_str(), 2, 0))
            Play(*video, seed);
        auto source = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
        if (source->Preload("Fuzz.zvd", path.string().c_str()))
        {
            // Declared in the inner scope, so the instance is destroyed before the source it was
            // made from.
            std::unique_ptr<CVideoWrapper> instance(CreateVideoInstance(source.get()));
            if (instance)
            {
                Play(*instance, seed);
                instance->CreateInstance(source.get(), 1); // re-pointed at the same clip
                // The cast wraps seed 255 to 0.
                Play(*instance, static_cast<std::uint8_t>(seed + 1));
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}

#if defined(RE_FUZZ_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return VideoWrapperFuzzOne(data, size);
}
#endif
