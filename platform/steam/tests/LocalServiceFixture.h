#pragma once

#include "platform/steam/LocalServiceAccess.h"
#include "platform/steam/LocalServiceConfig.h"
#include "platform/steam/SteamAPI.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

// A local service on a temporary root, with its database in memory unless a test asks for a file.
class LocalServiceTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SteamAPI_Shutdown();
        SetLocalServiceConfig(nullptr);
    }
    // Starts (or restarts) the service with the fixture's configuration.
    bool Start()
    {
        SteamAPI_Shutdown();
        config.root = (root.Path() / "online").string();
        SetLocalServiceConfig(&config);
        return SteamAPI_Init();
    }
    void Pump(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            SteamAPI_RunCallbacks();
    }

    testkit::TempDir root;
    TLocalServiceConfig config = []
    {
        TLocalServiceConfig c;
        c.bInMemoryDatabase = true;
        return c;
    }();
};
