// re-zvdenc: encodes the sample clips of a manifest into the Data/ tree (several at once), or one clip
// given on the command line.

#include "tools/zvdenc/ClipEncoder.h"
#include "tools/zvdenc/ClipManifest.h"
#include "tools/zvdenc/TextRaster.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{
void Usage()
{
    std::fprintf(
        stderr,
        "usage: re-zvdenc --manifest FILE --data DIR [--stamp FILE] [--jobs N] [--font TTF]\n"
        "       re-zvdenc --out FILE.zvd --size WxH --frames N [--alpha] [--inter] [--audio] [--font TTF]\n"
        "Encodes procedural sample clips (title, frame number, moving shapes) with the game's codec.\n");
}

// Makes the missing parent folders first. An error there is not reported by itself: the open then
// fails, the write does nothing, and the stream's state gives false.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Encodes all clips of the manifest on several threads that share one text raster. A clip that
// fails does not stop the others; the result is 1 if the manifest was bad or at least one clip
// failed.
int EncodeManifest(const std::string& manifestPath, const std::string& dataDir, const std::string& stamp,
                   unsigned jobs, const CTextRaster& text)
{
    std::ifstream in(manifestPath);
    const std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<TClipEntry> clips;
    std::string error;
    if (manifest.empty() || !ParseClipManifest(manifest, clips, error))
    {
        // An empty error means that the parser never ran, because the manifest was missing or
        // empty.
        std::fprintf(stderr, "re-zvdenc: %s: %s\n", manifestPath.c_str(),
                     error.empty() ? "cannot read" : error.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> bytes{0};
    std::atomic<bool> failed{false};
    auto worker = [&]
    {
        // The atomic counter hands each index to exactly one worker, so the clip list needs no
        // lock. With 5 clips and 2 workers, one may take 0, 2 and 3 and the other 1 and 4; each
        // then draws an index past the end and stops.
        for (std::size_t i = next++; i < clips.size(); i = next++)
        {
            const std::vector<std::uint8_t> stream = EncodeClip(clips[i], TClipEncoding{}, text);
            if (stream.empty() || !WriteFile(std::filesystem::path(dataDir) / clips[i].path, stream))
            {
                std::fprintf(stderr, "re-zvdenc: cannot encode %s\n", clips[i].path.c_str());
                failed = true;
            }
            bytes += stream.size();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t)
        threads.emplace_back(worker);
    // The workers hold references to this function's locals, so they must all be joined before it
    // returns and before the totals are read.
    for (std::thread& t : threads)
        t.join();
    if (failed)
        return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("re-zvdenc: %zu clips, %.1f MB in %.1f s\n", clips.size(), static_cast<double>(bytes) / 1e6,
                seconds);
    // The stamp is written only after full success; a failed run leaves an earlier stamp
    // untouched.
    if (!stamp.empty())
        std::ofstream(stamp) << clips.size() << " clips\n";
    return 0;
}
} // namespace

// Exit codes are 0 for success, 1 when the font, the manifest or a clip fails, and 2 for a wrong
// command line. The font is loaded before the mode is chosen, so both modes need one.
int main(int argc, char** argv)
{
    std::string manifest, data, stamp, out, font = kSampleArtFont;
    TClipEntry single;
    // hardware_concurrency may return 0 when the count is unknown, which the clamp turns into 1. A
    // machine with 16 threads gets 4; --jobs may go higher.
    unsigned jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option that lacks its value matches no branch below and ends in the usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--manifest" && hasValue)
            manifest = argv[++i];
        else if (arg == "--data" && hasValue)
            data = argv[++i];
        else if (arg == "--stamp" && hasValue)
            stamp = argv[++i];
        else if (arg == "--jobs" && hasValue)
            jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (arg == "--font" && hasValue)
            font = argv[++i];
        else if (arg == "--out" && hasValue)
            out = argv[++i];
        else if (arg == "--size" && hasValue)
            std::sscanf(argv[++i], "%ux%u", &single.width, &single.height);
        else if (arg == "--frames" && hasValue)
            single.frames = static_cast<std::uint32_t>(std::atoi(argv[++i]));
        else if (arg == "--alpha")
            single.alpha = true;
        else if (arg == "--inter")
            single.inter = true;
        else if (arg == "--audio")
            single.audio = true;
        else
        {
            Usage();
            return 2;
        }
    }
    const CTextRaster text(font);
    if (!text.IsValid())
    {
        std::fprintf(stderr, "re-zvdenc: cannot read the font %s\n", font.c_str());
        return 1;
    }
    // Manifest mode needs both options; with only one of them the checks for a single clip apply.
    if (!manifest.empty() && !data.empty())
        return EncodeManifest(manifest, data, stamp, jobs, text);
    // The command line bypasses the manifest parser, so its size rules are repeated here. Numbers
    // that could not be read remain 0: "--size 64" leaves the height at 0 and is refused.
    if (out.empty() || single.frames == 0 || single.width == 0 || single.height == 0 || single.width % 16 ||
        single.height % 16)
    {
        Usage();
        return 2;
    }
    // The path also selects the audio coding, so another output name can change the coding of the
    // sound.
    single.path = out;
    const std::vector<std::uint8_t> stream = EncodeClip(single, TClipEncoding{}, text);
    if (stream.empty() || !WriteFile(out, stream))
    {
        std::fprintf(stderr, "re-zvdenc: cannot encode %s\n", out.c_str());
        return 1;
    }
    return 0;
}
