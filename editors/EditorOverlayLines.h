#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One printed line of the editor's overlay: the back-buffer pixel it starts at, its colour and text.
struct TOverlayLine
{
    int nX = 0;
    int nY = 0;
    std::uint32_t dwColor = 0;
    std::string text;
};

// A round's or the level's five statistics.
struct TEditorStats
{
    int nBombs = 0;
    int nBombGroups = 0;
    int nDrobbleGroups = 0;
    int nCoinPickups = 0;
    float fLiquid = 0.0f;
};

// Liquid x 0.02 per bomb (at least one bomb's worth of divisor).
float AverageDifficulty(const TEditorStats& stats);

// What the round editor's overlay shows, apart from the printer.
struct TOverlayContent
{
    float fWidth = 1280.0f;
    float fHeight = 720.0f;
    int nLevel = 1;
    int nRound = 1;
    bool bHasRound = false;
    bool bBankMode = false;
    float fAddedTimer = 0.0f;
    float fRemovedTimer = 0.0f;
    TEditorStats round;
    TEditorStats level;
    // A shown note (say, why a busy scene was not reloaded); empty for none.
    std::string note;
};

// The title, bank notes, statistics (twice: shadow, then colour) and help, as printed.
std::vector<TOverlayLine> BuildOverlayLines(const TOverlayContent& content, int nLineHeight);

// The round-target editor's title and help (twice: shadow, then colour), as printed.
std::vector<TOverlayLine> BuildTargetEditorLines(float fWidth, int nLineHeight);
