/*
 * Reads the command line into the shot's options, a name and its value at a time, and stops at the
 * first one it cannot accept with the reason in the error text. Camera options are passed on to
 * ParseCameraOption. Options read before a failure stay set, so the result counts only when the
 * parse returns true.
 */
#include "tools/levelshot/LevelShot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
bool ReadCount(const char* pszText, int nLowest, int& nOut)
{
    char* pEnd = nullptr;
    const long n = std::strtol(pszText, &pEnd, 10);
    // Text without digits leaves pEnd at its start. It needs its own test because strtol then
    // gives 0, which would pass where the lowest count is 0.
    if (pEnd == pszText || *pEnd != '\0' || n < nLowest || n > 100000)
        return false;
    nOut = static_cast<int>(n);
    return true;
}

bool ReadEvent(const char* pszText, int (&anEvent)[3])
{
    // Three numbers and nothing after them.
    char chTail = 0;
    // The %c converts only if something follows the third number: "1,2,3" gives 3 conversions,
    // "1,2,3x" gives 4 and is refused.
    return std::sscanf(pszText, "%d,%d,%d%c", &anEvent[0], &anEvent[1], &anEvent[2], &chTail) == 3 &&
           anEvent[0] >= 1 && anEvent[1] >= 1 && anEvent[2] >= 1;
}
} // namespace

bool ParseLevelShotOptions(int argc, const char* const* argv, TLevelShotOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        // The one option without a value, so it is handled before the test for a following
        // argument and may stand last.
        if (name == "--led")
        {
            options.bLed = true;
            continue;
        }
        if (i + 1 >= argc)
        {
            error = name + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: "--out --led" names the
        // output "--led".
        const char* pszValue = argv[++i];
        bool bOk = true;
        if (name == "--event")
            bOk = ReadEvent(pszValue, options.anEvent);
        else if (name == "--updates")
            bOk = ReadCount(pszValue, 0, options.nUpdates);
        else if (name == "--drobbles")
            bOk = ReadCount(pszValue, 0, options.nDrobbles);
        else if (name == "--map")
            options.mapName = pszValue;
        else if (name == "--out")
            options.outPath = pszValue;
        else if (name == "--shape")
            options.shapeName = pszValue;
        else if (name == "--drops")
            bOk = ReadCount(pszValue, 0, options.nDrops);
        else if (name == "--ribbons")
            bOk = ReadCount(pszValue, 0, options.nRibbons);
        else if (name == "--flash")
            bOk = ReadCount(pszValue, 1, options.nFlashUpdate);
        else if (name == "--cannons")
            bOk = ReadCount(pszValue, 0, options.nCannons) && options.nCannons <= 12;
        else if (ParseCameraOption(name, pszValue, options, bOk))
        {
        }
        else if (name == "--passes")
            options.passesPrefix = pszValue;
        else if (name == "--post")
        {
            int nPost = 0;
            bOk = ReadCount(pszValue, 0, nPost) && nPost <= 1;
            options.bPostProcess = nPost == 1;
        }
        else
        {
            error = "unknown argument " + name;
            return false;
        }
        if (!bOk)
        {
            error = name + ": bad value \"" + pszValue + "\"";
            return false;
        }
    }
    return true;
}
