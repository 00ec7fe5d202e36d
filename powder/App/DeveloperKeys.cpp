/*
 * Reads the environment variable once, on the first call; later changes to it have no effect.
 */
#include "powder/App/DeveloperKeys.h"

#include <cstdlib>
#include <cstring>

bool AreDeveloperKeysOn()
{
    static const bool on = []
    {
        const char* value = std::getenv("REZ_DEVELOPER_KEYS");
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
}
