/*
 * Walks a solver list colour by colour and tests that the colour ranges, the colour and place
 * known for each record, and the balls it touches all agree. The template takes a callable that
 * yields a record's balls, so one check serves both springs and elements. The function for a whole
 * world supplies those callables and checks the springs first. Nothing is changed, and a failed
 * result carries a message about the first mismatch found.
 */
#pragma once

#include "powder/Physics/PowderPhysics.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The colouring of one solver list holds: the list is the colours one after the other, every entry
// knows its colour and place, and no two records of a colour share a ball.
template <typename TRecord, typename BallsOf>
::testing::AssertionResult SolverListColoured(const DynArray<TRecord*>& list, const CSolverColors& colors,
                                              BallsOf ballsOf, const char* pszWhat)
{
    // Ends are exclusive. For 30 entries the ranges 0 to 18 and 18 to 30 pass, while a last end of
    // 29 would leave entry 29 out of the walk below.
    if (colors.GetColorCount() > 0 &&
        (colors.GetColorStart(0) != 0 || colors.GetColorEnd(colors.GetColorCount() - 1) != list.GetSize()))
        return ::testing::AssertionFailure() << pszWhat << ": the colours do not cover the list";
    if (colors.GetColorCount() == 0 && list.GetSize() != 0)
        return ::testing::AssertionFailure() << pszWhat << ": entries without a colour";
    std::set<const TRecord*> seen;
    for (int c = 0; c < colors.GetColorCount(); ++c)
    {
        // Emptied for each colour: a ball may return in another colour, but only one record of
        // this colour may touch it.
        std::set<const CBasicBall*> balls;
        for (int i = colors.GetColorStart(c); i < colors.GetColorEnd(c); ++i)
        {
            const TRecord* pRecord = list[i];
            if (colors.ColorOf(*pRecord) != c || pRecord->m_nSolverIndex != i)
                return ::testing::AssertionFailure()
                       << pszWhat << " " << i << " says colour " << colors.ColorOf(*pRecord) << " place "
                       << pRecord->m_nSolverIndex << ", lies in colour " << c;
            if (!seen.insert(pRecord).second)
                return ::testing::AssertionFailure() << pszWhat << " " << i << " is listed twice";
            // A ball at two places of one record is still one ball of the colour.
            std::set<const CBasicBall*> own;
            for (const CBasicBall* pBall : ballsOf(*pRecord))
                own.insert(pBall);
            for (const CBasicBall* pBall : own)
            {
                if (!balls.insert(pBall).second)
                    return ::testing::AssertionFailure()
                           << pszWhat << " " << i << " shares a ball with another of colour " << c;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SolverListsColoured(const CPowderPhysics& physics)
{
    auto springBalls = [](const CBallSpring& s) {
        return std::set<const CBasicBall*>{s.m_pBall0, s.m_pBall1};
    };
    auto elementBalls = [](const CBallAreaElement& e) {
        return std::set<const CBasicBall*>{e.m_pBall0, e.m_pBall1, e.m_pBall2};
    };
    ::testing::AssertionResult springs =
        SolverListColoured(physics.m_Springs, physics.GetSpringColors(), springBalls, "spring");
    // Returned as it is, so the message still tells which spring failed; the elements are looked
    // at only once the springs hold.
    if (!springs)
        return springs;
    return SolverListColoured(physics.m_Elements, physics.GetElementColors(), elementBalls, "element");
}
