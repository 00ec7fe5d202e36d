#pragma once

#include "../App/ContentFixture.h"

#include "coreengine/Templates/MemoryStream.h"
#include "platform/steam/LocalServiceAccess.h"
#include "platform/steam/LocalServiceConfig.h"
#include "platform/steam/OnlineStore.h"
#include "powder/App/SaveGame.h"
#include "powder/App/UserInfo.h"
#include "powder/Online/SteamFunctions.h"
#include "testkit/FileCallRecorder.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

// A content tree and a bare game manager with its own profile (ContentTest), and the local online
// service on a temporary root with its database in memory, so that the profile's saves reach real
// cloud files.
class ProfileTest : public ContentTest
{
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        config.root = (folder.Path() / "online").string();
        config.bInMemoryDatabase = true;
        SetLocalServiceConfig(&config);
        ASSERT_EQ(1, SteamInitialize()) << GetLocalServiceProblem();
    }
    void TearDown() override
    {
        SteamShutdown();
        SetLocalServiceConfig(nullptr);
        ContentTest::TearDown();
    }

    CUserInformation& Profile() { return manager->m_UserInfo; }
    // An event folder of the catalogue, numbered from 1, with extra LevelInfo attributes.
    void Event(int t, int s, int e, const std::string& attributes = "")
    {
        Level("W0" + std::to_string(t) + "_T/S0" + std::to_string(s) + "_S/E" + (e < 10 ? "0" : "") +
                  std::to_string(e) + "_E",
              "MapName=\"M.XML\" " + attributes);
    }
    std::string CloudFolder()
    {
        std::uint64_t id = 0;
        SteamGetLocalUser(&id);
        return GetRunningOnlineStore()->CloudFolder(static_cast<std::uint32_t>(id));
    }
    std::map<std::string, std::string> CloudFiles() { return testkit::ReadFolder(CloudFolder()); }
    // The bytes of the profile's image as it would be saved now.
    std::string ImageOf(CUserInformation& profile)
    {
        CMemoryStream image;
        EXPECT_EQ(1, profile.WriteSaveGame(image));
        return std::string(reinterpret_cast<const char*>(image.GetData()), image.GetSize());
    }
    // Reads bytes as a save game into a fresh profile; 1 when accepted.
    static int ReadBytes(const std::string& bytes, CUserInformation& into)
    {
        CMemoryStream stream;
        if (!bytes.empty())
        {
            stream.SetSize(bytes.size());
            std::memcpy(stream.GetData(), bytes.data(), bytes.size());
        }
        return into.ReadSaveGame(stream);
    }

    TLocalServiceConfig config;
};
