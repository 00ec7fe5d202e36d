/*
 * Starts the program from its command line. The GNU-style switches are taken out of the arguments
 * first, and an unknown one, --help or --version ends the run there. Otherwise the editor mode is
 * set, the process-wide handlers are installed, and the remaining arguments go to DrobblesMain as
 * one line; its result is the exit code.
 */
#include "coreengine/CoreEngineVersion.h"
#include "coreengine/ProcessMemory.h"
#include "powder/App/CommandLine.h"
#include "powder/App/CrashReport.h"
#include "powder/App/DrobblesMain.h"
#include "powder/App/LevelEditorInstall.h"
#include "powder/App/ProgramGlobals.h"

#include <cstdio>

namespace
{

// The usage text spells this name out itself, so a change has to be made in both places.
constexpr char kProgramName[] = "rozar-ezadeviz";
constexpr int kWrongCommandLineExitCode = 2;

void PrintUsage()
{
    std::printf(
        "Usage: rozar-ezadeviz [--edit] [/wXsYeZ] [/en|/fr|/it|/de|/es|/jp] [/no_30fps_drops] [/noFP]\n"
        "       rozar-ezadeviz --help | --version\n\n"
        "Runs %s from the folder that holds Data/ (or Data.pak).\n\n"
        "  --edit           read the editors' files (Editor/Data/ in the player's folder) before\n"
        "                   the installed ones; F12 in a stage turns the level editor on and off\n"
        "  --help           print this and exit\n"
        "  --version        print the version and exit\n"
        "  /wXsYeZ          start world X (hexadecimal 1-F), stage Y, event Z (1-9) at once;\n"
        "                   must come first among the other switches\n"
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
    TGnuSwitches switches;
    // The returned count replaces argc, so JoinCommandLine sees only the arguments left over.
    argc = TakeGnuSwitches(argc, argv, switches);
    // Tested before the other switches: an unknown option wins over --help and gives exit code 2.
    if (!switches.strUnknown.empty())
    {
        std::fprintf(stderr, "%s: unknown option '%s' (--help lists the options)\n", kProgramName,
                     switches.strUnknown.c_str());
        return kWrongCommandLineExitCode;
    }
    if (switches.bHelp)
    {
        PrintUsage();
        return 0;
    }
    if (switches.bVersion)
    {
        std::printf("%s %s\n", kProgramName, RE_GAME_VERSION);
        return 0;
    }
    gEditorMode = switches.bEdit ? 1 : 0;
    if (gEditorMode)
        MakeProgramLevelEditor();
    // These calls come before DrobblesMain, so they are in force for the whole game.
    InstallCrashReport();
    InstallQuitSignals();
    KeepFreedMemoryForReuse();
    // The buffer lives in main's frame, which outlasts DrobblesMain, so the joined line stays
    // valid throughout.
    char line[kCommandLineBufferSize];
    return DrobblesMain(JoinCommandLine(argc, argv, line));
}
