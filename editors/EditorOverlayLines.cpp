/*
 * Turns the editor's state into a flat list of coloured text lines with pixel positions; it draws
 * nothing itself. The list's order matters, since a shadow is added before its coloured copy and
 * so lies beneath it when the lines are printed in turn. BuildOverlayLines puts together the
 * title, notes, statistics and help, using StatLines for the text and AddBlock for the placing.
 * BuildTargetEditorLines does the same with fixed text and needs only the width.
 */
#include "editors/EditorOverlayLines.h"

#include "powder/ColorARGB.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace
{
constexpr std::uint32_t kShadow = 0xFF202020u;
constexpr std::uint32_t kTitle = 0xFF20FFFFu;
constexpr std::uint32_t kBankRed = 0xFFFF2020u;
constexpr std::uint32_t kStatShadow = 0xFF000000u;
constexpr std::uint32_t kStatHeading = 0xFFFFFFFFu;
constexpr std::uint32_t kStatValue = 0xFFFFFF00u;
constexpr std::uint32_t kHelpColour = 0xFF70C0F0u;
// At this rate 50 units of liquid count as one bomb.
constexpr float kBombsPerLiquid = 0.02f;
// On a height of 720 the statistics start at y 540. Their twelve lines fit above the bottom edge
// at up to about 15 pixels each.
constexpr int kStatsFromBottom = 180;

// The attribute lets the compiler check the arguments against the format string.
std::string Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pszFormat, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, pszFormat);
    // Longer text is cut to 255 characters and still ends in a null.
    std::vsnprintf(buffer, sizeof(buffer), pszFormat, args);
    va_end(args);
    return buffer;
}

// The game's colour blend, t clamped to 0..1 (a timer may run past its start value).
std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, float t)
{
    TColorARGB colour;
    colour.Lerp(TColorARGB(a), TColorARGB(b), std::clamp(t, 0.0f, 1.0f));
    return colour.m_dwColor;
}

// Must return exactly six lines with the heading first, because BuildOverlayLines colours headings
// by index. Liquid 1234 with 10 bombs shows difficulty 2.47 and about 24 bombs, as 24.68 is
// truncated.
std::vector<std::string> StatLines(const char* pszWhat, const TEditorStats& s, const char* pszCoinLabel)
{
    return {Format("%s Data - Average Difficulty %.2f", pszWhat, static_cast<double>(AverageDifficulty(s))),
            Format("%s : %d", "Bomb Groups", s.nBombGroups),
            Format("%s           : %d", "Bombs", s.nBombs),
            Format("%s       : %.2f (~%d bombs)", "Liquid(cc)", static_cast<double>(s.fLiquid),
                   static_cast<int>(s.fLiquid * kBombsPerLiquid)),
            Format("%s        : %d", "Drobbles", s.nDrobbleGroups),
            Format("%s        : %d", pszCoinLabel, s.nCoinPickups)};
}

void AddBlock(std::vector<TOverlayLine>& out, int x, int y, int nLineHeight,
              const std::vector<std::string>& lines, const std::vector<std::uint32_t>& colours)
{
    // Needs a colour for each line. From y 60 with a height of 15, the third line lands at 90.
    for (std::size_t i = 0; i < lines.size(); ++i)
        out.push_back({x, y + static_cast<int>(i) * nLineHeight, colours[i], lines[i]});
}

const std::vector<std::string>& HelpLines()
{
    // Built once and shared by the shadow and colour passes, so both have equal length; the empty
    // string keeps a blank row.
    static const std::vector<std::string> lines = {"F1/F2/F3 - Create Little Blobs",
                                                   "F5/F6/F7 - Create Little Bombs",
                                                   "F4 - Create Drobble (from bank)",
                                                   "F8 - Create Bomb Formation (from bank)",
                                                   "F9 - Create Sensei / Air-Strike Olympics Drobble",
                                                   "",
                                                   "'M' Toggle Master/Sensei type Drobble",
                                                   "CTRL-L Load round from file",
                                                   "CTRL-S Save round to file"};
    return lines;
}
} // namespace

float AverageDifficulty(const TEditorStats& stats)
{
    // Without bombs the divisor is 1, so the result is the liquid's own worth in bombs.
    return stats.fLiquid * kBombsPerLiquid / static_cast<float>(std::max(1, stats.nBombs));
}

std::vector<TOverlayLine> BuildOverlayLines(const TOverlayContent& c, int nLineHeight)
{
    std::vector<TOverlayLine> out;
    const int W = static_cast<int>(c.fWidth);
    const int H = static_cast<int>(c.fHeight);
    out.push_back({W / 2 - 65, 5, 0xFFFFFFFFu, "Current Color (1/2/3)"});
    const std::string title = Format("Edit Mode - Level %d Round %d", c.nLevel, c.nRound);
    // Four shadow copies, one pixel to each side, outline the title; the coloured one at (5, 40)
    // follows them and lies on top.
    out.push_back({4, 40, kShadow, title + " "});
    for (const auto& [x, y] : {std::pair{6, 40}, std::pair{5, 41}, std::pair{5, 39}})
        out.push_back({x, y, kShadow, title});
    out.push_back({5, 40, kTitle, title});
    if (c.bBankMode)
    {
        for (const auto& [x, y] :
             {std::pair{W - 201, 80}, std::pair{W - 199, 80}, std::pair{W - 200, 81}, std::pair{W - 200, 79}})
            out.push_back({x, y, kShadow, "Bank Mode:"});
        out.push_back({W - 200, 80, kBankRed, "Bank Mode:"});
    }
    // The blend is full from a timer of 2 upward and half at 1. It starts from transparent black,
    // so colour and opacity fade together.
    if (c.fAddedTimer > 0.0f)
        out.push_back(
            {W / 2 - 200, H / 2, Lerp(0x00000000u, 0xFFFFFF00u, c.fAddedTimer / 2.0f), "Added To Bank"});
    // This blend starts from transparent yellow, so only the opacity changes. It does not exclude
    // the note above: with both timers running, both lines are added.
    if (c.fRemovedTimer > 0.0f)
        out.push_back({W / 2 - 250, H / 2, Lerp(0x00FFFF00u, 0xFFFFFF00u, c.fRemovedTimer / 2.0f),
                       "Removed From Bank"});
    if (c.bHasRound)
    {
        std::vector<std::string> lines = StatLines("ROUND", c.round, "Coin Pickups  ");
        const std::vector<std::string> level = StatLines("LEVEL", c.level, "Coin Pickups");
        // The level's lines take places 6 to 11 behind the round's 0 to 5, so the two blocks print
        // as one.
        lines.insert(lines.end(), level.begin(), level.end());
        AddBlock(out, 5, H - kStatsFromBottom, nLineHeight, lines,
                 std::vector<std::uint32_t>(lines.size(), kStatShadow));
        std::vector<std::uint32_t> colours(lines.size(), kStatValue);
        colours[0] = kStatHeading;
        // The level's heading, first after the round's six lines.
        colours[6] = kStatHeading;
        // The coloured pass sits one pixel right of and below the shadow pass, which has the same
        // lines.
        AddBlock(out, 6, H - kStatsFromBottom + 1, nLineHeight, lines, colours);
    }
    AddBlock(out, 5, 60, nLineHeight, HelpLines(), std::vector<std::uint32_t>(HelpLines().size(), kShadow));
    AddBlock(out, 6, 61, nLineHeight, HelpLines(),
             std::vector<std::uint32_t>(HelpLines().size(), kHelpColour));
    if (!c.note.empty())
    {
        // Here the shadow lies to the lower right, one pixel from the coloured text.
        out.push_back({W / 2 - 200, 100, kShadow, c.note});
        out.push_back({W / 2 - 201, 99, kBankRed, c.note});
    }
    return out;
}

std::vector<TOverlayLine> BuildTargetEditorLines(float fWidth, int nLineHeight)
{
    static const std::vector<std::string> help = {"F1 - Create Cloud Target",
                                                  "F2 - Create Tutorial Image",
                                                  "F3 - Create Tutorial Text-Box",
                                                  "F4 - Create Flip-Barrier",
                                                  "F5 - Create Air-Strike \"Enforcer\" ",
                                                  "F6 - Create Sensei-Tip \"Speach-Bubble\" ",
                                                  "F7 - Create a dummy speach bubble ",
                                                  "F8 - Create HUD Tip"};
    const int W = static_cast<int>(fWidth);
    std::vector<TOverlayLine> out;
    // The title's shadow is three pixels off: for a width of 1280 it starts at x 378 and the
    // coloured title at 375.
    out.push_back({W / 2 - 262, 8, 0xFF000000u, "Round-Target Editor (CLOUDS)"});
    out.push_back({W / 2 - 265, 5, 0xFFFFB050u, "Round-Target Editor (CLOUDS)"});
    AddBlock(out, 5, 30, nLineHeight, help, std::vector<std::uint32_t>(help.size(), kShadow));
    AddBlock(out, 6, 31, nLineHeight, help, std::vector<std::uint32_t>(help.size(), kHelpColour));
    return out;
}
