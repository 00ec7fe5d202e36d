#include "powder/Scoring/InterimStarRule.h"

#include "powder/App/GameLevelData.h"

namespace
{

bool Reaches(unsigned nValue, int nTarget)
{
    return nTarget > 0 && nValue >= static_cast<unsigned>(nTarget);
}

} // namespace

int EvaluateInterimLevelStars(const CGameLevelData& event, unsigned nValue, int* pStar2, int* pStar3)
{
    const int star2 = Reaches(nValue, event.m_nScoreTarget[1]) ? 1 : 0;
    // The third star lies beyond the second: a run that misses the second misses it too.
    const int star3 = star2 && Reaches(nValue, event.m_nScoreTarget[2]) ? 1 : 0;
    if (pStar2)
        *pStar2 = star2;
    if (pStar3)
        *pStar3 = star3;
    return 1 + star2 + star3;
}
