/*
 * Records an event's first round as a how-to clip and plays such a clip back, both in a headless
 * level. For recording, the game saves into a scratch folder, a scripted player plays the round,
 * and the saved file is read back as bytes. The replay has no player: it relies on the level
 * offering the round's clip after a restart. Both keep one state hash per update, so entry n of
 * either list is the state after update n of an attempt.
 */
#include "powder/scenes/RoundClipRecording.h"

#include "powder/Clips/ClipUserFolder.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneRoundState.h"
#include "powder/scenes/RoundsEventPlayer.h"
#include "testkit/game/ScriptedInput.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace
{
// A folder of its own for the game to save the clip into, removed with everything in it.
class CScratchClipFolder
{
public:
    CScratchClipFolder()
    {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        std::random_device random;
        for (int nTry = 0; nTry < 100 && m_Path.empty(); ++nTry)
        {
            const std::filesystem::path candidate = base / ("re-roundclip-" + std::to_string(random()));
            // create_directory returns false for a folder that already exists, so a name in use
            // leads to another try and the destructor removes only a folder made here.
            if (std::filesystem::create_directory(candidate, error))
                m_Path = candidate;
        }
        if (!m_Path.empty())
            SetClipUserFolder(m_Path.string() + "/");
    }
    ~CScratchClipFolder()
    {
        // The game's clip folder is changed first, so that it no longer names a folder about to be
        // removed.
        SetClipUserFolder("");
        std::error_code error;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, error);
    }
    CScratchClipFolder(const CScratchClipFolder&) = delete;
    CScratchClipFolder& operator=(const CScratchClipFolder&) = delete;

    bool IsMade() const { return !m_Path.empty(); }
    // The one clip file the game saved, or an empty path.
    std::filesystem::path SavedClip() const
    {
        std::error_code error;
        // Searches subfolders too, and matches the extension with exact case. A folder that cannot
        // be opened gives no entries and so an empty path.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Path, error))
        {
            if (entry.is_regular_file() && entry.path().extension() == ".BIN")
                return entry.path();
        }
        return {};
    }

private:
    std::filesystem::path m_Path;
};

// The first round is to be recorded alone, as a how-to clip. A restart offers a clip already shipped
// for the round instead of beginning the whole-level recording: the attempt is begun the same way
// either way (its counters cleared), then the round's own recording is asked for.
void AskForRoundRecording(CGameScene& scene)
{
    scene.BeginFullRecording();
    // This flag at 0 marks a round's clip; at 1 the same recorder fields stand for a whole-level
    // one.
    scene.m_bSharedClip = 0;
    scene.m_nClipKind = kClipHowTo;
    scene.m_bRecordRequest = 1;
    scene.m_bPlaybackRequest = 0;
    scene.m_bHowToClip = 0;
}
} // namespace

bool RecordFirstRoundClip(const THeadlessLevelOptions& options, int nLongestUpdates,
                          TRoundClipRecording& result, std::string& error)
{
    // Declared before the level, so the game has its save folder from the start and the level is
    // destroyed while that folder still exists.
    CScratchClipFolder folder;
    if (!folder.IsMade())
    {
        error = "no temporary folder for the clip";
        return false;
    }
    CHeadlessLevel level(options);
    if (!level.Load(error))
        return false;
    level.StartAttempt();
    CGameScene& scene = level.Scene();
    AskForRoundRecording(scene);
    CScriptedInput input;
    input.Start(level.Manager());
    CRoundsEventPlayer player(scene, input);
    player.SkipFirstRoundAfterItsLaunch();
    bool bStarted = false;
    result.hashes.clear();
    for (int n = 0; n < nLongestUpdates; ++n)
    {
        // The player acts first, so its input for update n is in place when that update runs.
        player.Act(n);
        result.hashes.push_back(level.Update(input, n));
        // Latched, so that the idle updates before the recording are not taken for its end. If it
        // starts at update 40 and stops at update 300, the loop leaves with 301 hashes.
        bStarted = bStarted || (scene.m_bRecording && !scene.m_bSharedClip);
        if (bStarted && !scene.m_bRecording)
            break;
    }
    scene.m_bRecordRequest = 0;
    // Two failures meet here: the recording never began, or it was still running when the updates
    // ran out.
    if (!bStarted || scene.m_bRecording)
    {
        error = bStarted ? "the round did not settle in " + std::to_string(nLongestUpdates) + " updates"
                         : "the round recording did not start";
        return false;
    }
    const std::filesystem::path saved = folder.SavedClip();
    std::ifstream file(saved, std::ios::binary);
    if (saved.empty() || !file)
    {
        error = "the game did not save the clip";
        return false;
    }
    result.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !result.bytes.empty();
}

bool ReplayFirstRoundClip(const THeadlessLevelOptions& options, int nUpdates, TRoundClipReplay& result,
                          std::string& error)
{
    CHeadlessLevel level(options);
    if (!level.Load(error))
        return false;
    level.StartAttempt();
    CGameScene& scene = level.Scene();
    CScriptedInput input;
    input.Start(level.Manager());
    result.hashes.clear();
    result.bPlayed = false;
    // Runs all nUpdates even when the clip ends sooner, so the number of hashes is fixed by the
    // caller.
    for (int n = 0; n < nUpdates; ++n)
    {
        result.hashes.push_back(level.Update(input, n));
        // The state is read while the round's recorder is in the scene, so the last value seen
        // during playback stays. bDesync is written only here and means something only when
        // bPlayed is true.
        if (scene.m_bPlaying && !scene.m_bSharedClip && scene.m_pRecorder)
        {
            result.bPlayed = true;
            result.bDesync = scene.m_pRecorder->m_bDesync;
        }
    }
    if (!result.bPlayed)
    {
        error = "the first round has no how-to clip to play";
        return false;
    }
    return true;
}
