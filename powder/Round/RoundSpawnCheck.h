#pragma once

#include <string>

class CGameRound;
struct GroupLoadInfo;

// What spawning one group record takes from the pools.
struct TSpawnNeeds
{
    int nBalls = 0;
    int nSprings = 0;
    int nElements = 0;
    int nPowders = 0;
};

// True when the powder position is one of the group's members.
bool IsMemberOf(const GroupLoadInfo& group, int nPowder);

// Whether the group record can become live bodies: it has members, each a distinct powder of the
// round whose per-ball arrays hold its balls and whose springs and area elements join its own balls;
// its attachments join two of its members with balls of those two; its colour ids are palette indices
// or none; it is not a big-boom jelly. The reason when not, else an empty text; `needs` then says
// what the spawn takes from the pools. Records read from a file passed these rules already; records
// an editor changed or captured are checked here all the same.
std::string CheckGroupCanSpawn(const CGameRound& round, const GroupLoadInfo& group, TSpawnNeeds& needs);
