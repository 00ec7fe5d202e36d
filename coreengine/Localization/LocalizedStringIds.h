#pragma once

// Every text the player reads in the interface is looked up by one of these ids. LS_Last closes the
// table: texts exist for ids 0 .. LS_Last - 1.
enum enLocalizedStrings
{
#define LS_ROW(name, id) name = id,
#include "coreengine/Localization/LocalizedStringRows.h"
#undef LS_ROW
};

inline constexpr int kLocalizedStringCount = LS_Last;

// The name of an id as the string files spell it ("LS_YES"), or null outside 0 .. LS_Last.
const char* GetLocalizedStringIdName(int id);

// The id whose name equals the counted UTF-16 text without regard to ASCII case, or -1. LS_Last
// itself is not a text and never matches.
int FindLocalizedStringId(const char16_t* name, int length);
