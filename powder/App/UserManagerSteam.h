#pragma once

#include "powder/App/UserManager.h"

#include <cstdint>

// The user manager over the online service: the service's start and stop, the per-step pump that
// also follows the overlay and the logged-on user, achievements by number, and the rich presence.
// The program installs one at start-up, also when the service is offline (every call then fails
// quietly and the defaults of the interface answer the rest).
class CSteamUserManager : public IUserManager
{
public:
    // Until the service names the user.
    static constexpr char kDefaultUserName[] = "SteamUser";
    // Persona names are kept to this many bytes (cut on a character boundary).
    static constexpr int kUserNameBytes = 15;

    CSteamUserManager();

    void Initialize() override;
    void Shutdown() override;
    // Pumps the message boxes and the service, then refreshes the overlay flag, the logged-on flag,
    // the user's id and, when the id changed, the user's name.
    void Update() override;
    // Ignored for a number above 23 or one without a name; failures are logged.
    void AwardAchievement(int nAchievement) override;
    void ClearAllAchievements() override;
    void GetAchievementCounts(std::uint32_t* pAchieved, std::uint32_t* pTotal) override;
    std::uint64_t GetLocalUserId(int) override { return m_qwLocalUserId; }
    // "Idle", "In the Menus", "Watching Drobble TV", "Having a blast" as the "status" key; a larger
    // mode counts as the last.
    void SetUserPresence(int nMode, int, int) override;
    int IsStatsSessionOpen() const override { return m_bStatsSessionOpen; }
    int IsSignedIn() const override { return m_bLoggedOn; }

protected:
    int m_bStatsSessionOpen = 0;

private:
    std::uint64_t m_qwLocalUserId = 0;
    int m_bLoggedOn = 0;
};
