#include "coreengine/CoreEngineVersion.h"

#include <cstdio>

int main()
{
    std::printf("%s: %s\n", kGameName, CoreEngineBuildDescription());
    std::printf("The engine foundation is built; the playable game is not yet.\n");
    return 0;
}
