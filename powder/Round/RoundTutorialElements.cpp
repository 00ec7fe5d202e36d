/*
 * Connects tutorial elements to the round that holds them. Elements are read one by one into the
 * round's list, and LinkTutorialElementsOfRound must wait until all are in, because links are
 * stored as list indices.
 */
#include "powder/Round/RoundTutorialElements.h"

#include "powder/Overlays/TutorialFactory.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

namespace
{
// The enforcer kind by which the sensei guides every round of its game mode.
constexpr int kGuidingEnforceKind = 9;

bool HasGuidingEnforcer(const CGameRound& round)
{
    for (const CTutorialElement* pElement : round.m_TutorialElements)
    {
        // The kind is tested before the cast, which is valid only for an enforcer.
        if (pElement->m_nKind == kTutorialEnforcer &&
            static_cast<const CTutorialEnforcer*>(pElement)->m_nEnforceKind == kGuidingEnforceKind)
            return true;
    }
    return false;
}
} // namespace

bool ReadTutorialElementOfRound(CGameRound& round, const TXMLAttribute* pAttributes, int nCount,
                                std::string& reason)
{
    std::unique_ptr<CTutorialElement> pElement = ReadTutorialElement(pAttributes, nCount, reason);
    if (!pElement)
        return false;
    // Reached only after a successful read, so a damaged element leaves the list unchanged. The
    // release below hands ownership to the list.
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

// Calling it again adds nothing, because the first enforcer is then found.
void AddGuidingEnforcerToRound(CGameRound& round)
{
    if (HasGuidingEnforcer(round))
        return;
    auto* pEnforcer = new CTutorialEnforcer();
    pEnforcer->m_nEnforceKind = kGuidingEnforceKind;
    const CGameScene* pScene = gGlobalPointerToScene;
    // The centre needs the scene's bounds: left 0 and right 800 give x 400. Without a scene the
    // constructor's position stays.
    if (pScene)
        pEnforcer->m_vPos = D3DXVECTOR2((pScene->m_fLeft + pScene->m_fRight) * 0.5f,
                                        (pScene->m_fBottom + pScene->m_fTop) * 0.5f);
    pEnforcer->m_pRound = &round;
    round.m_TutorialElements.Add(pEnforcer);
}
