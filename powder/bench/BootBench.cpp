// The game's boot on the sample content and the null graphics device: from the game manager's
// constructor until its loader thread has reached the last loading stage and the assets are ready,
// with the main thread serving the loader's graphics work. Against it, in the same run: the files the
// boot opened, read directly, and the textures among them made on the same device. The goal is at most
// 2 s and at most 3 times the direct load.
#include "coreengine/CoreEngine.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/TextureHandle.h"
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

// The same files read whole, and the textures among them made on the device as the game makes them.
double LoadDirectly(CGraphicsDevice& device, const std::set<fs::path>& files)
{
    const auto start = std::chrono::steady_clock::now();
    CWGraphicsDevice* wrapper = device.GetDeviceWrapper();
    for (const fs::path& path : files)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!IsTexture(path))
        {
            benchmark::DoNotOptimize(bytes.data());
            continue;
        }
        CWGraphicsTexture* texture = nullptr;
        wrapper->CreateTextureFromFileInMemoryEx(
            bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 0, 0,
            D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, &texture);
        if (texture)
            delete new CTextureHandle(String(path.string().c_str()), texture, CTextureHandle::kLoad2D);
    }
    return SecondsSince(start);
}

void BM_BootToAssetsReadyOnTheSampleContent(benchmark::State& state)
{
    // The built content through a folder of this run's own: the boot writes its log and caches there,
    // and finds no package, so that it reads the files the direct load reads.
    const CBenchFolder folder("re-boot-bench");
    std::error_code error;
    fs::create_directory_symlink(RE_BUILT_DATA_DIR, folder.Path() / "Data", error);
    if (error)
    {
        state.SkipWithError("the sample content is not built");
        return;
    }
    const CBenchWorkingDir workingDir(folder.Path());
    setenv("RE_D3D9_BACKEND", "null", 1);
    MessageBoxScript boxes;
    CCoreEngine engine;
    TWindowDesc desc;
    FillWindowDesc(&desc);
    if (!engine.Initialize(&desc))
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    CGraphicsDevice& device = *engine.GetGraphicsDevice();

    // A first boot, watched, names the files; then the best of the runs of each, alternating.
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
    double boot = 1e9;
    double direct = 1e9;
    for (auto _ : state)
    {
        direct = std::min(direct, LoadDirectly(device, files));
        const double once = BootToAssetsReady(device);
        if (once < 0.0)
        {
            state.SkipWithError("the loader did not reach its last stage");
            return;
        }
        boot = std::min(boot, once);
    }
    engine.Shutdown();
    unsetenv("RE_D3D9_BACKEND");
    int textures = 0;
    for (const fs::path& path : files)
        textures += IsTexture(path) ? 1 : 0;
    const double ratio = boot / direct;
    state.counters["boot_s"] = boot;
    state.counters["direct_s"] = direct;
    state.counters["ratio"] = ratio;
    state.counters["files"] = static_cast<double>(files.size());
    std::fprintf(
        stderr,
        "boot to the ready assets: %.3f s; %zu files (%d textures) loaded directly: %.3f s; ratio %.2f\n",
        boot, files.size(), textures, direct, ratio);
    if (boot > kMostBootSeconds)
        state.SkipWithError("the boot took longer than 2 s");
    else if (ratio > kMostRatio)
        state.SkipWithError("the boot took more than 3 times the direct load");
}
BENCHMARK(BM_BootToAssetsReadyOnTheSampleContent)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
