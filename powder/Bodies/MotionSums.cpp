#include "powder/Bodies/MotionSums.h"

#include "powder/Physics/BasicBall.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace
{
// Position and velocity as the lanes (x, y, vx, vy).
__m128 MotionOf(const CBasicBall& ball)
{
    // Read through __m64, which may alias the floats.
    const __m128 pos = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&ball.m_vPos));
    return _mm_loadh_pi(pos, reinterpret_cast<const __m64*>(&ball.m_vVel));
}
} // namespace
#endif

TMotionSums SumMotion(const CBasicBall* const* ppBalls, int nCount)
{
#if defined(__SSE2__)
    // The four sums are one register, added to in the order of the scalar sums below, lane by lane (left
    // to itself, the compiler kept them in memory and waited for each store before the next add).
    __m128 sums = _mm_setzero_ps();
    int i = 0;
    for (; i + 1 < nCount; i += 2)
        sums = _mm_add_ps(sums, _mm_add_ps(MotionOf(*ppBalls[i]), MotionOf(*ppBalls[i + 1])));
    if (i < nCount)
        sums = _mm_add_ps(sums, MotionOf(*ppBalls[i]));
    // Taken out lane by lane: through an array, the compiler kept the running sums in it.
    return {_mm_cvtss_f32(sums), _mm_cvtss_f32(_mm_shuffle_ps(sums, sums, 1)),
            _mm_cvtss_f32(_mm_movehl_ps(sums, sums)), _mm_cvtss_f32(_mm_shuffle_ps(sums, sums, 3))};
#else
    // Held in locals, not in the result, so the running sums stay in registers.
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    int i = 0;
    for (; i + 1 < nCount; i += 2)
    {
        const CBasicBall& a = *ppBalls[i];
        const CBasicBall& b = *ppBalls[i + 1];
        x += a.m_vPos.x + b.m_vPos.x;
        y += a.m_vPos.y + b.m_vPos.y;
        vx += a.m_vVel.x + b.m_vVel.x;
        vy += a.m_vVel.y + b.m_vVel.y;
    }
    if (i < nCount)
    {
        const CBasicBall& last = *ppBalls[i];
        x += last.m_vPos.x;
        y += last.m_vPos.y;
        vx += last.m_vVel.x;
        vy += last.m_vVel.y;
    }
    return {x, y, vx, vy};
#endif
}

void TTakenMotion::Take(const CBasicBall* const* ppList, int nListCount, std::uint32_t dwNow)
{
    sums = SumMotion(ppList, nListCount);
    ppBalls = ppList;
    nCount = nListCount;
    dwStep = dwNow;
    bSet = true;
}
