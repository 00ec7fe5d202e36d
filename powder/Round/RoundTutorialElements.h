#pragma once

#include "coreengine/XML/SAXCallback.h"

class CGameRound;
class CTutorialElement;
class CXMLWriter;

// Tutorial elements as the round file holds them. The tutorial element classes read and write their
// own attributes; what the round decides is which kind a "TutorialElement" makes, that the round owns
// it, and how the stored link indices become links once the whole file is read.

// Kind ids of the tutorial element classes.
enum ETutorialElementKind
{
    TUTORIAL_PLAIN = 0,
    TUTORIAL_FLIP_BARRIER = 1,
    TUTORIAL_ENFORCER = 2,
    TUTORIAL_TALK_BUBBLE = 3,
    TUTORIAL_SEQUENCED_BUBBLE = 4,
    TUTORIAL_TIP_BUBBLE = 5,
    TUTORIAL_HUD_TIP = 6,
};

// The longest "Text" the format holds.
inline constexpr int kMaxTutorialTextLength = 2039;

// The kind chosen by the first marker attribute present, in the format's marker order.
ETutorialElementKind ChooseTutorialElementKind(const TXMLAttribute* pAttributes, int nCount);

// SEAM (tutorial element classes not built yet): makes the element of the chosen kind, appends it to
// the round's list and sets its round. Until the tutorial element classes read their own attributes,
// the element is a plain CTutorialElement carrying the kind id, and only "BarrierIndex" (the link the
// round resolves) is taken from the file; the other attributes are left unread and a note is logged.
CTutorialElement* ReadTutorialElementOfRound(CGameRound& round, const TXMLAttribute* pAttributes, int nCount);

// SEAM (tutorial element writing not built yet): true when every tutorial element of the round that
// belongs in its file was written. Today only a round without tutorial elements can be written
// whole, so a round that holds any gives false and must not be saved.
bool CanWriteTutorialElementsOfRound(const CGameRound& round);
void WriteTutorialElementsOfRound(CXMLWriter& writer, const CGameRound& round);

// Every element with a link index inside the list gets the element at that index as its link.
void LinkTutorialElementsOfRound(CGameRound& round);

// In the sensei-guided game mode every round has one enforcer of the guiding kind at the centre of
// the play area, unless its file already holds one.
void AddGuidingEnforcerToRound(CGameRound& round);
