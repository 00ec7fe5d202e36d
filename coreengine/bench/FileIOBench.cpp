// Whole-file loads of 1,000 small files from a package and from loose files on disk, and opening
// the package with its index cache cold (central directory walked, cache written) and warm.

#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/ZipFile.h"
#include "coreengine/FileIO/ZipIndexCache.h"
#include "coreengine/Templates/MemoryStream.h"
#include "tools/packer/FolderTree.h"
#include "tools/packer/PackageWriter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// The benchmarks share one generated content tree, built on first use and removed at program exit.
// Building it changes the working folder, so every benchmark calls Content() before it uses the
// relative name Data.pak. The package holds the same names as the loose files, which lets one
// loading loop time either source, depending on whether a package is open.
constexpr int kFileCount = 1000;

// A content tree of kFileCount small files (100 to 2,000 bytes) in 20 folders, loose under Data/
// and packed into Data.pak, in a scratch folder that becomes the working folder.
class BenchContent
{
public:
    BenchContent()
    {
        m_root = std::filesystem::temp_directory_path() / ("re-fileio-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_root);
        std::filesystem::current_path(m_root);
        for (int i = 0; i < kFileCount; ++i)
        {
            // File 23 becomes Data/Folder3/File23.xml, so consecutive loads go to different
            // folders.
            const std::string folder = "Data/Folder" + std::to_string(i % 20);
            std::filesystem::create_directories(folder);
            m_names.push_back(folder + "/File" + std::to_string(i) + ".xml");
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the packer reads it.
            std::ofstream(m_names.back(), std::ios::binary) << Text(i);
        }
        packer::PackageWriter writer(9);
        std::string error;
        if (!packer::AddFolderTree(writer, "Data", "Data", error) || !writer.WriteTo("Data.pak", error))
            std::fprintf(stderr, "bench content: %s\n", error.c_str());
    }
    ~BenchContent()
    {
        CloseGamePackages();
        std::error_code ignored;
        // The process leaves the folder before deleting it. The error_code overloads keep a failed
        // cleanup from throwing out of the destructor.
        std::filesystem::current_path(m_root.parent_path(), ignored);
        std::filesystem::remove_all(m_root, ignored);
    }
    // A copy's destructor would delete the folder the other object still uses.
    BenchContent(const BenchContent&) = delete;
    BenchContent& operator=(const BenchContent&) = delete;

    const std::vector<std::string>& Names() const { return m_names; }

private:
    // Appends whole items until a length that depends on i is reached, so sizes vary but repeat
    // from run to run. For i = 0 the limit is 100: the 16-character opening tag grows by 18 a step
    // to 106, and the closing tag makes 113.
    static std::string Text(int i)
    {
        std::string text = "<File index=\"" + std::to_string(i) + "\">";
        while (text.size() < 100u + static_cast<unsigned>(i * 37 % 1900))
            text += "<Item value=\"" + std::to_string(text.size()) + "\"/>";
        return text + "</File>";
    }

    std::filesystem::path m_root;
    std::vector<std::string> m_names;
};

BenchContent& Content()
{
    static BenchContent content;
    return content;
}

void LoadAll(benchmark::State& state)
{
    CMemoryStream stream;
    std::size_t bytes = 0;
    for (const std::string& name : Content().Names())
    {
        if (LoadGameFile(name.c_str(), stream, 1) != 1)
            state.SkipWithError("a file did not load");
        bytes += stream.GetSize();
    }
    // Runs once per iteration and the setter overwrites, so the earlier total is added back in.
    state.SetBytesProcessed(state.bytes_processed() + static_cast<std::int64_t>(bytes));
}

void BM_LoadGameFileFromPackage(benchmark::State& state)
{
    Content();
    CloseGamePackages();
    OpenGamePackages("Data.pak");
    for (auto _ : state)
        LoadAll(state);
    state.SetItemsProcessed(state.iterations() * kFileCount);
    CloseGamePackages();
}
BENCHMARK(BM_LoadGameFileFromPackage)->Unit(benchmark::kMillisecond);

void BM_LoadGameFileFromDisk(benchmark::State& state)
{
    Content();
    // With no package open, the same names have to come from the loose files.
    CloseGamePackages();
    for (auto _ : state)
        LoadAll(state);
    state.SetItemsProcessed(state.iterations() * kFileCount);
}
BENCHMARK(BM_LoadGameFileFromDisk)->Unit(benchmark::kMillisecond);

// Opening the package: state.range(0) 0 = cold (no cache: walk and write it), 1 = warm.
void BM_OpenPackageWithIndexCache(benchmark::State& state)
{
    Content();
    const bool warm = state.range(0) == 1;
    const std::string cache = ZipIndexPath("Data.pak");
    {
        // Opened once untimed so that the warm case finds a cache in its first iteration; the
        // block closes it before the loop.
        CZipFile prime;
        prime.Open("Data.pak");
    }
    for (auto _ : state)
    {
        if (!warm)
        {
            state.PauseTiming();
            // Each cold open writes the cache again, so it is removed before every iteration, off
            // the clock.
            std::remove(cache.c_str());
            state.ResumeTiming();
        }
        // Destroyed at the end of the loop body while the clock runs, so closing is part of the
        // measured time.
        CZipFile zip;
        if (zip.Open("Data.pak") != 1)
            state.SkipWithError("the package did not open");
    }
    state.SetLabel(warm ? "warm" : "cold");
}
BENCHMARK(BM_OpenPackageWithIndexCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Start-up cost plus the loads: open the packages, then load all 1,000 files once.
void BM_OpenAndLoadAll(benchmark::State& state)
{
    Content();
    const bool warm = state.range(0) == 1;
    const std::string cache = ZipIndexPath("Data.pak");
    for (auto _ : state)
    {
        state.PauseTiming();
        // The previous iteration left its package open; closing it here keeps that cost out of the
        // timing.
        CloseGamePackages();
        if (!warm)
            std::remove(cache.c_str());
        state.ResumeTiming();
        OpenGamePackages("Data.pak");
        LoadAll(state);
    }
    state.SetLabel(warm ? "warm" : "cold");
    CloseGamePackages();
}
BENCHMARK(BM_OpenAndLoadAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
