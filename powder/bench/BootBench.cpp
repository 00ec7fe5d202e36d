// The game's boot on the sample content and the null graphics device: from the game manager's
// constructor until its loader thread has reached the last loading stage and the assets are ready,
// with the main thread serving the loader's graphics work. Against it, in the same run: the files the
// boot opened, read directly, and the textures among them made on the same device. Twice: from the
// loose Data/ tree, and from the full Data.pak alone, as the game ships (there the direct load opens
// the package and reads the members the boot loaded). The goal is at most 2 s and at most 3 times the
// direct load.
#include "coreengine/CoreEngine.h"
#include "coreengine/FileIO/FileRequestLog.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"
#include "platform/win32/MessageBoxScript.h"
#include "powder/App/DrobblesMain.h"
#include "powder/App/GameManager.h"
#include "powder/bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr double kMostBootSeconds = 2.0;
constexpr double kMostRatio = 3.0;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every file opened below a folder while it watches (the boot's reads, whichever code makes them).
class COpenedFiles
{
public:
    explicit COpenedFiles(const fs::path& root) : m_nFd(inotify_init1(IN_NONBLOCK))
    {
        if (m_nFd < 0)
            return;
        Watch(root);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        {
            if (entry.is_directory())
                Watch(entry.path());
        }
    }
    ~COpenedFiles()
    {
        if (m_nFd >= 0)
            close(m_nFd);
    }
    COpenedFiles(const COpenedFiles&) = delete;
    COpenedFiles& operator=(const COpenedFiles&) = delete;

    // The files opened so far (regular files only, each once).
    std::set<fs::path> Collect()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;)
        {
            const ssize_t n = read(m_nFd, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    m_Opened.insert(m_Folders[event->wd] / event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_Opened;
    }

private:
    void Watch(const fs::path& folder)
    {
        const int wd = inotify_add_watch(m_nFd, folder.c_str(), IN_OPEN);
        if (wd >= 0)
            m_Folders[wd] = folder;
    }

    int m_nFd;
    std::map<int, fs::path> m_Folders;
    std::set<fs::path> m_Opened;
};

bool IsTexture(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".dds";
}

// Constructor to the ready assets; the manager is deleted afterwards, outside the time.
double BootToAssetsReady(CGraphicsDevice& device)
{
    const auto start = std::chrono::steady_clock::now();
    auto* manager = new CGameManager(device.GetDeviceWrapper(), nullptr);
    while (!manager->AreAssetsReady())
    {
        if (!manager->ServeMainThreadWork())
            std::this_thread::yield();
    }
    const double seconds = SecondsSince(start);
    const bool bReachedTheLastStage = manager->GetLoadingStage() == LOADING_DONE;
    delete manager;
    return bReachedTheLastStage ? seconds : -1.0;
}

// A texture made on the device from a file's bytes, as the game makes it, and dropped.
void MakeTexture(CWGraphicsDevice* wrapper, const std::string& name, const void* pData, std::size_t nSize)
{
    CWGraphicsTexture* texture = nullptr;
    wrapper->CreateTextureFromFileInMemoryEx(pData, static_cast<UINT>(nSize), D3DX_DEFAULT_NONPOW2,
                                             D3DX_DEFAULT_NONPOW2, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
                                             D3DX_DEFAULT, D3DX_DEFAULT, &texture);
    if (texture)
        delete new CTextureHandle(String(name.c_str()), texture, CTextureHandle::kLoad2D);
}

// The same files read whole, and the textures among them made on the device as the game makes them.
double LoadDirectly(CGraphicsDevice& device, const std::set<fs::path>& files)
{
    const auto start = std::chrono::steady_clock::now();
    CWGraphicsDevice* wrapper = device.GetDeviceWrapper();
    for (const fs::path& path : files)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (IsTexture(path))
            MakeTexture(wrapper, path.string(), bytes.data(), bytes.size());
        else
            benchmark::DoNotOptimize(bytes.data());
    }
    return SecondsSince(start);
}

// The names the boot loaded from the package, in the file request log's order, each once.
std::vector<std::string> NamesLoadedFromThePackage(const fs::path& log)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
    {
        const std::string prefix = "load\tpackage\t";
        if (line.rfind(prefix, 0) == 0 && seen.insert(line.substr(prefix.size())).second)
            names.push_back(line.substr(prefix.size()));
    }
    return names;
}

// The package opened afresh and the same members read from it whole, the textures among them made on
// the device: the boot's reads without the game around them.
double LoadMembersDirectly(CGraphicsDevice& device, const std::vector<std::string>& names, int& nRead)
{
    CloseGamePackages();
    const auto start = std::chrono::steady_clock::now();
    OpenGamePackages("Data.pak");
    CWGraphicsDevice* wrapper = device.GetDeviceWrapper();
    nRead = 0;
    for (const std::string& name : names)
    {
        CMemoryStream stream;
        if (!LoadFromPack(name.c_str(), stream, 1))
            continue;
        ++nRead;
        if (IsTexture(name))
            MakeTexture(wrapper, name, stream.GetData(), stream.GetSize());
        else
            benchmark::DoNotOptimize(stream.GetData());
    }
    return SecondsSince(start);
}

// The engine on the null device in a folder of this run's own (the boot writes its log and caches
// there), for the benchmark's body; false with the reason given to the state.
template <typename TBody> void WithEngineIn(benchmark::State& state, const fs::path& folder, TBody body)
{
    const CBenchWorkingDir workingDir(folder);
    setenv("RE_D3D9_BACKEND", "null", 1);
    MessageBoxScript boxes;
    CCoreEngine engine;
    TWindowDesc desc;
    FillWindowDesc(&desc);
    if (!engine.Initialize(&desc))
        state.SkipWithError("the engine did not start");
    else
        body(*engine.GetGraphicsDevice());
    engine.Shutdown();
    unsetenv("RE_D3D9_BACKEND");
}

// The best of the iterations of each, alternating; false when a boot did not finish.
template <typename TDirect>
bool BestOfEach(benchmark::State& state, CGraphicsDevice& device, TDirect loadDirectly, double& boot,
                double& direct, bool bReopenPackage)
{
    boot = 1e9;
    direct = 1e9;
    for (auto _ : state)
    {
        direct = std::min(direct, loadDirectly());
        if (bReopenPackage)
            CloseGamePackages();
        const double once = BootToAssetsReady(device);
        if (once < 0.0)
        {
            state.SkipWithError("the loader did not reach its last stage");
            return false;
        }
        boot = std::min(boot, once);
    }
    return true;
}

void Report(benchmark::State& state, const char* pszWhat, double boot, double direct, std::size_t nFiles,
            int nTextures)
{
    const double ratio = boot / direct;
    state.counters["boot_s"] = boot;
    state.counters["direct_s"] = direct;
    state.counters["ratio"] = ratio;
    state.counters["files"] = static_cast<double>(nFiles);
    std::fprintf(stderr,
                 "%s: boot to the ready assets: %.3f s; %zu files (%d textures) loaded directly: %.3f s; "
                 "ratio %.2f\n",
                 pszWhat, boot, nFiles, nTextures, direct, ratio);
    if (boot > kMostBootSeconds)
        state.SkipWithError("the boot took longer than 2 s");
    else if (ratio > kMostRatio)
        state.SkipWithError("the boot took more than 3 times the direct load");
}

void BM_BootToAssetsReadyOnTheSampleContent(benchmark::State& state)
{
    // The built content through a folder of this run's own, which holds no package, so that the boot
    // reads the files the direct load reads.
    const CBenchFolder folder("re-boot-bench");
    std::error_code error;
    fs::create_directory_symlink(RE_BUILT_DATA_DIR, folder.Path() / "Data", error);
    if (error)
    {
        state.SkipWithError("the sample content is not built");
        return;
    }
    WithEngineIn(state, folder.Path(),
                 [&state](CGraphicsDevice& device)
                 {
                     // A first boot, watched, names the files.
                     std::set<fs::path> files;
                     {
                         COpenedFiles watch(fs::path(RE_BUILT_DATA_DIR));
                         if (BootToAssetsReady(device) < 0.0)
                         {
                             state.SkipWithError("the loader did not reach its last stage");
                             return;
                         }
                         files = watch.Collect();
                     }
                     double boot = 0.0;
                     double direct = 0.0;
                     if (!BestOfEach(
                             state, device, [&] { return LoadDirectly(device, files); }, boot, direct, false))
                         return;
                     int textures = 0;
                     for (const fs::path& path : files)
                         textures += IsTexture(path) ? 1 : 0;
                     Report(state, "loose files", boot, direct, files.size(), textures);
                 });
}
BENCHMARK(BM_BootToAssetsReadyOnTheSampleContent)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The game as it ships: the full Data.pak alone in the folder. Each boot, and each direct load, opens
// the package afresh (its index comes from the cache the first boot wrote).
void BM_BootToAssetsReadyFromTheFullPackage(benchmark::State& state)
{
    const CBenchFolder folder("re-boot-pak-bench");
    std::error_code error;
    fs::create_symlink(RE_BUILT_DATA_PAK, folder.Path() / "Data.pak", error);
    if (error || !fs::exists(RE_BUILT_DATA_PAK))
    {
        state.SkipWithError("Data.pak is not built");
        return;
    }
    const fs::path log = folder.Path() / "requests.log";
    WithEngineIn(state, folder.Path(),
                 [&](CGraphicsDevice& device)
                 {
                     // A first boot, logged, names the members it loads.
                     CloseGamePackages();
                     SetFileRequestLogPath(log.c_str());
                     const bool bBooted = BootToAssetsReady(device) >= 0.0;
                     SetFileRequestLogPath(nullptr);
                     if (!bBooted)
                     {
                         state.SkipWithError("the loader did not reach its last stage");
                         return;
                     }
                     const std::vector<std::string> names = NamesLoadedFromThePackage(log);
                     if (names.empty())
                     {
                         state.SkipWithError("the boot loaded nothing from Data.pak");
                         return;
                     }
                     double boot = 0.0;
                     double direct = 0.0;
                     int nRead = 0;
                     if (!BestOfEach(
                             state, device, [&] { return LoadMembersDirectly(device, names, nRead); }, boot,
                             direct, true))
                         return;
                     // Every member the boot loaded is read again, or the comparator does less work.
                     if (nRead != static_cast<int>(names.size()))
                     {
                         state.SkipWithError("the direct load did not find every member the boot loaded");
                         return;
                     }
                     const int textures = static_cast<int>(std::count_if(
                         names.begin(), names.end(), [](const std::string& n) { return IsTexture(n); }));
                     Report(state, "Data.pak", boot, direct, names.size(), textures);
                 });
    CloseGamePackages();
}
BENCHMARK(BM_BootToAssetsReadyFromTheFullPackage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
