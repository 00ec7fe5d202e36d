#pragma once

#include <map>
#include <string>

// How the local service behaves. The game reads it from the environment (README: RE_ONLINE_*);
// tests and tools may hand SteamAPI_Init one of their own.
enum class EOnlineState
{
    Online,
    // SteamAPI_Init fails: the game runs without any online feature.
    Offline,
    // SteamAPI_Init succeeds but the user is not logged on: presence, stats and achievements fail;
    // cloud files, which live on this machine, still work.
    LoggedOff,
};

// What an injected failure does to one kind of call. A call made synchronously fails at once
// (returns its failure value, changes nothing) under any of them; an asynchronous one:
enum class EOnlineFailure
{
    None,
    // the result arrives with its I/O failure flag set;
    IOFailure,
    // the result arrives with a failing result code;
    BadResult,
    // the request is refused at once (no call handle, or false);
    NoCall,
    // the request is accepted and its result never arrives.
    NeverDelivered,
};

struct TLocalServiceConfig
{
    // The folder that holds "online.db" and "users/".
    std::string root;
    // The database lives in memory (tests); cloud files are still written under the root.
    bool bInMemoryDatabase = false;
    // The account to log on with; made when missing.
    std::string user = "Player";
    EOnlineState state = EOnlineState::Online;
    // Results arrive in this many pumps (calls of SteamAPI_RunCallbacks) after their request; at
    // least 1.
    int nLatency = 1;
    // By call kind: "requeststats", "userstats", "storestats", "cloudread", "cloudwrite",
    // "clouddelete", "presence", "findboard", "uploadscore", "attachugc", "downloadscores",
    // "fileshare", "ugcdownload", "deleteshared".
    std::map<std::string, EOnlineFailure> failures;
};

// The configuration the environment gives: RE_ONLINE_ROOT (default
// "$XDG_DATA_HOME/RozarEzadeviz/online"), RE_ONLINE_USER, RE_ONLINE_STATE ("online", "offline",
// "loggedoff"), RE_ONLINE_LATENCY (pumps), RE_ONLINE_FAIL ("kind=mode,...", modes "io", "result",
// "nocall", "never"). False with a reason for a value it cannot read.
bool ReadLocalServiceConfig(TLocalServiceConfig& out, std::string& error);

// The configuration SteamAPI_Init uses instead of the environment's; null gives the environment
// back. Copied.
void SetLocalServiceConfig(const TLocalServiceConfig* pConfig);
// The one SteamAPI_Init will use: the set one, else the environment's (false with a reason).
bool GetLocalServiceConfig(TLocalServiceConfig& out, std::string& error);
