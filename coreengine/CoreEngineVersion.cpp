#include "coreengine/CoreEngineVersion.h"

#include "coreengine/Templates/String.h"

const char* CoreEngineBuildDescription()
{
#ifdef NDEBUG
    return "Rozar Ezadeviz engine (release)";
#else
    return "Rozar Ezadeviz engine (debug)";
#endif
}

void FormatVersionString(String& out, unsigned first, unsigned second)
{
    out.Format("%u.%u.%u", second >> 16, first >> 16, first & 0xFFFFu);
}
