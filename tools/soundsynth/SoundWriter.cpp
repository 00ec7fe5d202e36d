/*
 * Renders, encodes and writes the sound set with a pool of threads. The workers share the
 * read-only file list and an atomic index, and record failures under a mutex. After a failure the
 * remaining files are still tried.
 */
#include "tools/soundsynth/SoundWriter.h"

#include "tools/audiofiles/OggFileWriter.h"
#include "tools/audiofiles/WavFileWriter.h"
#include "tools/soundsynth/SoundSet.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace soundsynth
{

namespace
{
// Small files with plainly audible content.
constexpr float kQuality = 0.1f;
} // namespace

std::string EncodeSound(const std::vector<float>& samples, int serial)
{
    audiofiles::OggClip clip{kSampleRate, 1, samples};
    return audiofiles::OggVorbisBytes(clip, kQuality, serial);
}

bool WriteSoundSet(const std::filesystem::path& dataFolder, int jobs, std::string& error)
{
    const std::vector<TSoundFile> files = BuildSoundSet();
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::string failure;
    auto work = [&]
    {
        // The atomic increment hands each index to exactly one thread.
        for (std::size_t i = next++; i < files.size(); i = next++)
        {
            const TSoundFile& file = files[i];
            const std::filesystem::path path = dataFolder / file.path;
            const std::string bytes = EncodeSound(file.render(), SerialOf(file.path));
            // A folder that can't be made shows up as a failed write below.
            std::error_code ignored;
            std::filesystem::create_directories(path.parent_path(), ignored);
            if (bytes.empty() || !audiofiles::WriteBytesToFile(path.string(), bytes))
            {
                std::lock_guard<std::mutex> lock(failureLock);
                failure = "cannot write " + path.string();
            }
        }
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread works too: 4 jobs spawn 3 threads.
    for (int t = 1; t < std::max(1, jobs); ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    // No lock is needed once the workers are joined.
    error = failure;
    return failure.empty();
}

} // namespace soundsynth
