#pragma once

#include <cstdint>

// The tip line under the loading and score screens: one text of at most 511 wide characters, filled
// either with the next of eight rotating tips or with the current event's star target. Each text
// comes with one of the five tip values the menu manager keeps (which picture goes with it).
class CInfoLine
{
public:
    static constexpr int kCapacity = 512;
    static constexpr int kTipCount = 8;
    static constexpr int kTipValueCount = 5;
    // Talent 9 lets the player beat the targets; without it a new player is told to come back later.
    static constexpr int kTargetTalent = 9;
    // Attempts after which the target is shown even without the talent.
    static constexpr int kAttemptsBeforeTarget = 4;

    CInfoLine();

    // Copies the tip the cycle counter names, takes its tip value and moves the counter on (modulo 8).
    void NextTip();
    // The next tip when bNextTip is set; else the current event's two- or three-star target.
    void ShowTarget(int bThreeStars, int bNextTip);

    const char16_t* GetText() const { return m_szText; }
    int GetCycle() const { return m_nCycle; }
    std::uint32_t GetValue() const { return m_dwValue; }

private:
    void SetText(const char16_t* pText);
    void FormatTarget(int bThreeStars);

    char16_t m_szText[kCapacity];
    int m_nCycle = 0;
    std::uint32_t m_dwValue = 0;
};

// Formats a translated text into `out` (room for `capacity` units, the terminator included): each
// "%d", "%s" or "%ls" takes the next argument text in turn (nothing when they run out) and "%%" gives
// one '%'. The text comes from a data file, so nothing else in it acts as a format. A text too long
// for the room is cut, never between the halves of a surrogate pair.
void FormatTipText(const char16_t* pFormat, const char16_t* pFirst, const char16_t* pSecond, char16_t* out,
                   int capacity);
