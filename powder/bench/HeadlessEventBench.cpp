// The sample rounds event played headless on one core against the time the game takes to play it
// (its updates at 60 per second), and the level's restart against one scene update of the level.
#include "powder/Scene/GameScene.h"
#include "powder/scenes/HeadlessLevel.h"
#include "powder/scenes/RoundsEventPlay.h"
#include "testkit/game/ScriptedInput.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{

constexpr int kLongestUpdates = 60 * 120;
constexpr double kUpdatesPerSecond = 60.0;
// Updates played into the first round before a restart or an update is measured: the round's
// Drobble has entered and is sliding.
constexpr int kUpdatesIntoTheRound = 120;

// The built Data/ tree is beside the working folder the level reads from.
void EnterDataFolder()
{
    std::filesystem::current_path(std::filesystem::path(RE_BUILT_DATA_DIR).parent_path());
}

// The whole event: catalogue, level load, the scripted play to the score menu and the restart. The
// rate counter is seconds of play per second of run (x real time).
void BM_HeadlessEvent(benchmark::State& state)
{
    EnterDataFolder();
    double fPlayedSeconds = 0.0;
    for (auto _ : state)
    {
        TRoundsEventPlay play;
        std::string error;
        if (!PlayRoundsEvent(THeadlessLevelOptions{}, kLongestUpdates, play, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        fPlayedSeconds = play.nUpdates / kUpdatesPerSecond;
        state.counters["scene_s"] = play.fSimulatedSeconds;
        state.counters["updates"] = play.nUpdates;
    }
    state.counters["played_s"] = fPlayedSeconds;
    state.counters["x_real_time"] = benchmark::Counter(
        fPlayedSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

// A level loaded, its attempt started and played into the first round.
class CLevelInPlay
{
public:
    CLevelInPlay() : m_Level(THeadlessLevelOptions{})
    {
        EnterDataFolder();
        m_bLoaded = m_Level.Load(m_Error);
        if (!m_bLoaded)
            return;
        m_Level.StartAttempt();
        m_Input.Start(m_Level.Manager());
        PlayInto();
    }
    bool IsLoaded() const { return m_bLoaded; }
    const std::string& Error() const { return m_Error; }
    void PlayInto()
    {
        for (int i = 0; i < kUpdatesIntoTheRound; ++i)
            Update();
    }
    void Update() { m_Level.Update(m_Input, m_nUpdate++); }
    CGameScene& Scene() { return m_Level.Scene(); }

private:
    CHeadlessLevel m_Level;
    CScriptedInput m_Input;
    std::string m_Error;
    int m_nUpdate = 0;
    bool m_bLoaded = false;
};

// The comparator: one scene update of the level in play.
void BM_SceneUpdateOfTheLevel(benchmark::State& state)
{
    CLevelInPlay level;
    if (!level.IsLoaded())
    {
        state.SkipWithError(level.Error().c_str());
        return;
    }
    for (auto _ : state)
        level.Update();
    state.counters["groups"] = level.Scene().m_Groups.GetSize();
}
BENCHMARK(BM_SceneUpdateOfTheLevel)->Unit(benchmark::kMicrosecond);

// The restart of the level in play: every attempt is played into its first round again before the
// next restart is measured.
void BM_RestartLevel(benchmark::State& state)
{
    CLevelInPlay level;
    if (!level.IsLoaded())
    {
        state.SkipWithError(level.Error().c_str());
        return;
    }
    for (auto _ : state)
    {
        level.Scene().RestartLevel();
        state.PauseTiming();
        level.PlayInto();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestartLevel)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
