#include "coreengine/CoreEngineVersion.h"

const char* CoreEngineBuildDescription()
{
#ifdef NDEBUG
    return "Rozar Ezadeviz engine (release)";
#else
    return "Rozar Ezadeviz engine (debug)";
#endif
}
