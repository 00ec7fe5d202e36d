#pragma once

#include <cstdint>
#include <cstring>

// One recorded decision of a game clip: ten 32-bit words. Word 0 the type, 1 the clip step, 2 the
// counted generator's draw count, 3 and 4 two values given at construction, 5 to 8 further values by
// type, 9 the key (the object the event belongs to).
//
// A snapshot event (type 31) carries in word 5 the index of its snapshot in the recorder's snapshot
// table, not a pointer: the recorder owns the snapshots, so events stay plain words that copy safely.
class CRecorderEvent
{
public:
    // Words 0, 1 and 3 to 9 are 0; word 2 is stamped when the event is recorded.
    CRecorderEvent() = default;
    // Words 0, 3 and 4 as given, the rest 0 (word 2 until stamped).
    CRecorderEvent(std::uint32_t dwType, std::uint32_t dwValue3, std::uint32_t dwValue4)
    {
        m_dwWords[kWordType] = dwType;
        m_dwWords[kWordValue0] = dwValue3;
        m_dwWords[kWordValue1] = dwValue4;
    }
    // The same with two floats as words 3 and 4 (positions, directions, velocities).
    CRecorderEvent(std::uint32_t dwType, float fValue3, float fValue4)
        : CRecorderEvent(dwType, FloatBits(fValue3), FloatBits(fValue4))
    {
    }

    static constexpr int kWordCount = 10;
    static constexpr int kWordType = 0;
    static constexpr int kWordFrame = 1;
    static constexpr int kWordCheck = 2;
    static constexpr int kWordValue0 = 3;
    static constexpr int kWordValue1 = 4;
    static constexpr int kWordExtra0 = 5;
    static constexpr int kWordKey = 9;

    std::uint32_t GetType() const { return m_dwWords[kWordType]; }
    std::uint32_t GetFrame() const { return m_dwWords[kWordFrame]; }
    std::uint32_t GetCheck() const { return m_dwWords[kWordCheck]; }
    std::uint32_t GetKey() const { return m_dwWords[kWordKey]; }
    std::uint32_t GetWord(int i) const { return m_dwWords[i]; }
    void SetWord(int i, std::uint32_t dwValue) { m_dwWords[i] = dwValue; }
    float GetFloat(int i) const
    {
        float f;
        std::memcpy(&f, &m_dwWords[i], sizeof f);
        return f;
    }
    void SetFloat(int i, float f) { m_dwWords[i] = FloatBits(f); }

    static std::uint32_t FloatBits(float f)
    {
        std::uint32_t dw;
        std::memcpy(&dw, &f, sizeof dw);
        return dw;
    }

    std::uint32_t m_dwWords[kWordCount] = {};
};
