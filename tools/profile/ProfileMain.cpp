// re-profile: shows the player's profile as the game loads it, run from the folder that holds
// Data/ (or Data.pak); --unlock-all and --reset change it as the developer keys do and save it.

#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/steam/LocalServiceAccess.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/SaveGame.h"
#include "powder/App/UserManagerSteam.h"
#include "powder/Online/SteamFunctions.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

// The change asked for on the command line. One value is kept, so the last flag given wins:
// "--unlock-all --reset" resets and does not unlock first.
enum class EChange
{
    None,
    UnlockAll,
    Reset,
};

// Prints the indexes of the nonzero entries on one line: flags {1, 0, 5} give " 0 2" after the
// label, and with none set the label stands alone. The indexes stay zero-based, unlike the theme,
// stage and event numbers below.
void PrintFlags(const char* label, const int* flags, int count)
{
    std::printf("%s:", label);
    for (int i = 0; i < count; ++i)
    {
        if (flags[i])
            std::printf(" %d", i);
    }
    std::printf("\n");
}

void PrintProfile(const CGameManager& manager, const CUserInformation& profile)
{
    std::printf("version 0x%08X\n", profile.Version);
    std::printf("total score %u, stunts %u, pods %u, mammoths %u, best combo %u\n", profile.TotalScore,
                profile.TotalStunts, profile.TotalBombs, profile.MammothCount, profile.BestAllTimeCombo);
    std::printf("stars %u, progress points %u\n", profile.TotalStars, profile.ProgressPoints);
    PrintFlags("talents", profile.HasTalentFlags, CUserInformation::kTalents);
    PrintFlags("stunt types", profile.HasStuntFlags, CUserInformation::kStuntTypes);
    for (int t = 0; t < profile.GetThemeCount(); ++t)
    {
        const CUserThemePerformance& theme = *profile.Themes[static_cast<std::size_t>(t)];
        // The profile's theme count and the catalogue's are separate, and main goes on with an
        // empty catalogue. The bounds check keeps the lookup inside the catalogue; a theme it
        // doesn't hold prints as "?".
        const char* name = t < manager.m_Themes.GetSize() ? manager.m_Themes[t]->m_strFolder.c_str() : "?";
        std::printf("theme %d %s: stars %u/%u, trophies %u/%u\n", t + 1, name, theme.GetStarsEarned(),
                    theme.StarsPossible, theme.TrophiesWon, theme.TrophiesPossible);
        for (std::size_t s = 0; s < theme.m_Stages.size(); ++s)
        {
            const CUserStagePerformance& stage = *theme.m_Stages[s];
            std::printf("  stage %zu: stars %u/%u, progress %u/%u\n", s + 1, stage.GetStarsEarned(),
                        stage.GetStarsPossible(), stage.ProgressEarned, stage.ProgressPossible);
            for (std::size_t e = 0; e < stage.m_Levels.size(); ++e)
            {
                const CUserLevelPerformance& level = *stage.m_Levels[e];
                std::printf(
                    "    event %zu: %s stars %c%c%c trophies %c%c%c best score %u combo %u stunts %u\n",
                    e + 1, level.Complete ? "complete" : "open    ", level.Star1 ? '*' : '-',
                    level.Star2 ? '*' : '-', level.Star3 ? '*' : '-', level.Trophy[0] ? 'T' : '-',
                    level.Trophy[1] ? 'T' : '-', level.Trophy[2] ? 'T' : '-', level.BestScore,
                    level.BestComboEver, level.BestStunts);
            }
        }
    }
}

// Reads the save files back from storage, not from the profile in memory. As main calls it after
// any change is saved, it shows what that save left behind.
void PrintGenerations()
{
    for (int g = 0; g < kSaveGenerations; ++g)
    {
        CMemoryStream stream;
        // Without a storage interface every generation counts as absent and nothing is printed, so
        // the null test must come before FileExists.
        const bool present = SteamRemoteStorage() && SteamRemoteStorage()->FileExists(SaveGenerationName(g));
        if (!present)
            continue;
        // The stream is new for each generation, so size and verdict concern this file's bytes
        // alone.
        SteamReadCloudFile(SaveGenerationName(g), &stream);
        std::printf("%s: %zu bytes, %s\n", SaveGenerationName(g), stream.GetSize(),
                    IsSoundSaveImage(stream.GetData(), stream.GetSize()) ? "sound" : "damaged");
    }
}

} // namespace

// Exit codes: 0 for success or --help, 1 when the service does not start or a save fails, 2 for an
// unknown argument.
int main(int argc, char** argv)
{
    EChange change = EChange::None;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--unlock-all") == 0)
            change = EChange::UnlockAll;
        else if (std::strcmp(argv[i], "--reset") == 0)
            change = EChange::Reset;
        else
        {
            std::fprintf(stderr, "Usage: re-profile [--unlock-all | --reset]\n"
                                 "Run from the folder that holds Data/ (or Data.pak).\n");
            // Nothing has been started yet, so returning here needs no teardown.
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    if (!SteamInitialize())
    {
        std::fprintf(stderr, "re-profile: the online service does not start: %s\n",
                     GetLocalServiceProblem().c_str());
        return 1;
    }
    CSteamUserManager users;
    SetUserManager(&users);
    // The folder must end in a slash for file names to be joined to it; generic_string gives
    // forward slashes, so C:\Games\Demo becomes C:/Games/Demo/.
    SetBaseFolder(std::filesystem::current_path().generic_string() + "/");
    auto manager = std::make_unique<CGameManager>();
    gGlobalGameManager = manager.get();
    manager->SetUpFolders();
    // The pointer leads to the manager's own profile object, the one `profile` refers to below, so
    // code reaching it either way sees the same data.
    manager->m_pUserInformation = &manager->m_UserInfo;
    OpenGamePackages("Data.pak");
    manager->LoadCatalogue();
    // Only a warning: the profile is still loaded and printed, its themes without their folder
    // names.
    if (manager->m_Themes.IsEmpty())
        std::fprintf(stderr, "re-profile: no catalogue under %s\n", manager->m_strWorldsFolder.c_str());
    CUserInformation& profile = manager->m_UserInfo;
    profile.Load();
    int result = 0;
    if (change != EChange::None)
    {
        if (change == EChange::UnlockAll)
            profile.UnlockAll();
        else
            profile.ResetProgress(0);
        // A failed save sets the exit code but doesn't stop the output. The profile then printed
        // is the changed one in memory, while the generations still come from storage.
        if (!profile.Save())
        {
            std::fprintf(stderr, "re-profile: the profile could not be saved\n");
            result = 1;
        }
    }
    PrintProfile(*manager, profile);
    PrintGenerations();
    // The manager is destroyed first, while the packages, the user manager and the service are
    // still there; the service, started first, stops last.
    manager.reset();
    gGlobalGameManager = nullptr;
    CloseGamePackages();
    // The installed pointer refers to the local `users`, so it is taken out before main returns.
    SetUserManager(nullptr);
    SteamShutdown();
    return result;
}
