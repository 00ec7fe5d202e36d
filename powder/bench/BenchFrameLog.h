#pragma once

// A frame benchmark's frames one a line, for the study of the slow ones: appended to the file the
// environment variable RE_FRAME_BENCH_LOG names (nothing is kept without it), under a line "# <name>",
// each line the frame's index, wall-clock milliseconds, the calling thread's processor milliseconds, the
// process's processor milliseconds, the driver's batches of work, the yardstick's wall-clock
// milliseconds of the same fills, the wall-clock and calling thread's milliseconds of the frame's
// game update alone, the frame's start in nanoseconds on the monotonic clock (the clock of the
// driver's compile log, tools/compilelog, whose compiles it places in their frames), and the particle
// records the frame drew, all types together and the glow streaks alone. The calling thread's time
// follows the particles: llvmpipe runs its vertex pipeline there once per instance of a draw.

#include <string>
#include <vector>

class CBenchFrameLog
{
public:
    CBenchFrameLog();
    struct TFrame
    {
        double wallMs;
        double callerMs;
        double workMs;
        double batches;
        double plainMs;
        double updateMs;
        double updateCallerMs;
        long long startNs;
        unsigned particles;
        unsigned streaks;
    };
    void Add(const TFrame& frame);
    // False when the file cannot be written; true when there is none to write.
    bool Write(const std::string& name) const;

private:
    std::string m_Path;
    std::vector<TFrame> m_Frames;
};
