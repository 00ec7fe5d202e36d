/*
 * Finds the leaderboard to show when the player moves from stage to stage. The themes' stages are
 * flattened into one ordered list, and a walk steps through it until a stage yields a board: an
 * event is picked by the caller's rule, then its board index is looked up. The three public moves
 * differ only in where the walk starts, which way it goes and whether it may wrap. No state is
 * kept between calls; the list is rebuilt from the game manager each time.
 */
#include "powder/GUI/LeaderboardBoardMoves.h"

#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"

#include <vector>

namespace
{

constexpr int kFreestyle = 30;
constexpr int kComboRush = 50;

struct TStagePlace
{
    int nPart;
    int nStage;
};

const CGameStage* StageAt(int nPart, int nStage)
{
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager || nPart < 0 || nPart >= pManager->m_Themes.GetSize())
        return nullptr;
    const CGameTheme* pTheme = pManager->m_Themes[nPart];
    if (!pTheme || nStage < 0 || nStage >= pTheme->m_Stages.GetSize())
        return nullptr;
    return pTheme->m_Stages[nStage];
}

bool IsPlayable(const CGameLevelData* pEvent)
{
    return pEvent && pEvent->m_nTargetType != CGameLevelData::kTrainingType;
}

// Every stage of the catalogue in order.
std::vector<TStagePlace> StagesInOrder()
{
    std::vector<TStagePlace> places;
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return places;
    for (int p = 0; p < pManager->m_Themes.GetSize(); ++p)
    {
        const CGameTheme* pTheme = pManager->m_Themes[p];
        // The test of pTheme in the loop condition lets an empty theme slot count as a theme
        // without stages.
        for (int s = 0; pTheme && s < pTheme->m_Stages.GetSize(); ++s)
            places.push_back(TStagePlace{p, s});
    }
    return places;
}

// The board of the place's picked event, or -1 when it has none.
int BoardOfStage(const TStagePlace& place, EEventPick ePick, int nType)
{
    const int nEvent = PickStageEvent(place.nPart, place.nStage, ePick, nType);
    return nEvent >= 0 ? FindLeaderboardIndex(place.nPart, place.nStage, nEvent) : -1;
}

// From index nFrom (exclusive) in the direction; wraps unless stopping at the ends.
TStageMove Walk(const std::vector<TStagePlace>& places, int nFrom, int nDirection, bool bStopAtEnds,
                EEventPick ePick, int nType)
{
    TStageMove move;
    const int nCount = static_cast<int>(places.size());
    int i = nFrom;
    // At most one visit per stage, so the walk ends even if none has a board. Starting from a real
    // stage and wrapping, the last visit is that stage itself, so a lone playable stage finds its
    // own board again.
    for (int nStep = 0; nStep < nCount; ++nStep)
    {
        i += nDirection;
        if (i < 0 || i >= nCount)
        {
            if (bStopAtEnds)
            {
                move.bPastEnd = true;
                return move;
            }
            // With three stages, going on from 2 gives 3, which wraps to 0; going back from 0
            // gives -1, which wraps to 2. Adding nCount first keeps the remainder from being
            // negative.
            i = (i + nCount) % nCount;
        }
        move.nBoard = BoardOfStage(places[static_cast<std::size_t>(i)], ePick, nType);
        if (move.nBoard >= 0)
            return move;
    }
    move.nBoard = -1;
    return move;
}

} // namespace

int CountPlayableEvents(int nPart, int nStage)
{
    const CGameStage* pStage = StageAt(nPart, nStage);
    int nCount = 0;
    for (int i = 0; pStage && i < pStage->m_Events.GetSize(); ++i)
        nCount += IsPlayable(pStage->m_Events[i]) ? 1 : 0;
    return nCount;
}

int PickStageEvent(int nPart, int nStage, EEventPick ePick, int nType)
{
    const CGameStage* pStage = StageAt(nPart, nStage);
    if (!pStage)
        return -1;
    int nFirst = -1;
    int nLast = -1;
    int nOfType = -1;
    for (int i = 0; i < pStage->m_Events.GetSize(); ++i)
    {
        const CGameLevelData* pEvent = pStage->m_Events[i];
        if (!IsPlayable(pEvent))
            continue;
        nFirst = nFirst < 0 ? i : nFirst;
        nLast = i;
        // The widening goes one way: a search for type 30 accepts 50, but a search for 50 does not
        // accept 30.
        const bool bSameType =
            pEvent->m_nTargetType == nType || (nType == kFreestyle && pEvent->m_nTargetType == kComboRush);
        if (nOfType < 0 && nType != CGameLevelData::kTrainingType && bSameType)
            nOfType = i;
    }
    switch (ePick)
    {
    case EVENT_PICK_LAST:
        return nLast;
    case EVENT_PICK_BY_TYPE:
        return nOfType >= 0 ? nOfType : nFirst;
    default:
        return nFirst;
    }
}

TStageMove MoveToStage(int nPart, int nStage, int nDirection, bool bStopAtEnds, EEventPick ePick, int nType)
{
    const std::vector<TStagePlace> places = StagesInOrder();
    int nFrom = -1;
    for (std::size_t i = 0; i < places.size(); ++i)
    {
        if (places[i].nPart == nPart && places[i].nStage == nStage)
            nFrom = static_cast<int>(i);
    }
    // An unknown stage starts just outside the list, so the first step lands on its first entry
    // going on, or its last going back.
    if (nFrom < 0)
        nFrom = nDirection > 0 ? -1 : static_cast<int>(places.size());
    return Walk(places, nFrom, nDirection, bStopAtEnds, ePick, nType);
}

TStageMove FirstStageBoard(EEventPick ePick, int nType)
{
    const std::vector<TStagePlace> places = StagesInOrder();
    return Walk(places, -1, 1, true, ePick, nType);
}

TStageMove LastStageBoard(EEventPick ePick, int nType)
{
    const std::vector<TStagePlace> places = StagesInOrder();
    return Walk(places, static_cast<int>(places.size()), -1, true, ePick, nType);
}
