#pragma once

// Rotation quaternion (x, y, z) = axis * sin(angle / 2), w = cos(angle / 2). Default construction
// zero-fills.
struct D3DXQUATERNION
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr D3DXQUATERNION() = default;
    constexpr explicit D3DXQUATERNION(const float* values)
        : x(values[0]), y(values[1]), z(values[2]), w(values[3])
    {
    }
    constexpr D3DXQUATERNION(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    constexpr D3DXQUATERNION& operator+=(const D3DXQUATERNION& q)
    {
        x += q.x;
        y += q.y;
        z += q.z;
        w += q.w;
        return *this;
    }
    constexpr D3DXQUATERNION& operator-=(const D3DXQUATERNION& q)
    {
        x -= q.x;
        y -= q.y;
        z -= q.z;
        w -= q.w;
        return *this;
    }
    // Composition with the D3DX order: this rotation followed by q.
    D3DXQUATERNION& operator*=(const D3DXQUATERNION& q);
    constexpr D3DXQUATERNION& operator*=(float f)
    {
        x *= f;
        y *= f;
        z *= f;
        w *= f;
        return *this;
    }
    constexpr D3DXQUATERNION& operator/=(float f)
    {
        x /= f;
        y /= f;
        z /= f;
        w /= f;
        return *this;
    }

    constexpr D3DXQUATERNION operator+() const { return *this; }
    constexpr D3DXQUATERNION operator-() const { return {-x, -y, -z, -w}; }

    constexpr D3DXQUATERNION operator+(const D3DXQUATERNION& q) const
    {
        return {x + q.x, y + q.y, z + q.z, w + q.w};
    }
    constexpr D3DXQUATERNION operator-(const D3DXQUATERNION& q) const
    {
        return {x - q.x, y - q.y, z - q.z, w - q.w};
    }
    D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
    constexpr D3DXQUATERNION operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    constexpr D3DXQUATERNION operator/(float f) const { return {x / f, y / f, z / f, w / f}; }
    friend constexpr D3DXQUATERNION operator*(float f, const D3DXQUATERNION& q) { return q * f; }

    constexpr bool operator==(const D3DXQUATERNION& q) const
    {
        return x == q.x && y == q.y && z == q.z && w == q.w;
    }
    constexpr bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

typedef D3DXQUATERNION* LPD3DXQUATERNION;
