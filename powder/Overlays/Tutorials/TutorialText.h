#pragma once

#include "coreengine/Templates/String.h"

// The tutorials' texts are UTF-8: these count and cut them by characters, never inside one.

// Characters (code points) of the text.
int CountCharacters(const char* pszText);
// The first nCount characters of the text (all of it when it has fewer).
String LeftCharacters(const String& text, int nCount);
// nCount characters from character nStart.
String MidCharacters(const String& text, int nStart, int nCount);
// Words: pieces separated by space, tab, CR or LF, counted up to the first empty piece.
int CountWords(const char* pszText);
// Lines (separated by '\n') and the characters of the longest.
void MeasureLines(const char* pszText, int& nLines, int& nLongest);
// UTF-16 units of the text (characters beyond the basic plane take two).
int CountUtf16Units(const char* pszText);
// The longest start of the text within nUnits UTF-16 units, never cut inside a character.
String LeftUtf16Units(const String& text, int nUnits);
