/*
 * Gathers frame measurements in memory and writes them out as text only in Write, which keeps file
 * output away from the timed frames. The constructor reads the environment once, and an empty path
 * turns both Add and Write into calls that do nothing.
 */
#include "powder/bench/BenchFrameLog.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Enough for any timed run: the log never allocates between frames.
constexpr std::size_t kReservedFrames = 4096;
} // namespace

CBenchFrameLog::CBenchFrameLog()
{
    if (const char* pszPath = std::getenv("RE_FRAME_BENCH_LOG"); pszPath && *pszPath)
    {
        m_Path = pszPath;
        m_Frames.reserve(kReservedFrames);
    }
}

void CBenchFrameLog::Add(const TFrame& frame)
{
    if (!m_Path.empty())
        m_Frames.push_back(frame);
}

bool CBenchFrameLog::Write(const std::string& name) const
{
    if (m_Path.empty())
        return true;
    // Append mode lets several benchmarks share one file, told apart by their heading lines.
    std::FILE* file = std::fopen(m_Path.c_str(), "a");
    if (!file)
        return false;
    std::fprintf(file,
                 "# %s: frame wall_ms caller_cpu_ms work_ms batches plain_gl_ms update_ms update_caller_ms "
                 "start_ns particles streaks\n",
                 name.c_str());
    for (std::size_t i = 0; i < m_Frames.size(); ++i)
    {
        const TFrame& f = m_Frames[i];
        std::fprintf(file, "%zu %.3f %.3f %.3f %.0f %.3f %.3f %.3f %lld %u %u\n", i, f.wallMs, f.callerMs,
                     f.workMs, f.batches, f.plainMs, f.updateMs, f.updateCallerMs, f.startNs, f.particles,
                     f.streaks);
    }
    // The text is buffered, so a write error may show up only when fclose flushes it.
    return std::fclose(file) == 0;
}
