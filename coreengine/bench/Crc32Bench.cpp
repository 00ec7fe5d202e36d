// CRC-32 throughput of the engine against zlib's crc32 on the same buffers, and of each of the
// engine's kernels, at short, page-sized and large lengths.

#include "coreengine/Checksum/Crc32.h"
#include "coreengine/Checksum/Crc32Kernels.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{

// Filled once, on first use, and shared by all benchmarks; the fixed seed gives each run the same
// bytes.
const std::vector<std::uint8_t>& SharedBuffer()
{
    static const std::vector<std::uint8_t> buffer = []
    {
        std::vector<std::uint8_t> bytes(std::size_t{1} << 20);
        std::mt19937 engine(42);
        for (auto& byte : bytes)
        {
            byte = static_cast<std::uint8_t>(engine());
        }
        return bytes;
    }();
    return buffer;
}

template <typename Crc> void RunCrc(benchmark::State& state, Crc crc)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::uint8_t* data = SharedBuffer().data();
    for (auto _ : state)
    {
        // Makes the pointer opaque to the optimiser in each round, so the checksum of unchanged
        // data cannot be computed once and moved out of the loop.
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(crc(data, length));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_Engine(benchmark::State& state)
{
    RunCrc(state, [](const std::uint8_t* data, std::size_t length) { return ComputeCRC32(data, length); });
}

void BM_Zlib(benchmark::State& state)
{
    RunCrc(state, [](const std::uint8_t* data, std::size_t length) { return crc32_z(0, data, length); });
}

template <Crc32Path Path> void BM_Kernel(benchmark::State& state)
{
    // The kernel must not run where the processor lacks the instruction, so the benchmark is
    // reported as skipped with an error.
    if (Path == Crc32Path::CarrylessMultiply && !Crc32CarrylessMultiplyAvailable())
    {
        state.SkipWithError("no carry-less multiply on this processor");
        return;
    }
    // The kernels work on the raw register, so the usual CRC-32 start value of all ones and the
    // final inversion are applied here.
    RunCrc(state, [](const std::uint8_t* data, std::size_t length)
           { return ~Crc32RegisterUpdate(Path, 0xFFFFFFFFu, data, length); });
}

void Sizes(benchmark::internal::Benchmark* bench)
{
    // The largest size equals the length of SharedBuffer; a larger one would read past its end, so
    // both must grow together.
    for (std::int64_t size : {16, 64, 128, 256, 4096, 1 << 20})
    {
        bench->Arg(size);
    }
}

} // namespace

BENCHMARK(BM_Engine)->Apply(Sizes);
BENCHMARK(BM_Zlib)->Apply(Sizes);
BENCHMARK(BM_Kernel<Crc32Path::ByteTable>)->Apply(Sizes);
BENCHMARK(BM_Kernel<Crc32Path::SlicingBy8>)->Apply(Sizes);
BENCHMARK(BM_Kernel<Crc32Path::CarrylessMultiply>)->Apply(Sizes);

BENCHMARK_MAIN();
