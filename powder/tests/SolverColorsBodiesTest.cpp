#include "MergeFixture.h"

#include "powder/Physics/tests/SolverColorsCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The game's body changes register and remove springs and area elements in their own orders: the
// colouring of the solver lists holds after each, with more bodies joined afterwards, and while the
// world steps on.
enum class EBodyChange
{
    Merged,
    Split,
    Burst,
    Torn,
};

struct TBodyChangeCase
{
    const char* pszName;
    EBodyChange change;
};

class SolverColoursBodies : public MergeTest, public ::testing::WithParamInterface<TBodyChangeCase>
{
protected:
    // Three touching bodies joined into one group, and a bomb bar beside them.
    CPowderGroup* JoinedRow(float x)
    {
        float fX = x;
        for (int i = 0; i < 3; ++i, fX = NextX(fX))
            Body(fX);
        world->AddBomb(D3DXVECTOR2(x + 60.0f, kBaseY));
        Scene().MergeTouchingGroups();
        return Scene().m_Groups[0];
    }
};

TEST_P(SolverColoursBodies, ColouringHoldsThroughTheChange)
{
    CPowderGroup* pGroup = JoinedRow(kBaseX);
    ASSERT_TRUE(SolverListsColoured(Physics()));
    ASSERT_EQ(3, pGroup->m_Powders.GetSize()) << "the row is one group";
    switch (GetParam().change)
    {
    case EBodyChange::Merged:
        break;
    case EBodyChange::Split:
    {
        DynArray<CPowderBall*> piece;
        piece.Add(PowderOf(pGroup, 1));
        ASSERT_NE(nullptr, pGroup->SplitOff(piece));
        break;
    }
    case EBodyChange::Burst:
        pGroup->Burst(0, 0, 0, 0);
        break;
    case EBodyChange::Torn:
        pGroup->BreakApart();
        break;
    }
    ASSERT_TRUE(SolverListsColoured(Physics()));
    // New bodies take the colours the change left free.
    JoinedRow(kBaseX + 200.0f);
    ASSERT_TRUE(SolverListsColoured(Physics()));
    for (int i = 0; i < 3; ++i)
        world->RunFrame();
    EXPECT_TRUE(SolverListsColoured(Physics()));
}

INSTANTIATE_TEST_SUITE_P(Changes, SolverColoursBodies,
                         ::testing::Values(TBodyChangeCase{"Merged", EBodyChange::Merged},
                                           TBodyChangeCase{"Split", EBodyChange::Split},
                                           TBodyChangeCase{"Burst", EBodyChange::Burst},
                                           TBodyChangeCase{"Torn", EBodyChange::Torn}),
                         [](const ::testing::TestParamInfo<TBodyChangeCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

} // namespace
