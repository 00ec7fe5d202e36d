/*
 * Converts between packed 0xAARRGGBB colours and four floats, with channel-wise arithmetic on the
 * floats in between. Nothing is clamped during the arithmetic, so sums and differences may leave
 * 0..1; the limit is applied when a colour is packed again. The free functions wrap the operators
 * for callers that pass pointers, and hand back pOut so that calls can be nested.
 */
#pragma once

#include "platform/d3d9/D3D9Color.h"

// Float colour, each channel nominally 0..1. Default construction zero-fills.
struct D3DXCOLOR
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr D3DXCOLOR() = default;
    // 0x80402010 becomes r = 64/255, g = 32/255, b = 16/255 and a = 128/255, and packing that
    // returns the same value.
    constexpr D3DXCOLOR(D3DCOLOR argb)
        : r(static_cast<float>((argb >> 16) & 0xFFu) / 255.0f),
          g(static_cast<float>((argb >> 8) & 0xFFu) / 255.0f), b(static_cast<float>(argb & 0xFFu) / 255.0f),
          a(static_cast<float>((argb >> 24) & 0xFFu) / 255.0f)
    {
    }
    // Reads four floats in the order r, g, b, a, so alpha comes last here although it is the top
    // byte of a packed colour.
    constexpr explicit D3DXCOLOR(const float* values) : r(values[0]), g(values[1]), b(values[2]), a(values[3])
    {
    }
    constexpr D3DXCOLOR(float fr, float fg, float fb, float fa) : r(fr), g(fg), b(fb), a(fa) {}

    // Packs to 0xAARRGGBB, each channel clamped to 0..1 and rounded to the nearest step.
    constexpr operator D3DCOLOR() const
    {
        return d3d9_detail::PackArgb(ToByte(a), ToByte(r), ToByte(g), ToByte(b));
    }
    operator float*() { return &r; }
    operator const float*() const { return &r; }

    constexpr D3DXCOLOR& operator+=(const D3DXCOLOR& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    constexpr D3DXCOLOR& operator-=(const D3DXCOLOR& c)
    {
        r -= c.r;
        g -= c.g;
        b -= c.b;
        a -= c.a;
        return *this;
    }
    constexpr D3DXCOLOR& operator*=(float f)
    {
        r *= f;
        g *= f;
        b *= f;
        a *= f;
        return *this;
    }
    constexpr D3DXCOLOR& operator/=(float f)
    {
        r /= f;
        g /= f;
        b /= f;
        a /= f;
        return *this;
    }

    constexpr D3DXCOLOR operator+() const { return *this; }
    // Negates alpha too, unlike D3DXColorNegative, which inverts the colour and keeps alpha.
    constexpr D3DXCOLOR operator-() const { return {-r, -g, -b, -a}; }
    constexpr D3DXCOLOR operator+(const D3DXCOLOR& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
    constexpr D3DXCOLOR operator-(const D3DXCOLOR& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
    constexpr D3DXCOLOR operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
    constexpr D3DXCOLOR operator/(float f) const { return {r / f, g / f, b / f, a / f}; }
    friend constexpr D3DXCOLOR operator*(float f, const D3DXCOLOR& c) { return c * f; }

    // Exact comparison without a tolerance; a NaN channel makes a colour unequal even to itself.
    constexpr bool operator==(const D3DXCOLOR& c) const
    {
        return r == c.r && g == c.g && b == c.b && a == c.a;
    }
    constexpr bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }

private:
    static constexpr std::uint32_t ToByte(float value)
    {
        // Written as a negated test so that NaN also ends up here and never reaches the cast.
        if (!(value > 0.0f))
            return 0;
        if (value >= 1.0f)
            return 255;
        // Adding a half makes the truncating cast round: 0.5 gives 127.5 + 0.5 = 128.
        return static_cast<std::uint32_t>(value * 255.0f + 0.5f);
    }
};

typedef D3DXCOLOR* LPD3DXCOLOR;

// 1 - r, 1 - g, 1 - b; alpha kept.
inline D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* pOut, const D3DXCOLOR* pC)
{
    *pOut = D3DXCOLOR(1.0f - pC->r, 1.0f - pC->g, 1.0f - pC->b, pC->a);
    return pOut;
}

// Alpha is added as well: two opaque colours give alpha 2, which packs as 255. pOut may be one of
// the inputs, since the sum is complete before it is stored.
inline D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2)
{
    *pOut = *pC1 + *pC2;
    return pOut;
}

// Two opaque colours leave alpha 0.
inline D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2)
{
    *pOut = *pC1 - *pC2;
    return pOut;
}

inline D3DXCOLOR* D3DXColorScale(D3DXCOLOR* pOut, const D3DXCOLOR* pC, float s)
{
    *pOut = *pC * s;
    return pOut;
}

// Channel by channel product.
inline D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2)
{
    *pOut = D3DXCOLOR(pC1->r * pC2->r, pC1->g * pC2->g, pC1->b * pC2->b, pC1->a * pC2->a);
    return pOut;
}

// c1 + s (c2 - c1) on every channel.
inline D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2, float s)
{
    *pOut = *pC1 + (*pC2 - *pC1) * s;
    return pOut;
}
