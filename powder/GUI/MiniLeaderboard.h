#pragma once

// The mini leaderboard's arithmetic: which four rows it shows around the player, and how a long name
// is cut to fit its column.

#include "coreengine/Templates/String.h"

class CTextObject;

struct TMiniRowWindow
{
    int nStart = 0;
    int nEnd = 0;
    // The player's row index, -1 when none is among the rows.
    int nOwnRow = -1;
};

inline constexpr int kMiniRows = 4;
// Reference pixels a name may take.
inline constexpr float kMiniNameWidth = 120.0f;

// The rows shown for the player's 1-based position among nRows rows (0 or -1: none). The top list
// shows the first rows with the first one as the player's.
TMiniRowWindow MiniRowWindow(int nPosition, int nRows, bool bTopList);
// The characters of a name of nLength characters and fWidth pixels kept in the column; nLength when
// it needs no cut.
int MiniNameKeptLength(float fWidth, int nLength);
// The name as the column shows it: cut to its kept characters followed by "..." when it is too wide.
String FitMiniRowName(CTextObject& text, const char* pszName, float fScale);
