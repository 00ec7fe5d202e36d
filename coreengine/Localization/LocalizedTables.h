#pragma once

#include "coreengine/Localization/LocalizedStringIds.h"
#include "coreengine/Localization/LocalizedTextTable.h"
#include "coreengine/Localization/TrophyTextIds.h"

// The three tables of one language: the interface strings by id, the trophy names and the trophy tips
// by trophy type.
struct TLocalizedTables
{
    CLocalizedTextTable strings{kLocalizedStringCount};
    CLocalizedTextTable trophyNames{kTrophyTextCount};
    CLocalizedTextTable trophyTips{kTrophyTextCount};
};
