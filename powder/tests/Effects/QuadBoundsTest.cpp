// The pixels a square about a point can reach on screen. Cameras that keep the square at one depth
// take a shortcut (only the extreme corners are placed); it must give exactly the pixels that placing
// every corner gives, and fall back to the whole view for what cannot be placed.
#include "powder/Effects/QuadBounds.h"

#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace
{

constexpr D3DVIEWPORT9 kView{40, 20, 1200, 680, 0.0f, 1.0f};
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string Describe(const D3DRECT& r)
{
    return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
           std::to_string(r.y2) + ")";
}

bool Same(const D3DRECT& a, const D3DRECT& b)
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Every corner placed on its own, the pixels around all four with a margin of two, clipped to the
// view; the whole view when a corner cannot be placed.
D3DRECT EveryCornerPlaced(const D3DXVECTOR4& square, const D3DVIEWPORT9& view, const D3DXMATRIX& m)
{
    const D3DRECT whole = WholeViewRect(view);
    const D3DXVECTOR4 middle(square.x, square.y, square.z, 1.0f);
    D3DXVECTOR4 c;
    D3DXVec4Transform(&c, &middle, &m);
    const float r = square.w;
    const D3DXVECTOR4 dx(r * m._11, r * m._12, r * m._13, r * m._14);
    const D3DXVECTOR4 dy(r * m._21, r * m._22, r * m._23, r * m._24);
    const D3DXVECTOR4 corners[4] = {c - dx - dy, c + dx - dy, c - dx + dy, c + dx + dy};
    float left = static_cast<float>(whole.x2);
    float right = static_cast<float>(whole.x1);
    float top = static_cast<float>(whole.y2);
    float bottom = static_cast<float>(whole.y1);
    for (const D3DXVECTOR4& p : corners)
    {
        if (!(p.w > 0.0f) || !std::isfinite(p.x / p.w) || !std::isfinite(p.y / p.w))
            return whole;
        const float x = static_cast<float>(view.X) + (p.x / p.w * 0.5f + 0.5f) * view.Width;
        const float y = static_cast<float>(view.Y) + (0.5f - p.y / p.w * 0.5f) * view.Height;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    const auto clamp = [](float v, LONG lo, LONG hi)
    { return std::clamp(static_cast<LONG>(std::max(-1e9f, std::min(1e9f, v))), lo, hi); };
    return D3DRECT{
        clamp(std::floor(left) - 2, whole.x1, whole.x2), clamp(std::floor(top) - 2, whole.y1, whole.y2),
        clamp(std::ceil(right) + 2, whole.x1, whole.x2), clamp(std::ceil(bottom) + 2, whole.y1, whole.y2)};
}

// A camera like the game's: in front of the level looking at it, a perspective of 16:10.
D3DXMATRIX LevelCamera(float fEyeX, float fEyeY, float fEyeZ)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    const D3DXVECTOR3 eye(fEyeX, fEyeY, fEyeZ);
    const D3DXVECTOR3 at(fEyeX, fEyeY, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1.6f, 1.0f, 10000.0f);
    return view * projection;
}

TEST(ScreenRectOfSquare, KnownSquaresGiveTheirPixelsWithTheMargin)
{
    // Clip space is the level over 64, the view 1024 x 512 pixels from (32, 16): a level unit is 8
    // pixels across and 4 down, and every place below is exact in binary.
    const D3DVIEWPORT9 view{32, 16, 1024, 512, 0.0f, 1.0f};
    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 1.0f / 64.0f, 1.0f / 64.0f, 1.0f);
    const struct
    {
        const char* pszName;
        D3DXVECTOR4 square;
        D3DRECT expected;
    } cases[] = {
        // The middle of the view is pixel (544, 272).
        {"the middle", {0.0f, 0.0f, 0.5f, 16.0f}, {414, 206, 674, 338}},
        {"up and left", {-32.0f, 32.0f, 0.5f, 16.0f}, {158, 78, 418, 210}},
        {"reaching past the left edge", {-56.0f, 0.0f, 0.5f, 16.0f}, {32, 206, 226, 338}},
        {"wholly outside, held at the edge", {-200.0f, 0.0f, 0.5f, 16.0f}, {32, 206, 34, 338}},
        {"a point", {0.0f, 0.0f, 0.5f, 0.0f}, {542, 270, 546, 274}},
    };
    for (const auto& c : cases)
    {
        const D3DRECT rect = ScreenRectOfSquare(c.square, view, flat);
        EXPECT_TRUE(Same(c.expected, rect)) << c.pszName << ": " << Describe(rect);
        EXPECT_TRUE(Same(EveryCornerPlaced(c.square, view, flat), rect)) << c.pszName;
    }
}

TEST(ScreenRectOfSquare, WhatCannotBePlacedReachesTheWholeView)
{
    const D3DXMATRIX camera = LevelCamera(0.0f, 0.0f, -500.0f);
    D3DXMATRIX tilted = camera;
    tilted._14 = 0.001f;
    const struct
    {
        const char* pszName;
        D3DXVECTOR4 square;
        const D3DXMATRIX* pMatrix;
    } cases[] = {
        {"behind the eye", {0.0f, 0.0f, -600.0f, 10.0f}, &camera},
        {"at the eye", {0.0f, 0.0f, -500.0f, 10.0f}, &camera},
        {"not a number", {kNaN, 0.0f, 0.0f, 10.0f}, &camera},
        {"a reach of no number", {0.0f, 0.0f, 0.0f, kNaN}, &camera},
        {"an endless reach", {0.0f, 0.0f, 0.0f, kInf}, &camera},
        {"far off to the side", {3e38f, 0.0f, 0.0f, 10.0f}, &camera},
        {"tilted, a corner behind the eye", {0.0f, 0.0f, 0.0f, 1e6f}, &tilted},
    };
    for (const auto& c : cases)
    {
        const D3DRECT rect = ScreenRectOfSquare(c.square, kView, *c.pMatrix);
        EXPECT_TRUE(Same(WholeViewRect(kView), rect)) << c.pszName << ": " << Describe(rect);
    }
}

// Squares all over and beyond the view, big and small, near and far, through cameras that keep the
// square at one depth and through tilted ones (every corner at a depth of its own).
TEST(ScreenRectOfSquare, GivesExactlyThePixelsOfEveryCornerPlaced)
{
    std::mt19937 random(52);
    std::uniform_real_distribution<float> place(-2000.0f, 2000.0f);
    std::uniform_real_distribution<float> depth(-400.0f, 400.0f);
    std::uniform_real_distribution<float> reach(0.0f, 200.0f);
    std::uniform_real_distribution<float> tilt(-0.002f, 0.002f);
    int nSquares = 0;
    int nWhole = 0;
    for (int nCamera = 0; nCamera < 40; ++nCamera)
    {
        D3DXMATRIX camera =
            LevelCamera(place(random) * 0.2f, place(random) * 0.2f, -300.0f - reach(random) * 4);
        if (nCamera % 4 == 3)
        {
            camera._14 = tilt(random);
            camera._24 = tilt(random);
        }
        for (int i = 0; i < 500; ++i)
        {
            const D3DXVECTOR4 square(place(random), place(random), depth(random), reach(random));
            const D3DRECT expected = EveryCornerPlaced(square, kView, camera);
            const D3DRECT rect = ScreenRectOfSquare(square, kView, camera);
            ASSERT_TRUE(Same(expected, rect))
                << "camera " << nCamera << ", square (" << square.x << ", " << square.y << ", " << square.z
                << ", " << square.w << "): " << Describe(rect) << " for " << Describe(expected);
            ++nSquares;
            nWhole += Same(WholeViewRect(kView), rect) ? 1 : 0;
        }
    }
    EXPECT_LT(nWhole, nSquares / 4) << "most squares lie in front of the eye";
}

} // namespace
