#pragma once

// The content manifest (content/manifest/): files.txt holds a row per file or pattern the game reads,
// "path | kind | needs | maker"; excluded.txt and known-missing.txt hold "path | reason" rows. Columns
// are separated by '|' and trimmed; blank lines and lines starting with '#' are skipped. A path may
// hold patterns: "{1..3}" (numbers, zero-padded to the width of the first when it starts with 0) and
// "{a,b,c}" (alternatives); several patterns multiply.

#include <string>
#include <vector>

namespace manifest
{

struct TManifestRow
{
    int nLine = 0;
    std::string sPath;
    std::string sKind;
    // The needs column split at blanks; the word "optional" marks a file whose absence the game
    // takes as a specified path (present in one event, absent in another).
    std::vector<std::string> Needs;
    std::string sMaker;
    bool bOptional = false;
};

struct TReasonRow
{
    int nLine = 0;
    std::string sPath;
    std::string sReason;
};

// False with "line N: reason" in error at the first line that is not a row.
bool ParseManifest(const std::string& text, std::vector<TManifestRow>& rows, std::string& error);
bool ParseReasonList(const std::string& text, std::vector<TReasonRow>& rows, std::string& error);

// Every name a pattern stands for, in order; a path without patterns gives itself. An unclosed or
// empty brace gives no names.
std::vector<std::string> ExpandPattern(const std::string& pattern);

// Case-insensitive comparison of two package names, '\\' and '/' alike.
bool SamePackageName(const std::string& a, const std::string& b);

} // namespace manifest
