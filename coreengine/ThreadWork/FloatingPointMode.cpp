#include "coreengine/ThreadWork/FloatingPointMode.h"

#include "coreengine/Diagnostics/DebugLog.h"

#include <pmmintrin.h>
#include <unistd.h>

std::atomic<bool> gNoFloatingPointSetup{false};

namespace
{

void LogStep(const char* text)
{
    DebugLogAt("SetFloatingPointControlMode", __FILE__, __LINE__, "%s", text);
}

} // namespace

void SetFloatingPointControlMode(bool log)
{
    if (gNoFloatingPointSetup.load(std::memory_order_relaxed))
        return;

    _MM_SET_ROUNDING_MODE(_MM_ROUND_NEAREST);
    if (log)
        LogStep("Did _MM_SET_ROUNDING_MODE(_MM_ROUND_NEAREST);\r\n");
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    if (log)
        LogStep("Did _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);\r\n");
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    if (log)
        LogStep("Did _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);\r\n");
}

void RestoreFloatingPointControlMode()
{
    if (gNoFloatingPointSetup.load(std::memory_order_relaxed))
        return;
    // Parallel work restores the mode before every block it runs. Reading the control register is
    // cheap, writing it stalls the pipeline; almost always the mode is already set.
    const unsigned int nCurrent = _mm_getcsr();
    const unsigned int nWanted =
        (nCurrent & ~kMxcsrRoundingMask) | kMxcsrFlushToZero | kMxcsrDenormalsAreZero;
    if (nCurrent != nWanted)
        _mm_setcsr(nWanted);
}

void SetThreadFloatingPoint(HANDLE* /*pThreadSlot*/)
{
    DebugLogAt("SetThreadFloatingPoint", __FILE__, __LINE__, "thread = 0x%08X",
               static_cast<unsigned>(::gettid()));
    SetFloatingPointControlMode(false);
    RestoreFloatingPointControlMode();
}
