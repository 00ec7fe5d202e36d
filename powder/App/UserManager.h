#pragma once

#include "powder/App/LeaderboardInfo.h"

// The user manager of the online services as the game manager calls it each step. The online
// services install it; without one (headless runs, or before they exist) nothing is called and the
// overlay counts as closed.
class IUserManager
{
public:
    virtual ~IUserManager() = default;
    // Callbacks and transfers, once per update step.
    virtual void Update() = 0;
    // The service's overlay covers the game.
    virtual int IsOverlayActive() const = 0;
    // Tells the service which pad the player uses.
    virtual void SetPresenceMode(int nPad) = 0;
    virtual int IsStatsSessionOpen() const = 0;
    // Opens a stats session for the attempt in play.
    virtual void BeginStatsSession(int) {}
    // Closes the open session; 0 discards the stats it gathered.
    virtual void EndStatsSession(int) {}
    // The event's leaderboard row, added with the next id when the event has none.
    virtual LBInfo FindLeaderboardInfo(int nPart, int nStage, int nEvent)
    {
        return EventBoardRow(nPart, nStage, nEvent);
    }
};

// Installs the manager (owned by the installer); null removes it. Returns the previous one.
IUserManager* SetUserManager(IUserManager* pManager);
IUserManager* GetUserManager();
// Shuts the installed manager down at the game's exit (it is forgotten).
void DestroyUserManager();
