// A line per frame of BM_LevelFrame's loop (one game update, the scene drawn, presented and waited for,
// then the plain OpenGL yardstick's frame of the same fills), for finding what the slow frames have in
// common: the frame's start on the monotonic clock (to match other logs of that clock, such as the
// driver's compiles logged by tools/compilelog), the milliseconds of each part, the calling thread's
// processor time, the process's, the batches of work, and the calling thread's and the process's
// context switches and page faults in the frame. Run from the build folder under xvfb-run -a with
// LP_NUM_THREADS set; the argument is the number of frames (300 when absent).
#include "coreengine/ProcessMemory.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameSettings.h"
#include "powder/Scene/GameScene.h"
#include "powder/bench/BenchTiming.h"
#include "powder/bench/FrameFillPlan.h"
#include "tools/levelshot/LevelShot.h"

#include "coreengine/Graphics/GraphicsDevice.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

constexpr int kDrobbles = 6;
constexpr int kSettleUpdates = 30;

struct TCounters
{
    double wallMs = 0.0;
    double callerMs = 0.0;
    double processMs = 0.0;
    rusage thread{};
    rusage process{};
};

TCounters ReadCounters()
{
    TCounters c;
    c.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
                   .count();
    c.callerMs = ThreadCpuMilliseconds();
    c.processMs = ProcessCpuMilliseconds();
    getrusage(RUSAGE_THREAD, &c.thread);
    getrusage(RUSAGE_SELF, &c.process);
    return c;
}

void PrintDifference(const TCounters& a, const TCounters& b)
{
    std::printf(",%.3f,%.3f,%.3f,%ld,%ld,%ld,%ld,%ld", b.wallMs - a.wallMs, b.callerMs - a.callerMs,
                b.processMs - a.processMs, b.thread.ru_nivcsw - a.thread.ru_nivcsw,
                b.thread.ru_nvcsw - a.thread.ru_nvcsw, b.thread.ru_minflt - a.thread.ru_minflt,
                b.process.ru_nivcsw - a.process.ru_nivcsw, b.process.ru_minflt - a.process.ru_minflt);
}

// Each thread of the process with its processor time so far (user and system, in clock ticks), to
// standard error: which threads' work the frames' process time was.
void PrintThreadTimes()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string folder = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream statFile(folder + "/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        long ticks[2] = {0, 0};
        // After the name: state is field 3; utime and stime are fields 14 and 15.
        for (int k = 3; k <= 15 && fields >> field; ++k)
        {
            if (k == 14 || k == 15)
                ticks[k - 14] = std::atol(field.c_str());
        }
        std::fprintf(stderr, "thread %s %s user %ld system %ld\n", entry->d_name,
                     stat.substr(stat.find('(') + 1, close - stat.find('(') - 1).c_str(), ticks[0], ticks[1]);
    }
    closedir(tasks);
}

} // namespace

int main(int argc, char** argv)
{
    const int nFrames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const char* pszThreads = std::getenv("LP_NUM_THREADS");
    const int nThreads = pszThreads ? std::max(1, std::atoi(pszThreads)) : 8;
    KeepFreedMemoryForReuse();
    GetThreadWorkManager().Initialize(static_cast<std::uint32_t>(nThreads));
    gGameSettings.Detail = 2;
    int status = 0;
    {
        TLevelShotOptions options;
        options.nDrobbles = kDrobbles;
        CLevelShotSession session(options);
        std::unique_ptr<fillbench::PlainGLFills> plain;
        if (session.IsReady() && gGlobalPointerToScene)
        {
            const D3DSURFACE_DESC& back = session.Device().GetBackBufferDesc();
            plain = fillbench::PlainGLFills::Create(back.Width, back.Height,
                                                    fillbench::FillWindow::OfCurrentContext);
        }
        if (!plain)
        {
            std::fprintf(
                stderr,
                "no OpenGL device or no sample event (run from the build folder under xvfb-run -a)\n");
            status = 1;
        }
        else
        {
            session.RunUpdates(kSettleUpdates);
            CWGraphicsDevice* wrapper = session.Device().GetDeviceWrapper();
            IDirect3DDevice9* d3d = wrapper ? wrapper->GetD3DDevice() : nullptr;
            fillbench::FillPlan plan;
            std::printf("frame,start_ns,batches,frame_ms,"
                        "update_ms,update_caller_ms,update_process_ms,update_thr_ivcsw,update_thr_vcsw,"
                        "update_thr_minflt,update_proc_ivcsw,update_proc_minflt,"
                        "draw_ms,draw_caller_ms,draw_process_ms,draw_thr_ivcsw,draw_thr_vcsw,draw_thr_minflt,"
                        "draw_proc_ivcsw,draw_proc_minflt,"
                        "present_ms,present_caller_ms,present_process_ms,present_thr_ivcsw,present_thr_vcsw,"
                        "present_thr_minflt,present_proc_ivcsw,present_proc_minflt,"
                        "plain_ms,plain_caller_ms,plain_process_ms,plain_thr_ivcsw,plain_thr_vcsw,plain_thr_"
                        "minflt,plain_proc_ivcsw,plain_proc_minflt\n");
            for (int i = 0; i < nFrames; ++i)
            {
                const std::uint64_t batchesBefore = D3D9TestWorkBatches(d3d);
                timespec startNs{};
                clock_gettime(CLOCK_MONOTONIC, &startNs);
                const TCounters t0 = ReadCounters();
                session.RunUpdates(1);
                const TCounters t1 = ReadCounters();
                session.DrawFrame();
                const TCounters t2 = ReadCounters();
                session.PresentAndWait();
                const TCounters t3 = ReadCounters();
                std::printf("%d,%lld,%llu,%.3f", i,
                            static_cast<long long>(startNs.tv_sec) * 1000000000LL + startNs.tv_nsec,
                            static_cast<unsigned long long>(D3D9TestWorkBatches(d3d) - batchesBefore),
                            t3.wallMs - t0.wallMs);
                PrintDifference(t0, t1);
                PrintDifference(t1, t2);
                PrintDifference(t2, t3);
                if (BuildFrameFillPlan(*gGlobalPointerToScene, plan))
                {
                    const TCounters p0 = ReadCounters();
                    plain->DrawFrame(plan);
                    PrintDifference(p0, ReadCounters());
                }
                std::printf("\n");
            }
            PrintThreadTimes();
        }
    }
    GetThreadWorkManager().Shutdown();
    return status;
}
