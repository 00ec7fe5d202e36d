// re-editscript: an event of the catalogue loaded headless in edit mode, the level editor worked by a
// script of the game's input commands; prints every file the editor wrote (path below the editors'
// folder, size, CRC-32) and, with --overlay, the overlay's lines at the end.

#include "coreengine/Checksum/Crc32.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "editors/EditorQuestions.h"
#include "editors/LevelEditor.h"
#include "platform/win32/InputScript.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageBoxScript.h"
#include "powder/App/GameManager.h"
#include "powder/App/SaveFolder.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Round/RoundSaveQuestion.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneViewPixels.h"
#include "powder/scenes/HeadlessLevel.h"
#include "testkit/game/ScriptedInput.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr int kExitUsage = 2;
constexpr int kExitFailed = 1;
// Updates after the script's last command, so that its last keys are released and seen.
constexpr int kTrailingUpdates = 2;
constexpr int kMaxUpdates = 60 * 60 * 10;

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
    return options.anEvent[0] > 0 && options.anEvent[1] > 0 && options.anEvent[2] > 0 && options.nRound > 0 &&
           !options.script.empty();
}

// The event's folder path below "Data/Worlds/": the N-th folder (1-based, sorted) at each level.
bool EventPathOf(const int anEvent[3], std::string& path, std::string& error)
{
    std::filesystem::path folder = "Data/Worlds";
    for (int level = 0; level < 3; ++level)
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.is_directory())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        if (anEvent[level] > static_cast<int>(names.size()))
        {
            error = "no folder " + std::to_string(anEvent[level]) + " in " + folder.string();
            return false;
        }
        folder /= names[static_cast<std::size_t>(anEvent[level] - 1)];
        path += (level ? "/" : "") + names[static_cast<std::size_t>(anEvent[level] - 1)];
    }
    return true;
}

// The script's keys and pointer as one update's frame of the scripted input.
class CFrameSink final : public IInputScriptSink
{
public:
    void Key(int nVirtualKey, bool bDown) override
    {
        if (bDown)
            m_Keys.insert(nVirtualKey);
        else
            m_Keys.erase(nVirtualKey);
    }
    void Mouse(int x, int y, const bool abButtons[3]) override
    {
        m_nX = x;
        m_nY = y;
        for (int i = 0; i < 3; ++i)
            m_abButtons[i] = abButtons[i];
    }
    void Pad(const TScriptPad&) override {}
    void Wheel(int nNotches) override { m_nWheelNotches += nNotches; }

    void FillFrame(TScriptedFrame& frame)
    {
        frame.nWheelNotches = m_nWheelNotches;
        m_nWheelNotches = 0;
        frame.keys.assign(m_Keys.begin(), m_Keys.end());
        frame.nMouseDX = m_nX - m_nSentX;
        frame.nMouseDY = m_nY - m_nSentY;
        m_nSentX = m_nX;
        m_nSentY = m_nY;
        for (int i = 0; i < 3; ++i)
            frame.abMouse[i] = m_abButtons[i] ? 1 : 0;
    }

private:
    std::set<int> m_Keys;
    int m_nX = 0;
    int m_nY = 0;
    int m_nSentX = 0;
    int m_nSentY = 0;
    bool m_abButtons[3] = {};
    int m_nWheelNotches = 0;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    levelOptions.eventPath.clear();
    if (!EventPathOf(options.anEvent, levelOptions.eventPath, error))
    {
        std::fprintf(stderr, "re-editscript: %s\n", error.c_str());
        return kExitFailed;
    }
    // The game's folder: installed paths are taken relative to it.
    SetBaseFolder(std::filesystem::current_path().string());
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
    if (options.nRound > scene.m_Rounds.GetSize())
    {
        std::fprintf(stderr, "re-editscript: the event has %d rounds\n", scene.m_Rounds.GetSize());
        return kExitFailed;
    }
    CLevelEditor editor;
    CEditorRoundSaveAsker asker;
    SetRoundSaveQuestion(&asker);
    scene.m_pEditorHook = &editor;
    // In edit mode a round's start puts all its groups in place at once.
    scene.SetEditMode(1);
    scene.m_nCurrentRound = options.nRound - 1;
    scene.m_pCurrentRound = scene.m_Rounds[options.nRound - 1];
    scene.RemoveAllPowderGroups();
    scene.m_pCurrentRound->Start();

    MessageBoxScript boxes;
    CInputScript script;
    if (!script.Parse(ReadFile(options.script), options.script, error))
    {
        std::fprintf(stderr, "re-editscript: %s\n", error.c_str());
        return kExitFailed;
    }
    // The headless level has no intro and its round has begun before the script starts.
    script.PostMark("intro-ready");
    script.PostMark("round-start");
    CFrameSink sink;
    script.SetSink(&sink);
    bool bQuit = false;
    TInputScriptHandlers handlers;
    handlers.signal = [](const std::string&) { return false; };
    handlers.quit = [&bQuit] { bQuit = true; };
    handlers.fail = [&error](const std::string& message) { error = message; };
    // A headless level has no viewport: the pointer's pixels are the editor's standard back buffer's.
    handlers.pixelOfWorldPoint = [&scene](float x, float y, int& nPixelX, int& nPixelY)
    {
        const TEditorInput screen;
        PixelOfWorldPoint(scene, x, y, screen.fWidth, screen.fHeight, nPixelX, nPixelY);
        return true;
    };
    handlers.answer = [&boxes](int answer) { boxes.Answer(answer); };
    script.SetHandlers(handlers);

    CScriptedInput input;
    input.Start(level.Manager());
    int nTrailing = 0;
    for (int n = 0; n < kMaxUpdates && nTrailing < kTrailingUpdates; ++n)
    {
        script.Step();
        if (script.HasFailed())
        {
            std::fprintf(stderr, "re-editscript: %s\n", error.c_str());
            return kExitFailed;
        }
        // No pictures are taken headless.
        script.TakeShots();
        sink.FillFrame(input.At(n));
        level.Update(input, n);
        // A headless run draws no frames: the single step a drag asked for ends as the render would end it.
        scene.m_bSingleStep = 0;
        for (const std::string& report : editor.m_FileReport)
        {
            if (report.rfind("wrote ", 0) == 0)
                PrintWritten(report.substr(6));
            else
                std::printf("%s\n", report.c_str());
        }
        editor.m_FileReport.clear();
        if (bQuit || script.IsFinished())
            ++nTrailing;
    }
    if (options.bOverlay)
        for (const TOverlayLine& line : editor.BuildOverlay(scene, 16))
            std::printf("overlay %d %d %08x %s\n", line.nX, line.nY, line.dwColor, line.text.c_str());
    SetRoundSaveQuestion(nullptr);
    scene.m_pEditorHook = nullptr;
    return 0;
}
