// Sharing game clips over the local service, each beside its yardstick in the same run (medians of
// runs that alternate):
// - compressing a 1.5 MB clip as an upload does, against zlib's compress2 at level 9 alone: within 1.1x;
// - downloading it (request, the pump that delivers it, the read and the inflate into an empty
//   stream), against reading its cloud file and inflating it: within 1.2x;
// - the main thread's part of sharing a two-minute clip (writing the clip out and handing it to the
//   upload, then the pumps that write the compressed cloud file and share it; the compression runs on
//   a worker): under 16.7 ms, one frame.
#include "coreengine/FileIO/ZipCompress.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/steam/LocalServiceAccess.h"
#include "platform/steam/LocalServiceConfig.h"
#include "platform/steam/OnlineStore.h"
#include "powder/Online/OnlineResults.h"
#include "powder/Online/SteamClient.h"
#include "powder/Online/SteamFunctions.h"
#include "powder/bench/BenchClip.h"
#include "powder/bench/BenchFolder.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// 1536 * 1024 is 1,572,864 bytes. It is a lower bound: the clip is built from whole minutes, so
// the real size is reported in the clip_bytes counter.
constexpr std::size_t kSharedClipBytes = 1536 * 1024;
constexpr int kUploadMinutes = 2;
constexpr double kCompressGoal = 1.1;
constexpr double kDownloadGoal = 1.2;
constexpr double kUploadGoalMs = 16.7;
// Bounds the wait for a result, so a transfer that never reports one ends as a failure instead of
// hanging the run.
constexpr int kMaxPumps = 100;

// Takes its own copy because it sorts. With an even count it picks the upper of the two middle
// values: 30 samples give index 15, the 16th smallest. An empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The local service on a fresh folder, its database in memory, the clip link of a bench level.
class CSharingService
{
public:
    // The order matters: the configuration is filled in and set before SteamInitialize, which
    // starts the service on it. The link that was set before is kept, so the destructor can put it
    // back.
    CSharingService()
    {
        m_Config.root = (m_Folder.Path() / "online").string();
        m_Config.bInMemoryDatabase = true;
        SetLocalServiceConfig(&m_Config);
        m_bRunning = SteamInitialize() == 1;
        m_pPreviousLink = SetClipGameLink(&m_Link);
    }
    // Undoes the constructor in reverse. The body runs before the members are destroyed, so the
    // folder, the configuration and the link all still exist while the service shuts down.
    ~CSharingService()
    {
        SetClipGameLink(m_pPreviousLink);
        SteamShutdown();
        SetLocalServiceConfig(nullptr);
    }
    // The service is given the addresses of m_Config and m_Link, and the destructor undoes global
    // state, so a copy would undo it twice.
    CSharingService(const CSharingService&) = delete;
    CSharingService& operator=(const CSharingService&) = delete;

    bool IsRunning() const { return m_bRunning; }
    // Call it only while the service runs, since the running store is dereferenced unchecked. The
    // folder is chosen by the low 32 bits of the local user's id.
    std::string CloudFile(const std::string& name) const
    {
        std::uint64_t id = 0;
        SteamGetLocalUser(&id);
        return GetRunningOnlineStore()->CloudFolder(static_cast<std::uint32_t>(id)) + "/" + name;
    }

private:
    // Declared first, so it is destroyed after the other members.
    CBenchFolder m_Folder{"re-clip-sharing"};
    TLocalServiceConfig m_Config;
    benchclip::CBenchClipLink m_Link;
    IClipGameLink* m_pPreviousLink = nullptr;
    bool m_bRunning = false;
};

// Negative means that no result has arrived yet. Set it back to -1 before starting each transfer;
// otherwise PumpUntilDone stops at once on the previous transfer's result.
int gLastResult = -1;

void NoteResult(int nResult, int /*nUserData*/)
{
    gLastResult = nResult;
}

// The pumps of the game's updates until the transfer in flight ends; an upload's worker is waited for
// first.
bool PumpUntilDone()
{
    // Waiting here keeps the limited pumps from being used up while the worker is still
    // compressing.
    gSteamClient.WaitForUploadCompression();
    for (int i = 0; i < kMaxPumps && gLastResult < 0; ++i)
        SteamUpdate();
    // If the pumps run out, the value is still -1 and the transfer counts as failed.
    return gLastResult == kOnlineDone;
}

// A clip of whole minutes at least `bytes` long, written out.
void WriteClipOfAtLeast(std::size_t bytes, CMemoryStream& out)
{
    CEventRecorder oneMinute(1, 0);
    benchclip::FillClip(oneMinute, 1);
    oneMinute.Serialize(out);
    // One minute is written out to learn its size; the floor of 1 keeps the division below from
    // dividing by zero.
    const std::size_t perMinute = std::max<std::size_t>(out.GetSize(), 1);
    CEventRecorder recorder(1, 0);
    // Rounds up to whole minutes. At 100,000 bytes a minute, 1,572,864 bytes need (1,572,864 +
    // 99,999) / 100,000 = 16 minutes.
    benchclip::FillClip(recorder, static_cast<int>((bytes + perMinute - 1) / perMinute));
    recorder.Serialize(out);
}

void Report(benchmark::State& state, const char* what, const std::vector<double>& ours,
            const std::vector<double>& yardstick, double goal)
{
    const double p50 = Median(ours);
    const double yardstickP50 = Median(yardstick);
    // A yardstick of zero gives a ratio of 0, which the verdict below counts as missed. With a
    // goal of 1.1, 54 ms against 50 ms is 1.08x and met, while 56 ms is 1.12x and missed.
    const double ratio = yardstickP50 > 0.0 ? p50 / yardstickP50 : 0.0;
    state.counters["p50_ms"] = p50;
    state.counters["yardstick_p50_ms"] = yardstickP50;
    state.counters["ratio"] = ratio;
    std::printf("%s %.3f ms, yardstick %.3f ms (medians): %.2fx, goal at most %.1fx: %s\n", what, p50,
                yardstickP50, ratio, goal, ratio > 0.0 && ratio <= goal ? "met" : "missed");
}

void BM_CompressSharedClip(benchmark::State& state)
{
    CSharingService service;
    CMemoryStream clip;
    WriteClipOfAtLeast(kSharedClipBytes, clip);
    std::vector<double> ours;
    std::vector<double> zlib;
    // compressBound gives the largest size compress2 can need. The buffer is allocated once,
    // outside the timed stretches.
    std::vector<Bytef> packed(compressBound(clip.GetSize()));
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        // Created inside the timed stretch, so the cost of growing the output counts towards our
        // side.
        CMemoryStream compressed;
        if (!ZipCompress(compressed, clip))
            state.SkipWithError("the clip did not compress");
        ours.push_back(MillisecondsSince(start));

        start = std::chrono::steady_clock::now();
        // compress2 reads the buffer's capacity from length and overwrites it with the compressed
        // size, so it is set anew in each iteration.
        uLongf length = packed.size();
        compress2(packed.data(), &length, clip.GetData(), clip.GetSize(), 9);
        benchmark::DoNotOptimize(packed.data());
        zlib.push_back(MillisecondsSince(start));
    }
    state.counters["clip_bytes"] = static_cast<double>(clip.GetSize());
    Report(state, "Compressing a 1.5 MB clip", ours, zlib, kCompressGoal);
}

void BM_DownloadSharedClip(benchmark::State& state)
{
    CSharingService service;
    if (!service.IsRunning())
    {
        state.SkipWithError("the local service did not start");
        return;
    }
    CMemoryStream clip;
    WriteClipOfAtLeast(kSharedClipBytes, clip);
    const std::size_t clipBytes = clip.GetSize();
    std::uint64_t handle = 0;
    // Reset before the call, not after it, so a result noted during the call would not be lost.
    gLastResult = -1;
    if (SteamUGCUpload(0, "Bench clip", nullptr, &clip, nullptr, &handle, NoteResult, 0) != kOnlineDone ||
        !PumpUntilDone())
    {
        state.SkipWithError("the clip could not be shared");
        return;
    }
    // The cloud file carries the name the clip was uploaded under.
    const std::string cloudFile = service.CloudFile("Bench clip");
    std::vector<double> ours;
    std::vector<double> direct;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        CMemoryStream target;
        gLastResult = -1;
        // Pumping starts only if the request was accepted. The size check then makes sure that the
        // whole clip arrived inflated, so a short download cannot pass as a fast one.
        if (SteamUGCDownload(0, handle, &target, NoteResult, 0) != kOnlineDone || !PumpUntilDone() ||
            target.GetSize() != clipBytes)
            state.SkipWithError("the download failed");
        ours.push_back(MillisecondsSince(start));

        start = std::chrono::steady_clock::now();
        std::ifstream file(cloudFile, std::ios::binary);
        const std::vector<Bytef> packed((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
        // zlib's uncompress does not grow its output, so the buffer gets the clip's known size.
        // Allocating it is timed, as is filling the empty stream on the other side.
        std::vector<Bytef> plain(clipBytes);
        uLongf length = plain.size();
        if (uncompress(plain.data(), &length, packed.data(), packed.size()) != Z_OK || length != clipBytes)
            state.SkipWithError("the cloud file did not inflate");
        benchmark::DoNotOptimize(plain.data());
        direct.push_back(MillisecondsSince(start));
    }
    state.counters["clip_bytes"] = static_cast<double>(clipBytes);
    Report(state, "Downloading a 1.5 MB clip", ours, direct, kDownloadGoal);
}

void BM_ShareTwoMinuteClip(benchmark::State& state)
{
    CSharingService service;
    if (!service.IsRunning())
    {
        state.SkipWithError("the local service did not start");
        return;
    }
    // Filled once, outside the loop; writing it out is part of the measured work and is repeated
    // for each upload.
    CEventRecorder recorder(1, 0);
    benchclip::FillClip(recorder, kUploadMinutes);
    std::vector<double> mainThread;
    std::vector<double> calls;
    std::vector<double> pumps;
    std::size_t clipBytes = 0;
    int nUpload = 0;
    for (auto _ : state)
    {
        // A new name for each upload gives each its own cloud file.
        const std::string name = "Bench upload " + std::to_string(nUpload++);
        std::uint64_t handle = 0;
        gLastResult = -1;
        const auto start = std::chrono::steady_clock::now();
        CMemoryStream clip;
        recorder.Serialize(clip);
        const int nResult = SteamUGCUpload(0, name.c_str(), nullptr, &clip, nullptr, &handle, NoteResult, 0);
        const double fCall = MillisecondsSince(start);
        calls.push_back(fCall);
        clipBytes = clip.GetSize();
        state.PauseTiming();
        // The worker's time is not the main thread's; the pumps that write and share the file are.
        gSteamClient.WaitForUploadCompression();
        const auto pumpStart = std::chrono::steady_clock::now();
        const bool bShared = nResult == kOnlineDone && PumpUntilDone();
        pumps.push_back(MillisecondsSince(pumpStart));
        // The wait for the worker falls between the two timed stretches and is in neither: a 9 ms
        // call, a 40 ms wait and 3 ms of pumps give a sample of 12 ms.
        mainThread.push_back(fCall + pumps.back());
        // Cleaning up, with one more pump after the delete, happens after both measurements and
        // before the timer resumes, so it counts in no sample.
        SteamUGCDelete(0, handle);
        std::remove(service.CloudFile(name).c_str());
        SteamUpdate();
        state.ResumeTiming();
        if (!bShared)
        {
            state.SkipWithError("the upload failed");
            break;
        }
    }
    // This is the median of the sums, so the medians of the call and the pumps need not add up to
    // it. Calls of 1, 2 and 9 ms with pumps of 9, 1 and 2 ms give sums of 10, 3 and 11: a median
    // of 10, though each part's median is 2.
    const double p50 = Median(mainThread);
    state.counters["p50_ms"] = p50;
    state.counters["call_p50_ms"] = Median(calls);
    state.counters["pumps_p50_ms"] = Median(pumps);
    state.counters["clip_bytes"] = static_cast<double>(clipBytes);
    std::printf(
        "Sharing a two-minute clip (%zu bytes): %.3f ms of main thread (median; the call %.3f ms, the "
        "pumps that write and share the file %.3f ms), goal under %.1f ms: %s\n",
        clipBytes, p50, Median(calls), Median(pumps), kUploadGoalMs,
        p50 > 0.0 && p50 < kUploadGoalMs ? "met" : "missed");
}

} // namespace

// Fixed iteration counts set the number of samples behind each median. In this benchmark and the
// next, the library's own time covers both our work and the yardstick, so compare the p50 counters
// instead.
BENCHMARK(BM_CompressSharedClip)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownloadSharedClip)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShareTwoMinuteClip)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
