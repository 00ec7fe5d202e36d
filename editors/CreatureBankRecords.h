#pragma once

#include "powder/Round/LoadInfo.h"

#include <vector>

class CGameRound;
class CPowderGroup;

// The records of a creature bank: an ordinary round whose groups are the bank's entries, numbered
// from 0 in group order, each group's powders stored together in member order and in the same order
// as the groups, balls numbered on from one powder to the next. Entries stand in increasing order of
// size (the sum of the squared radii of all their balls).

// One entry on its own: its group record and its powders, numbered as if it were the only entry
// (powders from 0 in member order, balls from 0).
struct TBankEntry
{
    GroupLoadInfo group;
    std::vector<PowderLoadInfo> powders;

    float Size() const;
    int BallCount() const;
};

// The entries of a bank round, each numbered on its own. A round written by hand whose powders are
// not stored group by group comes out in the bank's own order; powders of no group are left out.
std::vector<TBankEntry> SplitBankEntries(const CGameRound& bank);
// Rewrites the round's records from the entries, in their order and numbered as a bank is.
void JoinBankEntries(CGameRound& bank, const std::vector<TBankEntry>& entries);

// A live group as a bank entry: positions as a round file reads them back, every ball free of its
// sticky line. The group's powders and balls are numbered as the entry numbers them.
TBankEntry CaptureBankEntry(CPowderGroup& group);

// The entry goes right before the first entry at least as large, or at the end; its place.
int InsertBankEntry(CGameRound& bank, TBankEntry entry);
// Deletes entry r; false (and nothing changes) when there is none.
bool RemoveBankEntry(CGameRound& bank, int r);
