#include "coreengine/CoreEngineVersion.h"
#include "coreengine/ProcessMemory.h"
#include "powder/App/CommandLine.h"
#include "powder/App/CrashReport.h"
#include "powder/App/DrobblesMain.h"

#include <cstdio>
#include <cstring>

namespace
{

void PrintUsage()
{
    std::printf("Usage: rozar-ezadeviz [/wXsYeZ] [/en|/fr|/it|/de|/es|/jp] [/no_30fps_drops] [/noFP]\n"
                "       rozar-ezadeviz --help | --version\n\n"
                "Runs %s from the folder that holds Data/ (or Data.pak).\n\n"
                "  /wXsYeZ          start world X (hexadecimal 1-F), stage Y, event Z (1-9) at once;\n"
                "                   must come first on the line\n"
                "  /en ... /jp      the language of the texts\n"
                "  /no_30fps_drops  never drop to 30 frames per second\n"
                "  /noFP            leave the processor's floating-point mode as it is\n\n"
                "Environment: RE_D3D9_BACKEND=null draws nothing (no OpenGL); REZ_DEBUG_OUTPUT=1 copies the\n"
                "log to stderr; REZ_DEVELOPER_KEYS=1 turns on the developers' keys.\n"
                "The log is debug.txt in the working folder; the player's files live in\n"
                "$XDG_DATA_HOME/RozarEzadeviz/ (~/.local/share/RozarEzadeviz/).\n",
                kGameName);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            PrintUsage();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("%s: %s\n", kGameName, CoreEngineBuildDescription());
            return 0;
        }
    }
    InstallCrashReport();
    InstallQuitSignals();
    KeepFreedMemoryForReuse();
    char line[kCommandLineBufferSize];
    return DrobblesMain(JoinCommandLine(argc, argv, line));
}
