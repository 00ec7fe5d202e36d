// re-editscript: an event of the catalogue loaded headless in edit mode, the level editor worked by a
// script of the game's input commands; prints every file the editor wrote (path below the editors'
// folder, size, CRC-32) and, with --overlay, the overlay's lines at the end.

#include "coreengine/Checksum/Crc32.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "editors/EditorQuestions.h"
#include "editors/LevelEditor.h"
#include "platform/win32/MessageBox.h"
#include "powder/App/GameManager.h"
#include "powder/App/SaveFolder.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Round/RoundSaveQuestion.h"
#include "powder/Scene/GameScene.h"
#include "powder/scenes/HeadlessLevel.h"
#include "tools/editscript/EditScriptRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// 2 means the arguments could not be used; 1 means a later step failed.
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 1;

// The event numbers start at 0, which is not a valid choice, so ParseOptions can tell that --event
// was not given. The round defaults to the first.
struct TOptions
{
    int anEvent[3] = {0, 0, 0};
    int nRound = 1;
    std::string script;
    bool bOverlay = false;
};

void PrintUsage()
{
    std::fprintf(stderr,
                 "usage: re-editscript --event W,S,E [--round N] --script FILE [--overlay]\n"
                 "  run from the folder that holds Data/; the editors' files go to the player's folder\n"
                 "  ($XDG_DATA_HOME/RozarEzadeviz/Editor/). The script holds the game's input commands\n"
                 "  (RE_INPUT_SCRIPT: mouse-at X Y names a point of the level in world units,\n"
                 "  answer yes|no|cancel the next question of the editor).\n");
}

// Refuses the whole command line at the first word it does not know. An option that lacks its
// value matches no branch and ends in the same refusal.
bool ParseOptions(int argc, char** argv, TOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool bHasValue = i + 1 < argc;
        if (arg == "--event" && bHasValue)
        {
            if (std::sscanf(argv[++i], "%d,%d,%d", &options.anEvent[0], &options.anEvent[1],
                            &options.anEvent[2]) != 3)
                return false;
        }
        else if (arg == "--round" && bHasValue)
            options.nRound = std::atoi(argv[++i]);
        else if (arg == "--script" && bHasValue)
            options.script = argv[++i];
        else if (arg == "--overlay")
            options.bOverlay = true;
        else
            return false;
    }
    // Also catches bad numbers: atoi gives 0 for text such as "x", and %d lets negative values
    // through. Upper limits are checked later, once the folders and the level's rounds are known.
    return options.anEvent[0] > 0 && options.anEvent[1] > 0 && options.anEvent[2] > 0 && options.nRound > 0 &&
           !options.script.empty();
}

// The event's folder path below "Data/Worlds/": the N-th folder (1-based, sorted) at each level.
bool EventPathOf(const int anEvent[3], std::string& path, std::string& error)
{
    // Relative, so it is looked up from the folder the tool is run in.
    std::filesystem::path folder = "Data/Worlds";
    for (int level = 0; level < 3; ++level)
    {
        std::vector<std::string> names;
        // With an error code, a folder that is missing or cannot be read gives an empty list
        // instead of an exception, and ends in the "no folder" message below.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.is_directory())
                names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so sorting is what gives the numbers a fixed meaning.
        // The order is by character: of "10" and "2", number 1 is "10".
        std::sort(names.begin(), names.end());
        // Only the upper end needs a test, as ParseOptions has already required numbers above 0.
        if (anEvent[level] > static_cast<int>(names.size()))
        {
            error = "no folder " + std::to_string(anEvent[level]) + " in " + folder.string();
            return false;
        }
        folder /= names[static_cast<std::size_t>(anEvent[level] - 1)];
        // Appends to path, which must therefore come in empty. It is joined with "/" by hand and
        // leaves out "Data/Worlds", unlike folder.
        path += (level ? "/" : "") + names[static_cast<std::size_t>(anEvent[level] - 1)];
    }
    return true;
}

// Binary mode keeps the bytes as they are on disk, which the size and checksum rely on. A file
// that cannot be opened reads as empty.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the file back, so the size and CRC describe what is on disk at the moment of the report.
// Paths under the editors' root are printed from "Editor/" on, which keeps the output the same for
// every player's folder.
void PrintWritten(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    std::string shown = path;
    const std::string& root = GetEditorDataRoot();
    if (shown.rfind(root, 0) == 0)
        shown = "Editor/" + shown.substr(root.size());
    std::printf("wrote %s %zu bytes crc32 %08x\n", shown.c_str(), bytes.size(),
                ComputeCRC32(bytes.data(), bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    if (!ParseOptions(argc, argv, options))
    {
        PrintUsage();
        return kExitUsage;
    }
    std::string error;
    THeadlessLevelOptions levelOptions;
    // EventPathOf appends to this path, so anything it holds by default must go first.
    levelOptions.eventPath.clear();
    if (!EventPathOf(options.anEvent, levelOptions.eventPath, error))
    {
        std::fprintf(stderr, "re-editscript: %s\n", error.c_str());
        return kExitFailed;
    }
    // The game's folder: installed paths are taken relative to it.
    SetBaseFolder(std::filesystem::current_path().string());
    // The root is set before the level and editor exist, and PrintWritten later strips this same
    // root from the paths.
    String playerFolder;
    GetSaveFolder(playerFolder);
    SetEditorDataRoot(playerFolder);
    InstallEditorOverlay();

    CHeadlessLevel level(levelOptions);
    if (!level.Load(error))
    {
        std::fprintf(stderr, "re-editscript: %s\n", error.c_str());
        return kExitFailed;
    }
    CGameScene& scene = level.Scene();
    // The number of rounds is known only after loading. The option counts from 1 and the array
    // from 0, so round 2 is entry 1 below.
    if (options.nRound > scene.m_Rounds.GetSize())
    {
        std::fprintf(stderr, "re-editscript: the event has %d rounds\n", scene.m_Rounds.GetSize());
        return kExitFailed;
    }
    // The scene and the save question keep plain pointers to these two locals, so both must
    // outlive the script run.
    CLevelEditor editor;
    CEditorRoundSaveAsker asker;
    SetRoundSaveQuestion(&asker);
    scene.m_pEditorHook = &editor;
    // In edit mode a round's start puts all its groups in place at once.
    scene.SetEditMode(1);
    // The index and the pointer name the same round and have to be changed together.
    scene.m_nCurrentRound = options.nRound - 1;
    scene.m_pCurrentRound = scene.m_Rounds[options.nRound - 1];
    // Clears the groups already in the scene, so that only those of the chosen round are there
    // after its start.
    scene.RemoveAllPowderGroups();
    scene.m_pCurrentRound->Start();

    TEditScriptRun run;
    // Called during the script, after the update that made the report, so a file written twice is
    // listed twice, each time with its contents at that point. "wrote " is 6 characters long, and
    // the path follows it.
    run.onReport = [](const std::string& report)
    {
        if (report.rfind("wrote ", 0) == 0)
            PrintWritten(report.substr(6));
        else
            std::printf("%s\n", report.c_str());
    };
    if (!RunEditScript(level, editor, ReadFile(options.script), options.script, run))
    {
        std::fprintf(stderr, "re-editscript: %s\n", run.error.c_str());
        return kExitFailed;
    }
    // Built after the last command and while the editor is still attached, so the lines show the
    // state the script ended in.
    if (options.bOverlay)
        for (const TOverlayLine& line : editor.BuildOverlay(scene, 16))
            std::printf("overlay %d %d %08x %s\n", line.nX, line.nY, line.dwColor, line.text.c_str());
    // The level was declared before the editor and is destroyed after it. Clearing both pointers
    // keeps them from naming objects that are already gone while the level is torn down.
    SetRoundSaveQuestion(nullptr);
    scene.m_pEditorHook = nullptr;
    return 0;
}
