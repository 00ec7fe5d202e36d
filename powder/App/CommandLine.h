#pragma once

#include <cstddef>
#include <string>

// The program's command line: switches found anywhere on the line ("/no_30fps_drops", "/noFP" and
// the languages "/en", "/fr", "/it", "/de", "/es", "/jp", a later one of that order winning) and the
// direct start, which must begin the line: a slash, 'w', a hexadecimal digit, 's', a digit, 'e', a
// digit, the 1-based world, stage and event. A zero or non-hexadecimal digit ignores the direct start.

inline constexpr std::size_t kCommandLineBufferSize = 256;

// The arguments after the program's name joined with single blanks into the buffer, cut to 255 bytes
// and always terminated. Null when there are no arguments (or they are all empty).
const char* JoinCommandLine(int argc, const char* const* argv, char (&buffer)[kCommandLineBufferSize]);

// Sets the program's switches (ProgramGlobals.h) from the line; null changes nothing.
void ReadCommandLineSwitches(const char* line);

// The GNU-style switches "--help", "--version" and "--edit" (the only ones), which may stand anywhere
// among the arguments and are no part of the game's own line.
struct TGnuSwitches
{
    bool bHelp = false;
    bool bVersion = false;
    // The editors' overlay is read in front of the install.
    bool bEdit = false;
    // The first argument that starts with "--" and is none of them; empty when there is none.
    std::string strUnknown;
};

// Reads the GNU-style switches out of argv and moves the other arguments, in order, to its front
// (after the program's name); returns their count with the program's name.
int TakeGnuSwitches(int argc, char** argv, TGnuSwitches& switches);
