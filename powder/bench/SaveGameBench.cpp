// A profile's Save with its three generations (read and check the generations, write the image
// through the crash-safe protocol, move the older ones along) against the bare protocol on one
// 1,000-byte file in the same folder: open a temporary, write, sync, close, rename, sync the folder.
// The two alternate in one run and their medians are compared; the goal is at most 3 times the bare
// protocol. Both sync to the disk, so run it on a quiet machine and read the ratio.
#include "platform/steam/LocalServiceConfig.h"
#include "powder/App/UserInfo.h"
#include "powder/Online/SteamFunctions.h"
#include "powder/bench/BenchFolder.h"
#include "powder/bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr std::size_t kFileSize = 1000;
constexpr double kGoalRatio = 3.0;

bool BareProtocol(const std::string& folder, const std::vector<char>& bytes)
{
    const std::string target = folder + "/bare.dat";
    const std::string temporary = target + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
    close(fd);
    if (!written || rename(temporary.c_str(), target.c_str()) != 0)
        return false;
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folderFd >= 0 && fsync(folderFd) == 0;
    if (folderFd >= 0)
        close(folderFd);
    return synced;
}

// A profile of three themes, four stages each, seven events per stage: an image under 1000 bytes.
void FillProfile(CUserInformation& profile)
{
    for (int t = 0; t < 3; ++t)
    {
        profile.SelectTheme(t);
        for (int s = 0; s < 4; ++s)
        {
            profile.SelectStage(s);
            profile.SelectLevel(6);
        }
    }
}

void BM_SaveAgainstBareProtocol(benchmark::State& state)
{
    CBenchFolder folder("re-save-bench");
    TLocalServiceConfig config;
    config.root = (folder.Path() / "online").string();
    config.bInMemoryDatabase = true;
    SetLocalServiceConfig(&config);
    if (!SteamInitialize())
    {
        state.SkipWithError("the local online service does not start");
        return;
    }
    CUserInformation profile;
    FillProfile(profile);
    const std::vector<char> bytes(kFileSize, '\x5A');
    std::vector<double> save;
    std::vector<double> bare;
    std::uint32_t value = 0;
    for (auto _ : state)
    {
        profile.TotalScore = ++value;
        auto start = std::chrono::steady_clock::now();
        if (!profile.Save())
            state.SkipWithError("Save failed");
        save.push_back(MillisecondsSince(start));
        start = std::chrono::steady_clock::now();
        if (!BareProtocol(folder.Path().string(), bytes))
            state.SkipWithError("the bare protocol failed");
        bare.push_back(MillisecondsSince(start));
    }
    const double saveMedian = Percentile(save, 0.5);
    const double bareMedian = Percentile(bare, 0.5);
    const double ratio = bareMedian > 0.0 ? saveMedian / bareMedian : 0.0;
    state.counters["save_p50_ms"] = saveMedian;
    state.counters["bare_p50_ms"] = bareMedian;
    state.counters["save_over_bare"] = ratio;
    std::printf(
        "Save with generations %.3f ms, bare protocol %.3f ms (medians): %.2fx, goal at most %.1fx: %s\n",
        saveMedian, bareMedian, ratio, kGoalRatio, ratio <= kGoalRatio ? "met" : "missed");
    SteamShutdown();
    SetLocalServiceConfig(nullptr);
}
BENCHMARK(BM_SaveAgainstBareProtocol)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

} // namespace

BENCHMARK_MAIN();
