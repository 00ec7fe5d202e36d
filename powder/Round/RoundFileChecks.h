#pragma once

#include "coreengine/XML/SAXCallback.h"

#include <string>

class CGameRound;
struct GroupLoadInfo;
struct PowderLoadInfo;

// The rules that keep a round file's records spawnable: every ball and powder reference resolves to
// something the round holds, inside the powder, group or attachment it belongs to. Each check gives
// the reason for refusing the file, or an empty text when the record is sound.

// The colour id is a palette index (0..3) or -1 for none.
std::string CheckPowderColorID(const PowderLoadInfo& powder);
// The big-boom jelly has no spawning path, so a group record of that kind cannot be played.
std::string CheckGroupJellyType(const GroupLoadInfo& group);
// The last spring or area element of the last powder joins balls of that powder (whose first ball
// number the reader keeps in the round).
std::string CheckNewPowderPart(const CGameRound& round);
// The last member of the last group is a powder read before and in no other group.
std::string CheckNewMember(const CGameRound& round);
// A finished group has members, and each attachment joins two of its members with two springs and
// two area elements whose balls belong to those two powders.
std::string CheckFinishedGroup(const CGameRound& round, const GroupLoadInfo& group);
// Every group of a fully read round, as above.
std::string CheckAllGroups(const CGameRound& round);
