#include "powder/Round/RoundTutorialElements.h"

#include "powder/NotBuiltYet.h"
#include "powder/Overlays/TutorialFactory.h"
#include "powder/Round/GameRound.h"

bool ReadTutorialElementOfRound(CGameRound& round, const TXMLAttribute* pAttributes, int nCount,
                                std::string& reason)
{
    std::unique_ptr<CTutorialElement> pElement = ReadTutorialElement(pAttributes, nCount, reason);
    if (!pElement)
        return false;
    pElement->m_pRound = &round;
    round.m_TutorialElements.Add(pElement.release());
    return true;
}

void WriteTutorialElementsOfRound(CXMLWriter& writer, const CGameRound& round)
{
    WriteLevelTutorialElements(writer, round.m_TutorialElements);
}

void LinkTutorialElementsOfRound(CGameRound& round)
{
    LinkTutorialElements(round.m_TutorialElements);
}

void AddGuidingEnforcerToRound(CGameRound&)
{
    NOT_BUILT_YET("AddGuidingEnforcerToRound");
}
