// re-savecrash: kills a process that keeps saving its profile at random moments and checks that a
// fresh process always loads a sound profile holding the last value the writer reported saved, or
// the one it was saving. Each round: a writer loads the profile and saves a counter in the total
// score over and over, reporting each value once Save returned; it is killed with SIGKILL a random
// time after its first report; then a new process loads the profile.

#include "coreengine/Diagnostics/DebugLog.h"
#include "platform/steam/LocalServiceConfig.h"
#include "powder/App/UserInfo.h"
#include "powder/Online/SteamFunctions.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

constexpr int kDefaultKills = 1000;
constexpr double kLeastShareInsideSaves = 1.0 / 3.0;
constexpr int kRetimeAfterKills = 20;
constexpr std::uint32_t kNothingLoaded = 0xFFFFFFFFu;

// Shared with the writer: whether it is inside a save right now.
struct TShared
{
    std::atomic<int> bInSave;
};

struct TOptions
{
    int nKills = kDefaultKills;
    std::string root;
    unsigned seed = 0;
};

bool StartService(const std::string& root)
{
    TLocalServiceConfig config;
    config.root = root;
    // Only the cloud files matter here; the accounts can live in memory.
    config.bInMemoryDatabase = true;
    SetLocalServiceConfig(&config);
    return SteamInitialize() == 1;
}

[[noreturn]] void RunWriter(const std::string& root, int reportFd, TShared* shared)
{
    if (!StartService(root))
        _exit(3);
    CUserInformation profile;
    profile.Load();
    std::uint32_t value = profile.TotalScore;
    for (;;)
    {
        profile.TotalScore = ++value;
        shared->bInSave.store(1);
        const int saved = profile.Save();
        shared->bInSave.store(0);
        if (!saved)
            _exit(4);
        char line[32];
        const int length = std::snprintf(line, sizeof line, "%u\n", value);
        if (write(reportFd, line, static_cast<std::size_t>(length)) != length)
            _exit(5);
    }
}

// The value a fresh process loads; kNothingLoaded when it starts fresh.
std::uint32_t LoadInFreshProcess(const std::string& root)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return kNothingLoaded;
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipeFds[0]);
        if (!StartService(root))
            _exit(3);
        CUserInformation profile;
        profile.Load();
        const std::uint32_t loaded = profile.Version != 0 ? profile.TotalScore : kNothingLoaded;
        const bool written = write(pipeFds[1], &loaded, sizeof loaded) == static_cast<ssize_t>(sizeof loaded);
        _exit(written ? 0 : 5);
    }
    close(pipeFds[1]);
    std::uint32_t loaded = kNothingLoaded;
    if (child < 0 || read(pipeFds[0], &loaded, sizeof loaded) != static_cast<ssize_t>(sizeof loaded))
        loaded = kNothingLoaded;
    close(pipeFds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return loaded;
}

// Reads the writer's reports; returns the last complete value in *pLast. False at the end of the
// pipe.
bool ReadReports(int fd, std::string& pending, std::uint32_t* pLast)
{
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    pending.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = pending.rfind('\n');
    if (end == std::string::npos)
        return true;
    const std::size_t before = end == 0 ? std::string::npos : pending.rfind('\n', end - 1);
    const std::size_t start = before == std::string::npos ? 0 : before + 1;
    *pLast =
        static_cast<std::uint32_t>(std::strtoul(pending.substr(start, end - start).c_str(), nullptr, 10));
    pending.erase(0, end + 1);
    return true;
}

bool ParseOptions(int argc, char** argv, TOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--kills" && i + 1 < argc)
            options.nKills = std::atoi(argv[++i]);
        else if (arg == "--root" && i + 1 < argc)
            options.root = argv[++i];
        else if (arg == "--seed" && i + 1 < argc)
            options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else
            return false;
    }
    return options.nKills > 0;
}

} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "Usage: re-savecrash [--kills N] [--root DIR] [--seed S]\n");
        return 2;
    }
    bool ownRoot = options.root.empty();
    if (ownRoot)
    {
        char folder[] = "/tmp/re-savecrash-XXXXXX";
        if (!mkdtemp(folder))
            return 2;
        options.root = folder;
    }
    auto* shared = static_cast<TShared*>(
        mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED)
        return 2;
    new (shared) TShared{};
    std::mt19937 random(options.seed ? options.seed : std::random_device{}());
    // The kill comes up to this long after the writer's first report; widened when too few kills
    // fall inside a save.
    std::chrono::microseconds window(20000);
    int nInsideSave = 0;
    int nInvalid = 0;
    std::uint32_t lastAcknowledged = 0;
    for (int nRound = 1; nRound <= options.nKills; ++nRound)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return 2;
        shared->bInSave.store(0);
        const pid_t writer = fork();
        if (writer == 0)
        {
            close(pipeFds[0]);
            RunWriter(options.root, pipeFds[1], shared);
        }
        close(pipeFds[1]);
        std::string pending;
        std::uint32_t acknowledged = lastAcknowledged;
        bool reported = false;
        while (!reported && ReadReports(pipeFds[0], pending, &acknowledged))
            reported = acknowledged != lastAcknowledged;
        std::uniform_int_distribution<long> delay(0, window.count());
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(writer, SIGKILL);
        const bool inSave = shared->bInSave.load() != 0;
        int status = 0;
        waitpid(writer, &status, 0);
        while (ReadReports(pipeFds[0], pending, &acknowledged))
        {
        }
        close(pipeFds[0]);
        nInsideSave += inSave ? 1 : 0;

        const std::uint32_t loaded = LoadInFreshProcess(options.root);
        const bool valid = reported && (loaded == acknowledged || loaded == acknowledged + 1);
        if (!valid)
        {
            ++nInvalid;
            std::printf("kill %d: loaded %d, last acknowledged %u%s\n", nRound,
                        loaded == kNothingLoaded ? -1 : static_cast<int>(loaded), acknowledged,
                        reported ? "" : " (the writer never reported)");
        }
        lastAcknowledged = loaded == kNothingLoaded ? acknowledged : loaded;
        if (nRound % kRetimeAfterKills == 0 && nInsideSave < nRound * kLeastShareInsideSaves)
        {
            window *= 2;
            std::printf("retimed: the kills come up to %lld us after the first save\n",
                        static_cast<long long>(window.count()));
        }
    }
    const bool enoughInside = nInsideSave >= options.nKills * kLeastShareInsideSaves;
    std::printf("%d kills, %d invalid loads; %d kills fell inside a save\n", options.nKills, nInvalid,
                nInsideSave);
    munmap(shared, sizeof(TShared));
    if (ownRoot)
        std::filesystem::remove_all(options.root);
    return nInvalid == 0 && enoughInside ? 0 : 1;
}
