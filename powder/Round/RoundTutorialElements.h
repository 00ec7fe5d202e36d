#pragma once

#include "coreengine/XML/SAXCallback.h"

#include <string>

class CGameRound;
class CXMLWriter;

// Tutorial elements as the round file holds them. The tutorial element classes read and write their
// own attributes; what the round decides is that the round owns them and how the stored link indices
// become links once the whole file is read.

// Reads one element into the round's list; false with the reason for a damaged element (the file is
// then refused whole).
bool ReadTutorialElementOfRound(CGameRound& round, const TXMLAttribute* pAttributes, int nCount,
                                std::string& reason);
// The round's level elements, as the first children of its "Round" (the writer reports a failure
// when it is closed).
void WriteTutorialElementsOfRound(CXMLWriter& writer, const CGameRound& round);

// Every element with a link index inside the list gets the element at that index as its link.
void LinkTutorialElementsOfRound(CGameRound& round);

// In the sensei-guided game mode every round has one enforcer of the guiding kind at the centre of
// the play area, unless its file already holds one.
void AddGuidingEnforcerToRound(CGameRound& round);
