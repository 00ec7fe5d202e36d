#pragma once

#include <cstdint>

// A packed colour 0xAARRGGBB.
struct TColorARGB
{
    std::uint32_t m_dwColor = 0;

    TColorARGB() = default;
    explicit TColorARGB(std::uint32_t dwColor) : m_dwColor(dwColor) {}

    void Set(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        m_dwColor = (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    }

    // Each byte becomes int(from + (to - from) x t): the difference is taken as an integer, scaled in
    // float, the start added in float, and the result truncated to a byte.
    void Lerp(TColorARGB from, TColorARGB to, float t)
    {
        std::uint32_t dwResult = 0;
        for (int nShift = 0; nShift < 32; nShift += 8)
        {
            const int nFrom = static_cast<int>((from.m_dwColor >> nShift) & 0xFFu);
            const int nTo = static_cast<int>((to.m_dwColor >> nShift) & 0xFFu);
            const float fValue = static_cast<float>(nFrom) + static_cast<float>(nTo - nFrom) * t;
            dwResult |= (static_cast<std::uint32_t>(static_cast<int>(fValue)) & 0xFFu) << nShift;
        }
        m_dwColor = dwResult;
    }
};
