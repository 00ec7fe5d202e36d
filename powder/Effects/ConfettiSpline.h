#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

// Key-framed curves of a cannon's burst over its clock: Hermite segments through the keys with
// Catmull-Rom tangents (none at the ends), the first value before the first key and the last after the
// last. The cursor remembers the segment of the last evaluation, so rising times cost constant time.
template <typename TValue> struct TKeySpline
{
    void Clear()
    {
        m_Times.Resize(0);
        m_Values.Resize(0);
        m_nCursor = 0;
    }
    void AddKey(float fTime, const TValue& value)
    {
        m_Times.Add(fTime);
        m_Values.Add(value);
    }
    int GetKeyCount() const { return m_Times.GetSize(); }
    TValue Evaluate(float x);

    DynArray<float> m_Times;
    DynArray<TValue> m_Values;
    std::uint32_t m_nCursor = 0;
};

using TFloatSpline = TKeySpline<float>;

struct TVectorSpline : TKeySpline<D3DXVECTOR3>
{
    // Appends the vector normalised.
    void AddNormalizedKey(float fTime, const D3DXVECTOR3& v);
};

extern template struct TKeySpline<float>;
extern template struct TKeySpline<D3DXVECTOR3>;
