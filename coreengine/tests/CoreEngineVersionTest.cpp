/*
 * Pins the game's name and the order in which version halves are printed.
 */
#include "coreengine/CoreEngineVersion.h"

#include "coreengine/Templates/String.h"

#include <gtest/gtest.h>
#include <string>

TEST(CoreEngineVersion, NamesTheGame)
{
    EXPECT_STREQ("Rozar Ezadeviz", kGameName);
    EXPECT_NE(std::string(CoreEngineBuildDescription()).find("Rozar Ezadeviz"), std::string::npos);
}

TEST(CoreEngineVersion, VersionStringsTakeTheHalvesInTheirOrder)
{
    String version;
    // High half of the second argument first, then the first argument's halves.
    FormatVersionString(version, (3u << 16) | 7u, 2u << 16);
    EXPECT_STREQ("2.3.7", version.c_str());
}
