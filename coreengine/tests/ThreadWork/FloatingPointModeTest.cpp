#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "coreengine/Diagnostics/DebugLogFile.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <xmmintrin.h>

namespace
{

// Round toward zero, no flushing: everything the game's mode changes is off.
constexpr unsigned kForeignMxcsr = 0x1F80 | 0x6000;

// Leaves the test thread's mode as it found it.
class FloatingPointMode : public testing::Test
{
protected:
    void SetUp() override
    {
        m_nSaved = _mm_getcsr();
        _mm_setcsr(kForeignMxcsr);
    }
    void TearDown() override
    {
        gNoFloatingPointSetup.store(false);
        _mm_setcsr(m_nSaved);
    }

private:
    unsigned m_nSaved = 0;
};

float Halve(float value)
{
    volatile float half = 0.5f;
    return value * half;
}

TEST_F(FloatingPointMode, RoundsToNearestAndFlushesDenormals)
{
    SetFloatingPointControlMode(false);
    const unsigned mxcsr = _mm_getcsr();
    EXPECT_EQ(0u, mxcsr & kMxcsrRoundingMask);
    EXPECT_NE(0u, mxcsr & kMxcsrFlushToZero);
    EXPECT_NE(0u, mxcsr & kMxcsrDenormalsAreZero);
    // The smallest normal float halved would be a denormal: it becomes zero.
    EXPECT_EQ(0.0f, Halve(1.17549435e-38f));
}

TEST_F(FloatingPointMode, TheNoFpSwitchLeavesTheModeAlone)
{
    gNoFloatingPointSetup.store(true);
    SetFloatingPointControlMode(true);
    RestoreFloatingPointControlMode();
    EXPECT_EQ(kForeignMxcsr, _mm_getcsr());
}

TEST_F(FloatingPointMode, RestoreAppliesTheModeQuietly)
{
    RestoreFloatingPointControlMode();
    EXPECT_NE(0u, _mm_getcsr() & kMxcsrFlushToZero);
}

// From any earlier mode (partly set, or set already) the restore ends in the very word the full
// set-up gives, exception masks and flags untouched.
TEST_F(FloatingPointMode, RestoreEndsInTheWordOfTheFullSetUp)
{
    for (const unsigned nBefore : {kForeignMxcsr, 0x1F80u, 0x1F80u | kMxcsrFlushToZero, 0x1F80u | 0x2000u,
                                   0x1F80u | kMxcsrFlushToZero | kMxcsrDenormalsAreZero, 0x1D80u | 0x4000u})
    {
        _mm_setcsr(nBefore);
        SetFloatingPointControlMode(false);
        const unsigned nFull = _mm_getcsr();
        _mm_setcsr(nBefore);
        RestoreFloatingPointControlMode();
        EXPECT_EQ(nFull, _mm_getcsr()) << std::hex << nBefore;
        RestoreFloatingPointControlMode();
        EXPECT_EQ(nFull, _mm_getcsr()) << "restored twice from " << std::hex << nBefore;
    }
}

TEST_F(FloatingPointMode, LogsEachStepWhenAsked)
{
    testkit::TempDir dir;
    std::string log;
    {
        testkit::ScopedWorkingDir inDir(dir.Path());
        RestartDebugLogFile();
        SetFloatingPointControlMode(true);
        RestartDebugLogFile();
        log = testkit::ReadWholeFile(dir.Path() / "debug.txt");
    }
    for (const char* step : {"Did _MM_SET_ROUNDING_MODE(_MM_ROUND_NEAREST);\r\n",
                             "Did _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);\r\n",
                             "Did _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);\r\n"})
    {
        EXPECT_NE(std::string::npos, log.find(std::string(": SetFloatingPointControlMode: ") + step)) << step;
    }
}

} // namespace
