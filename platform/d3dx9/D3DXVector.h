/*
 * Float vectors of two, three and four components that the maths functions pass around as values.
 * The compound operators change the object in place and return it, while the binary ones build a
 * new vector and leave both operands alone, so expressions chain without hidden sharing.
 * Arithmetic is componentwise, and w gets no special treatment in D3DXVECTOR4. No operator checks
 * its input: a zero divisor or a NaN simply flows into the result.
 */
#pragma once

// Vectors of the D3DX maths: plain float members, value semantics. Unlike the vendor's types the
// default constructor zero-fills, so no vector is ever read uninitialised.

struct D3DXVECTOR2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr D3DXVECTOR2() = default;
    // Reads two consecutive floats, so the pointer must refer to at least that many. It is
    // explicit so that a bare float pointer does not turn into a vector unnoticed.
    constexpr explicit D3DXVECTOR2(const float* values) : x(values[0]), y(values[1]) {}
    constexpr D3DXVECTOR2(float fx, float fy) : x(fx), y(fy) {}

    // Hands out the address of x, so code taking a float pointer depends on the members staying in
    // the order x, y.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    constexpr D3DXVECTOR2& operator+=(const D3DXVECTOR2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr D3DXVECTOR2& operator-=(const D3DXVECTOR2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr D3DXVECTOR2& operator*=(float f)
    {
        x *= f;
        y *= f;
        return *this;
    }
    // Divides each component by f itself rather than by a reciprocal. With IEEE floats (1, 0) / 0
    // gives (infinity, NaN).
    constexpr D3DXVECTOR2& operator/=(float f)
    {
        x /= f;
        y /= f;
        return *this;
    }

    constexpr D3DXVECTOR2 operator+() const { return *this; }
    constexpr D3DXVECTOR2 operator-() const { return {-x, -y}; }

    constexpr D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return {x + v.x, y + v.y}; }
    constexpr D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return {x - v.x, y - v.y}; }
    constexpr D3DXVECTOR2 operator*(float f) const { return {x * f, y * f}; }
    constexpr D3DXVECTOR2 operator/(float f) const { return {x / f, y / f}; }
    // Being a friend, it allows the scalar on the left, as in 2.0f * v.
    friend constexpr D3DXVECTOR2 operator*(float f, const D3DXVECTOR2& v) { return v * f; }

    // Exact comparison with no tolerance: values that differ by one rounding step are unequal, and
    // a vector holding NaN is unequal even to itself.
    constexpr bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

// Holds a point or a direction alike. Nothing in the type records which, so the choice is made by
// the transform function called, which supplies a w of 1 or 0.
struct D3DXVECTOR3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr D3DXVECTOR3() = default;
    constexpr explicit D3DXVECTOR3(const float* values) : x(values[0]), y(values[1]), z(values[2]) {}
    constexpr D3DXVECTOR3(float fx, float fy, float fz) : x(fx), y(fy), z(fz) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    // Each component reads only its own counterpart, so v += v correctly doubles the vector.
    constexpr D3DXVECTOR3& operator+=(const D3DXVECTOR3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr D3DXVECTOR3& operator-=(const D3DXVECTOR3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    constexpr D3DXVECTOR3& operator*=(float f)
    {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    constexpr D3DXVECTOR3& operator/=(float f)
    {
        x /= f;
        y /= f;
        z /= f;
        return *this;
    }

    constexpr D3DXVECTOR3 operator+() const { return *this; }
    constexpr D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }

    constexpr D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr D3DXVECTOR3 operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr D3DXVECTOR3 operator/(float f) const { return {x / f, y / f, z / f}; }
    friend constexpr D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) { return v * f; }

    constexpr bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

// Homogeneous vector. A default one has w = 0, so it picks up no translation from a matrix until w
// is set.
struct D3DXVECTOR4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr D3DXVECTOR4() = default;
    constexpr explicit D3DXVECTOR4(const float* values)
        : x(values[0]), y(values[1]), z(values[2]), w(values[3])
    {
    }
    // Extends a 3D vector with an explicit w: 1 for a point, 0 for a direction.
    constexpr D3DXVECTOR4(const D3DXVECTOR3& xyz, float fw) : x(xyz.x), y(xyz.y), z(xyz.z), w(fw) {}
    constexpr D3DXVECTOR4(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    constexpr D3DXVECTOR4& operator+=(const D3DXVECTOR4& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    constexpr D3DXVECTOR4& operator-=(const D3DXVECTOR4& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }
    constexpr D3DXVECTOR4& operator*=(float f)
    {
        x *= f;
        y *= f;
        z *= f;
        w *= f;
        return *this;
    }
    // f is a copy, so v /= v.w works although w is itself overwritten: (2, 4, 6, 2) becomes (1, 2,
    // 3, 1).
    constexpr D3DXVECTOR4& operator/=(float f)
    {
        x /= f;
        y /= f;
        z /= f;
        w /= f;
        return *this;
    }

    constexpr D3DXVECTOR4 operator+() const { return *this; }
    constexpr D3DXVECTOR4 operator-() const { return {-x, -y, -z, -w}; }

    constexpr D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const
    {
        return {x + v.x, y + v.y, z + v.z, w + v.w};
    }
    constexpr D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const
    {
        return {x - v.x, y - v.y, z - v.z, w - v.w};
    }
    constexpr D3DXVECTOR4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    constexpr D3DXVECTOR4 operator/(float f) const { return {x / f, y / f, z / f, w / f}; }
    friend constexpr D3DXVECTOR4 operator*(float f, const D3DXVECTOR4& v) { return v * f; }

    // Compares w as well, so (1, 2, 3, 1) and (2, 4, 6, 2) differ even though they project to the
    // same point.
    constexpr bool operator==(const D3DXVECTOR4& v) const
    {
        return x == v.x && y == v.y && z == v.z && w == v.w;
    }
    constexpr bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

// In these pointer aliases, const LPD3DXVECTOR2 makes the pointer constant, not the vector it
// points to.
typedef D3DXVECTOR2* LPD3DXVECTOR2;
typedef D3DXVECTOR3* LPD3DXVECTOR3;
typedef D3DXVECTOR4* LPD3DXVECTOR4;
