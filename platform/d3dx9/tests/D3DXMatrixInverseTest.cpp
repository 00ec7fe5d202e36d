/*
 * Checks D3DXMatrixInverse and D3DXMatrixDeterminant. A table of matrices with known inverses and
 * determinants runs once into a separate output and once in place. Matrices that have no inverse,
 * or one too large for floats, must return null, and a chain of typical transforms must give the
 * identity when multiplied by its inverse on either side.
 */
#include "platform/d3dx9/tests/D3DXExpect.h"

using d3dx_test::Near;
using d3dx_test::Rows;

namespace
{
struct InverseCase
{
    const char* name;
    D3DXMATRIX matrix;
    D3DXMATRIX inverse;
    // For "projective" only the lower right block (2, 1; -4, 0) matters: 2 * 0 - 1 * -4 = 4.
    float determinant;
};

// Empty because it only ties the InverseCase parameter to the test name.
class MatrixInverse : public ::testing::TestWithParam<InverseCase>
{
};

const InverseCase kInverseCases[] = {
    {"translation", Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}),
     Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}), 1.0f},
    {"scaling", Rows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1}),
     Rows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1}), 64.0f},
    {"scale then translate", Rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1}),
     Rows({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -5, 0, 0, 1}), 8.0f},
    {"quarter turn about z", Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
     Rows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 1.0f},
    {"shear", Rows({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
     Rows({1, -2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 1.0f},
    {"projective", Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, -4, 0}),
     Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -0.25f, 0, 0, 1, 0.5f}), 4.0f},
};

TEST_P(MatrixInverse, MatchesHandComputedInverseAndDeterminant)
{
    const InverseCase& c = GetParam();
    D3DXMATRIX inverse;
    float determinant = 0.0f;
    EXPECT_EQ(D3DXMatrixInverse(&inverse, &determinant, &c.matrix), &inverse);
    EXPECT_TRUE(Near(inverse, c.inverse));
    EXPECT_FLOAT_EQ(determinant, c.determinant);
    // The separate determinant function must agree with the value the inverse reports.
    EXPECT_FLOAT_EQ(D3DXMatrixDeterminant(&c.matrix), c.determinant);
}

TEST_P(MatrixInverse, WorksInPlaceWithoutDeterminant)
{
    const InverseCase& c = GetParam();
    D3DXMATRIX m = c.matrix;
    // The determinant pointer is optional, and the source may also be the output.
    EXPECT_EQ(D3DXMatrixInverse(&m, nullptr, &m), &m);
    EXPECT_TRUE(Near(m, c.inverse));
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique.
// "quarter turn about z" becomes "quarter_turn_about_z"; other punctuation in a case name would
// not be replaced.
INSTANTIATE_TEST_SUITE_P(D3DX, MatrixInverse, ::testing::ValuesIn(kInverseCases),
                         [](const auto& param)
                         {
                             std::string name = param.param.name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST(MatrixInverseSingular, ReturnsNullLeavesOutputAndReportsZeroDeterminant)
{
    const D3DXMATRIX singular[] = {
        D3DXMATRIX(),                                                  // all zero
        Rows({1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1}),        // two equal rows
        Rows({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),        // flattened y axis
        Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), // rows in arithmetic progression
    };
    for (const D3DXMATRIX& m : singular)
    {
        // A recognisable non-zero matrix, so that any write to the output on failure shows up.
        D3DXMATRIX out = d3dx_test::Identity() * 7.0f;
        const D3DXMATRIX before = out;
        // Starts non-zero to prove that the zero is written even though the call fails.
        float determinant = 123.0f;
        EXPECT_EQ(D3DXMatrixInverse(&out, &determinant, &m), nullptr);
        EXPECT_EQ(out, before);
        // Exact zero is expected even for the 1 to 16 matrix, whose small integer products a float
        // holds without rounding.
        EXPECT_EQ(determinant, 0.0f);
    }
}

TEST(MatrixInverseSingular, InverseTooLargeForFloatsIsRefused)
{
    // Determinant 1e-40 is not zero, but its reciprocal does not fit in a float.
    const D3DXMATRIX tiny = Rows({1e-40f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    D3DXMATRIX out;
    EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &tiny), nullptr);
}

TEST(MatrixInverseGeneral, ProductWithInverseIsIdentity)
{
    D3DXMATRIX rotation, translation, scaling, projection;
    const D3DXVECTOR3 axis(1.0f, -2.0f, 0.5f);
    D3DXMatrixRotationAxis(&rotation, &axis, 0.7f);
    D3DXMatrixTranslation(&translation, 30.0f, -4.0f, 12.0f);
    D3DXMatrixScaling(&scaling, 0.5f, 3.0f, 2.0f);
    D3DXMatrixPerspectiveFovRH(&projection, 0.8f, 1.6f, 1.0f, 100.0f);
    // With row vectors the leftmost factor applies first: scale, rotate, translate, then project.
    const D3DXMATRIX m = scaling * rotation * translation * projection;
    D3DXMATRIX inverse;
    // ASSERT ends the test on null, since the products below would otherwise use a matrix that was
    // never filled.
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &m), nullptr);
    // The tolerance is ten times the default, because rounding builds up over the chained products
    // and the inversion.
    EXPECT_TRUE(Near(m * inverse, d3dx_test::Identity(), 1e-4f));
    EXPECT_TRUE(Near(inverse * m, d3dx_test::Identity(), 1e-4f));
}
} // namespace
