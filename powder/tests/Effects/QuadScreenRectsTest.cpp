// The rectangles the height pass and the jelly image share: worked out once per fill, the same as
// placing each square then, and never the rectangles of another view, camera or fill.
#include "powder/Effects/QuadScreenRects.h"

#include "powder/Effects/QuadBounds.h"
#include "powder/tests/Effects/SameRects.h"

#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

D3DXMATRIX Flat(float fScale)
{
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, fScale, fScale, 1.0f);
    return m;
}

std::vector<D3DRECT> Placed(const std::vector<D3DXVECTOR4>& quads, const D3DVIEWPORT9& view,
                            const D3DXMATRIX& m)
{
    std::vector<D3DRECT> rects;
    for (const D3DXVECTOR4& quad : quads)
        rects.push_back(ScreenRectOfSquare(quad, view, m));
    return rects;
}

const D3DVIEWPORT9 kView{0, 0, 1024, 512, 0.0f, 1.0f};
const std::vector<D3DXVECTOR4> kQuads = {{0.0f, 0.0f, 0.5f, 4.0f}, {-20.0f, 10.0f, 0.5f, 2.0f}};
const std::vector<D3DXVECTOR4> kMoved = {{30.0f, -5.0f, 0.5f, 4.0f}, {12.0f, 40.0f, 0.5f, 8.0f}};

// Each asks for the rectangles once more after a first ask of kQuads in kView through Flat(1/64): the
// answer must be those of placing its own squares in its own view.
TEST(QuadScreenRects, AnswersAsPlacingEverySquareWould)
{
    const D3DVIEWPORT9 otherView{16, 8, 640, 360, 0.0f, 1.0f};
    const struct
    {
        const char* pszName;
        bool bRefilled;
        const std::vector<D3DXVECTOR4>* pQuads;
        D3DVIEWPORT9 view;
        D3DXMATRIX camera;
    } cases[] = {
        {"the same view again", false, &kQuads, kView, Flat(1.0f / 64.0f)},
        {"another view", false, &kQuads, otherView, Flat(1.0f / 64.0f)},
        {"another camera", false, &kQuads, kView, Flat(1.0f / 32.0f)},
        {"the quads filled again", true, &kMoved, kView, Flat(1.0f / 64.0f)},
    };
    for (const auto& c : cases)
    {
        CQuadScreenRects rects;
        ASSERT_TRUE(SameRects(Placed(kQuads, kView, Flat(1.0f / 64.0f)),
                              rects.Of(1, kQuads, kView, Flat(1.0f / 64.0f))));
        if (c.bRefilled)
            rects.Forget();
        EXPECT_TRUE(SameRects(Placed(*c.pQuads, c.view, c.camera), rects.Of(1, *c.pQuads, c.view, c.camera)))
            << c.pszName;
    }
}

TEST(QuadScreenRects, TypesKeepTheirOwnRectangles)
{
    CQuadScreenRects rects;
    const D3DXMATRIX camera = Flat(1.0f / 64.0f);
    rects.Of(0, kQuads, kView, camera);
    rects.Of(3, kMoved, kView, camera);
    EXPECT_TRUE(SameRects(Placed(kQuads, kView, camera), rects.Of(0, kQuads, kView, camera)));
    EXPECT_TRUE(SameRects(Placed(kMoved, kView, camera), rects.Of(3, kMoved, kView, camera)));
}

} // namespace
