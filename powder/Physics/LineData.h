#pragma once

#include <cstdint>

class CLineObject;

// One segment of a collision line: the line object and the segment's index in it.
struct LineData
{
    CLineObject* m_pLine = nullptr;
    std::uint32_t m_dwIndex = 0;

    bool operator==(const LineData&) const = default;
};
