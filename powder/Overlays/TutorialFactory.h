#pragma once

#include "coreengine/Templates/DynArray.h"
#include "powder/Overlays/TutorialElement.h"

#include <memory>
#include <string>

// Reading and writing a round's tutorial elements.
//
//   on a "TutorialElement" start tag (IsTutorialElementName):
//     std::unique_ptr<CTutorialElement> p = ReadTutorialElement(attributes, count, error);
//     if (!p) refuse the file with `error`;
//     p->m_pRound = round; round->m_TutorialElements.Add(p.release());
//   after the whole file: LinkTutorialElements(round->m_TutorialElements);
//   writing, first children of "Round": WriteLevelTutorialElements(writer, round->m_TutorialElements);

// True for the element name "TutorialElement" (any case).
bool IsTutorialElementName(const char16_t* name, int nameLength);
// The type id a "TutorialElement" is read as, from which marker attribute it carries.
int TutorialKindFromMarkers(const TXMLAttribute* pAttributes, int nCount);
// A new element of the type id with its constructor values; null for an id outside 0..6.
std::unique_ptr<CTutorialElement> CreateTutorialElement(int nKind);
// Creates the element the attributes' markers ask for and reads it; null with the reason in `error`
// when a value is damaged.
std::unique_ptr<CTutorialElement> ReadTutorialElement(const TXMLAttribute* pAttributes, int nCount,
                                                      std::string& error);
// Resolves the "BarrierIndex" of every element to the element at that place in the list. An index
// outside the list leaves its element unlinked with the index kept.
void LinkTutorialElements(DynArray<CTutorialElement*>& elements);
// Writes every element that belongs in the round file, in list order; 0 when the writer failed.
int WriteLevelTutorialElements(CXMLWriter& writer, const DynArray<CTutorialElement*>& elements);
