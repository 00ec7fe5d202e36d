#pragma once

#include "coreengine/Templates/String.h"

#include <string>

// Editing a text with a program outside the game: the text goes out through a file of its own,
// "EditString-XXXXXX.txt" in the editors' folder, the program named by RE_TEXT_EDITOR runs on that
// file while the game waits, and what the file holds afterwards comes back (bytes that are not UTF-8
// as U+FFFD, cut to the longest text a round file keeps, 2,039 UTF-16 units, on a character
// boundary); the file is then deleted. Without the variable, or when the file cannot be written or
// the program cannot start (logged), the text comes back unchanged (cut the same way).
String ExchangeTextWithEditor(const String& text);

// The text cut to at most nUnits UTF-16 units without splitting a character (UTF-8 in, UTF-8 out;
// bytes that are not UTF-8 become U+FFFD).
String CutToUtf16Units(const String& text, int nUnits);

// True when every character of the text is UTF-8 as the encoder writes it (no stray or cut bytes, no
// overlong form, no surrogate, nothing past U+10FFFF): what CutToUtf16Units gives back.
bool IsWellFormedUtf8(const std::string& text);
