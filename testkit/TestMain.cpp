// The main of every test program: GoogleTest's, after making sure that no message box raised under test
// reaches the screen. The setting is an environment variable, so the game and the tools a test starts
// answer their boxes the same way.

#include "platform/win32/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv(kMessageBoxesVariable, "default", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
