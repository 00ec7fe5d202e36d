#pragma once

// The game's fonts, made once by name and size and addressed by their index in one list for the
// rest of the program (text objects keep the index). The list has no lock: fonts are made and used
// on the main thread.

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"

class CFontRenderer;

// Makes a font from "Fonts/<name><size>.fnt" of the data folder: its index, or -1 when it cannot be
// made (the reason is logged). Every call makes a new font, also for a name and size already made.
int AddFont(const String& name, int size, int charWidth, float spacing);
DynArray<CFontRenderer*>& GetFontList();
// The font at the index; null outside the list.
CFontRenderer* GetFontByIndex(int index);
// Fonts live until DeleteAllFonts; this does nothing.
void RemoveFont(int index);
void DeleteAllFonts();
void FontsOnLostDevice();
void FontsOnResetDevice();
