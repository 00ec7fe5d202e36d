#pragma once

// Wall-clock and processor-time measuring shared by the engine's and the game's benchmarks.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace benchclock
{

inline double Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The processor time the calling thread has used, in milliseconds: what a frame costs the thread that
// draws it, apart from the rasterising threads and from other programs on the machine.
inline double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// The processor time of every thread of the process, in milliseconds: with the wait for the drawing
// inside a frame, the rasterising threads' work for it too, which the machine's load does not inflate.
inline double ProcessCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One side's frames: wall time, the calling thread's and the whole process's processor time of each.
class FrameTimes
{
public:
    template <typename Draw> void Measure(Draw&& draw)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMilliseconds();
        const double processStart = ProcessCpuMilliseconds();
        draw();
        m_Cpu.push_back(ThreadCpuMilliseconds() - cpuStart);
        m_ProcessCpu.push_back(ProcessCpuMilliseconds() - processStart);
        m_Wall.push_back(Milliseconds(start));
    }
    double MedianMs() const { return Median(m_Wall); }
    double MedianCpuMs() const { return Median(m_Cpu); }
    double MedianProcessCpuMs() const { return Median(m_ProcessCpu); }

private:
    std::vector<double> m_Wall;
    std::vector<double> m_Cpu;
    std::vector<double> m_ProcessCpu;
};

} // namespace benchclock
