#include "coreengine/CoreEngineVersion.h"

#include <gtest/gtest.h>
#include <string>

TEST(CoreEngineVersion, NamesTheGame)
{
    EXPECT_STREQ("Rozar Ezadeviz", kGameName);
    EXPECT_NE(std::string(CoreEngineBuildDescription()).find("Rozar Ezadeviz"), std::string::npos);
}
