// The main of every test program: GoogleTest's, after making sure that no message box raised under test
// reaches the screen. The setting is an environment variable, so the game and the tools a test starts
// answer their boxes the same way. Each test also starts in the floating-point mode the program started
// in: game code puts the calling thread into the game's mode (flush-to-zero), and a test that ran game
// code must not hand that mode to the tests after it when the whole program runs in one process.

#include "platform/win32/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SSE__)
#include <xmmintrin.h>

namespace
{
class CFloatingPointModeKeeper final : public testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const testing::TestInfo& /*info*/) override { _mm_setcsr(m_nStartMode); }

private:
    const unsigned m_nStartMode = _mm_getcsr();
};
} // namespace
#endif

int main(int argc, char** argv)
{
    setenv(kMessageBoxesVariable, "default", 1);
    testing::InitGoogleTest(&argc, argv);
#if defined(__SSE__)
    testing::UnitTest::GetInstance()->listeners().Append(new CFloatingPointModeKeeper);
#endif
    return RUN_ALL_TESTS();
}
