#pragma once

#include "powder/App/UserManagerSteam.h"
#include "powder/scenes/RoundsEventPlay.h"

#include <cstdint>
#include <string>

// The online half of re-playevent: the player's real profile over the online service of
// RE_ONLINE_*. A commit takes part in a play as the game's score screens would; a watch fetches a
// board row's shared clip and replays it.

// Installed for the tool's run: the service started, the user manager over it installed.
class COnlineSession
{
public:
    COnlineSession();
    ~COnlineSession();
    COnlineSession(const COnlineSession&) = delete;
    COnlineSession& operator=(const COnlineSession&) = delete;

    // False with the reason when the service does not start.
    bool Start(std::string& error);
    CSteamUserManager& Users() { return m_Users; }
    // One game update's share of the online work: the user manager (and so the service) and the
    // profile's clip transfers.
    void Pump(CGameManager& manager);

private:
    CSteamUserManager m_Users;
    IUserManager* m_pPrevious = nullptr;
    bool m_bStarted = false;
};

// Plays its part in a play: the real profile loaded, the event's stats attempt open and its board
// tracked while the event runs; at the score menu the results in the score screens' order
// (OnEventFinished, a star merge per star, CommitLevelResults(1), the progress walk), then pumping
// until the stats and the clip are through.
class CCommitObserver final : public IRoundsEventObserver
{
public:
    explicit CCommitObserver(COnlineSession& session) : m_Session(session) {}
    void BeforeUpdate(CHeadlessLevel& level, int nUpdate) override;
    void AtScoreMenu(CHeadlessLevel& level) override;

    // What the commit printed, in order.
    std::vector<std::string> lines;
    bool bFlushed = false;
    std::uint64_t qwSharedClip = 0;

private:
    void Begin(CHeadlessLevel& level);
    bool IsEverythingSent(CGameManager& manager);

    COnlineSession& m_Session;
};

// Reads the event's board at the rank, downloads that row's clip, loads it as the game's cued clip
// and replays it; the lines say what happened. False with the reason.
bool WatchBoardClip(COnlineSession& session, const THeadlessLevelOptions& options, int nRank,
                    std::vector<std::string>& lines, std::string& error);
