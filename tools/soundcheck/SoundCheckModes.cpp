/*
 * Implements the modes of the sound checker on top of a running session. A mode asks the engine
 * for a sound or a track, then calls session.Step() repeatedly and reads the voices, layers or
 * cheers between steps to print what happened. Sounds and music are reached through global
 * functions, so the session that installs those services must exist first. The result is the exit
 * code of the process: 0 for success, 1 when the expected sound or state did not come about, 2 for
 * a slot or loop number out of range.
 */
#include "audioengine/AudioEngine.h"
#include "coreengine/Audio/EffectsVolume.h"
#include "coreengine/Audio/MusicTempo.h"
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundSource.h"
#include "powder/Audio/CrowdSound.h"
#include "powder/Audio/CrowdSoundManager.h"
#include "tools/soundcheck/SoundCheckSession.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace soundcheck
{

namespace
{

// Loops without a tempo of their own are made at this one.
constexpr float kUntabledTempo = 120.0f;
// Ten minutes at 60 steps a second, the upper limit for a run.
constexpr int kMaxSteps = 60 * 60 * 10;

// Steps until the voice has finished (at most a minute); the caller keeps its reference.
void StepUntilFinished(CSoundCheckSession& session, CMySound* voice)
{
    // 3600 steps of 1/60 s give the minute; the limit ends the wait for a voice that never reports
    // itself finished.
    for (int i = 0; i < 3600 && !voice->IsFinished(); ++i)
        session.Step();
}

// Rounds up, so 0.01 s still makes one step and 4 s make 240; 1000 s would need 60000 steps and is
// cut to 36000.
int StepsFor(float seconds)
{
    return std::clamp(static_cast<int>(std::ceil(seconds * 60.0f)), 1, kMaxSteps);
}

// A table row may have a null name, which must not reach the %s of the callers.
const char* NameOf(int slot)
{
    const char* name = GetSoundTableRow(slot).pszName;
    return name ? name : "(never assigned)";
}

// Reports what the bank holds at the moment and loads nothing itself, so the caller has to load
// the slot first or it is listed as empty.
void DescribeSlot(CSoundBank& bank, int slot, std::FILE* out)
{
    CSoundBankFile& file = bank.GetEffectSlot(slot);
    std::fprintf(out, "%3d  %-58s", slot, NameOf(slot));
    if (file.GetVariantCount() == 0)
    {
        std::fprintf(out, "  empty\n");
        return;
    }
    std::fprintf(out, "  %d variant%s:", file.GetVariantCount(), file.GetVariantCount() == 1 ? "" : "s");
    for (int v = 0; v < file.GetVariantCount(); ++v)
        std::fprintf(out, " %.2f s", static_cast<double>(file.GetVariant(v)->m_fLengthSeconds));
    std::fprintf(out, "\n");
}

// The frame where each beat's click begins in the decoded loop: inside 20 ms around the beat, the
// first sample whose rise reaches half the largest rise there.
std::vector<int> FindClicks(const CMySoundSource& source, float tempo)
{
    std::vector<int> clicks;
    // The search below reads one 16-bit sample per frame; other formats give an empty list, which
    // PlayLevelMusic turns into exit code 1.
    if (!source.HasSound() || source.m_nChannels != 1 || source.m_nBitsPerSample != 16)
        return clicks;
    const auto* pcm = reinterpret_cast<const std::int16_t*>(AudMemoryGetData(source.m_pSound->block));
    const int frames = static_cast<int>(source.m_nLengthFrames);
    // A fiftieth of the rate is 20 ms, or 882 frames at 44100 Hz.
    const int window = source.m_nSampleRate / 50;
    for (int beat = 0;; ++beat)
    {
        // Each beat is computed from the loop's start instead of from the beat before, so rounding
        // does not add up. At tempo 120 and 44100 Hz, beat 3 lies at frame 66150.
        const int at =
            static_cast<int>(std::lround(beat * 60.0 / static_cast<double>(tempo) * source.m_nSampleRate));
        if (at >= frames)
            break;
        // Starts at 1 at the earliest because each step reads the sample before it.
        const int from = std::max(1, at - window);
        const int to = std::min(frames, at + window);
        int largest = 0;
        for (int i = from; i < to; ++i)
            largest = std::max(largest, std::abs(pcm[i] - pcm[i - 1]));
        int onset = at;
        for (int i = from; i < to; ++i)
        {
            // Steps downward count like steps upward. With differences of 10, 40, 90 and 100 the
            // third is chosen, since 2 * 90 reaches 100 and 2 * 40 does not. In a silent window
            // the largest is 0 and the first frame matches at once.
            if (std::abs(pcm[i] - pcm[i - 1]) * 2 >= largest)
            {
                onset = i;
                break;
            }
        }
        // Beat 0 is the loop's first frame by definition; its window has no left half to search.
        clicks.push_back(beat == 0 ? 0 : onset);
    }
    return clicks;
}

} // namespace

int PlaySlot(CSoundCheckSession& session, int slot, std::FILE* out)
{
    // Checked before the table and the bank are indexed with the number.
    if (slot < 0 || slot >= kEffectSlotCount)
    {
        std::fprintf(stderr, "re-soundcheck: slot %d is outside 0 .. %d\n", slot, kEffectSlotCount - 1);
        return 2;
    }
    const TSoundTableRow& row = GetSoundTableRow(slot);
    // Loads this one slot with the flags of its table row, so the mode need not wait for the whole
    // bank.
    session.Bank().LoadEffectSlot(slot, row.bNumbered, row.bNoRepeat);
    DescribeSlot(session.Bank(), slot, out);
    CMySound* voice = nullptr;
    PlaySound(slot, gEffectsVolume, 1.0f, 0.0f, &voice, 0, -1);
    // The voice stays null when nothing was started, as for a slot without sounds.
    if (!voice)
    {
        std::fprintf(stderr, "re-soundcheck: slot %d has nothing to play\n", slot);
        return 1;
    }
    std::fprintf(out, "playing variant %d (%.2f s)\n", voice->m_nVariant < 0 ? 0 : voice->m_nVariant,
                 static_cast<double>(voice->GetLengthSeconds()));
    StepUntilFinished(session, voice);
    // The reference is held until here because StepUntilFinished keeps asking the voice whether it
    // is done.
    voice->Release();
    return 0;
}

// Loads both groups of effects up front, then lists each slot and, when listening, plays it to its
// end before going on. Without listening no step is run at all.
int WalkAllSlots(CSoundCheckSession& session, bool listen, std::FILE* out)
{
    CSoundBank& bank = session.Bank();
    bank.LoadStartupSounds();
    bank.LoadSoundEffects();
    int named = 0;
    int loaded = 0;
    for (int slot = 0; slot < kEffectSlotCount; ++slot)
    {
        DescribeSlot(bank, slot, out);
        named += GetSoundTableRow(slot).pszName ? 1 : 0;
        loaded += bank.GetEffectSlot(slot).GetVariantCount() > 0 ? 1 : 0;
        if (!listen)
            continue;
        CMySound* voice = nullptr;
        PlaySound(slot, gEffectsVolume, 1.0f, 0.0f, &voice, 0, -1);
        if (voice)
        {
            StepUntilFinished(session, voice);
            voice->Release();
        }
    }
    std::fprintf(out, "%d of %d named slots hold sounds\n", loaded, named);
    // Slots without a name may stay empty: 216 slots of which 209 are named and filled still count
    // as success.
    return loaded == named ? 0 : 1;
}

int PlayLevelMusic(CSoundCheckSession& session, int loop, float seconds, std::FILE* out)
{
    if (loop < 0 || loop >= kMusicLoopCount)
    {
        std::fprintf(stderr, "re-soundcheck: loop %d is outside 0 .. %d\n", loop, kMusicLoopCount - 1);
        return 2;
    }
    // Filled in beforehand because the result of GetLoopTempo is not checked.
    TLoopTempo tempo{kUntabledTempo, 0.0f};
    GetLoopTempo(loop, tempo);
    // The session is also the game link, so the engine's questions about tempo and beat offset are
    // answered with these two values; they must be set before beat positions are read.
    session.m_fTempo = tempo.fTempo;
    session.m_fBeatOffset = tempo.fBeatOffset;
    CSoundManipulator& music = *GetSoundManipulator();
    // The level music keeps looping as it does during play.
    music.m_bContinuousMusic = 1;
    music.ChangeLevelTrack(loop);
    // The track change takes effect during the steps; the wait is limited to 600 of them, ten
    // seconds.
    for (int i = 0; i < 600 && music.m_nCurrentLevelLoop != loop; ++i)
        session.Step();
    CMySound* voice = music.m_LevelLayer.m_pVoice;
    // The voice is dereferenced from here on, so both the loop number and the pointer have to be
    // right.
    if (music.m_nCurrentLevelLoop != loop || !voice)
    {
        std::fprintf(stderr, "re-soundcheck: music loop %d (%s) does not load\n", loop,
                     GetMusicLoopName(loop));
        return 1;
    }
    const std::vector<int> clicks = FindClicks(*voice->m_pSource, tempo.fTempo);
    std::fprintf(out, "loop %d %s: %.2f s, %.0f beats per minute, offset %.0f, %zu clicks%s\n", loop,
                 GetMusicLoopName(loop), static_cast<double>(voice->GetLengthSeconds()),
                 static_cast<double>(tempo.fTempo), static_cast<double>(tempo.fBeatOffset), clicks.size(),
                 tempo.fTempo > 130.0f ? " (the clock counts half beats)" : "");
    music.StartLevelMusic();
    const float rate = static_cast<float>(voice->m_pSource->m_nSampleRate);
    // Lies below any position, so that the click at 0 s counts as passed in the first step.
    float last = -1.0f;
    for (int step = 0; step < StepsFor(seconds); ++step)
    {
        session.Step();
        const float now = voice->GetPositionSeconds();
        for (std::size_t k = 0; k < clicks.size(); ++k)
        {
            const float at = static_cast<float>(clicks[k]) / rate;
            // A position smaller than the last one means that the loop has started over, and the
            // passed stretch is then its end plus its beginning. In a loop of 16 s, going from
            // 15.99 to 0.01 passes the click at 0 but not the one at 15.5.
            const bool passed = last <= now ? (at > last && at <= now) : (at > last || at <= now);
            if (!passed)
                continue;
            // The beat position is read after the step, so it can be up to one step later than the
            // click itself.
            std::fprintf(out, "click %3zu at %7.3f s: beat position %8.3f (clock read at %7.3f s)\n", k,
                         static_cast<double>(at), static_cast<double>(GetMusicBeatPosition(0)),
                         static_cast<double>(now));
        }
        last = now;
    }
    return clicks.empty() ? 1 : 0;
}

int CrossFadeMenuMusic(CSoundCheckSession& session, float seconds, std::FILE* out)
{
    CSoundManipulator& music = *GetSoundManipulator();
    // Both tracks are requested at the start, with the level music's target at 0, so that the
    // later switches only have to move volumes and start the level music.
    music.ChangeMenuTrack(music.ChooseNextTrack(0));
    music.SetMenuMusicTarget(1.0f, 100.0f, 1.0f, 10.0f);
    music.SetLevelMusicTarget(0.0f, 10.0f, 1.0f, 10.0f);
    music.ChangeLevelTrack(2);
    const int steps = StepsFor(seconds);
    for (int step = 0; step < steps; ++step)
    {
        // The run has three equal parts: 9 s make 540 steps, with the switches at steps 180 and
        // 360.
        if (step == steps / 3)
        {
            std::fprintf(out, "-- to the level music\n");
            music.StartLevelMusic();
            music.SetMenuMusicTarget(0.0f, 1.0f, 1.0f, 10.0f);
        }
        if (step == 2 * steps / 3)
        {
            std::fprintf(out, "-- back to the menu music\n");
            music.SetMenuMusicTarget(1.0f, 1.0f, 1.0f, 10.0f);
            music.SetLevelMusicTarget(0.0f, 1.0f, 1.0f, 10.0f);
        }
        session.Step();
        // Prints every half second; a layer without a voice is shown with volume 0.
        if (step % 30 == 0)
        {
            const CMySound* menu = music.m_MenuLayer.m_pVoice;
            const CMySound* level = music.m_LevelLayer.m_pVoice;
            std::fprintf(out, "%6.2f s  menu loop %2d volume %.3f   level loop %2d volume %.3f\n",
                         static_cast<double>(session.Now()), music.m_nCurrentMenuLoop,
                         static_cast<double>(menu ? menu->GetVolume() : 0.0f), music.m_nCurrentLevelLoop,
                         static_cast<double>(level ? level->GetVolume() : 0.0f));
        }
    }
    // Only the menu loop current at the end decides the result; the volumes are printed but not
    // judged.
    return music.m_nCurrentMenuLoop == 0 ? 0 : 1;
}

int RunCrowd(CSoundCheckSession& session, float seconds, std::FILE* out)
{
    CCrowdSoundManager crowd;
    // Scores as a round hands them out: stunts, a combo, a round end, a final shot.
    const struct
    {
        // Seconds since the start of the run. Entries must be in rising order, because the loop
        // below stops at the first one that is not yet due.
        float at;
        float score;
        int stunt;
        // -1 stands for no reaction; 0 and 1 are passed on to CueReaction.
        int reaction;
    } script[] = {{0.5f, 800.0f, 1, -1},  {1.0f, 1200.0f, 1, -1},  {2.0f, 3000.0f, 1, -1},
                  {4.0f, 9500.0f, 0, -1}, {6.0f, 0.0f, 0, 1},      {6.8f, 0.0f, 0, 0},
                  {8.0f, 4000.0f, 0, -1}, {10.0f, 12000.0f, 1, -1}};
    // Holds what each cheer did in the previous step, so that a cheer is counted when it begins
    // and not in every step it sounds.
    std::vector<bool> playing(static_cast<std::size_t>(crowd.m_aCheers.GetSize()), false);
    std::size_t next = 0;
    int started = 0;
    const float start = session.Now();
    for (int step = 0; step < StepsFor(seconds); ++step)
    {
        const float t = session.Now() - start;
        // Hands out all entries that have come due, even several in one step. A run of 3 s ends
        // after the first three.
        for (; next < std::size(script) && script[next].at <= t; ++next)
        {
            if (script[next].stunt)
                crowd.CueCheer();
            if (script[next].score > 0.0f)
            {
                crowd.AddScore(script[next].score);
                std::fprintf(out, "%6.2f s  score %.0f\n", static_cast<double>(t),
                             static_cast<double>(script[next].score));
            }
            if (script[next].reaction >= 0)
            {
                crowd.CueReaction(script[next].reaction);
                std::fprintf(out, "%6.2f s  %s\n", static_cast<double>(t),
                             script[next].reaction ? "disappointed" : "laughing");
            }
        }
        session.Step();
        // Follows the cues and the session step, so that the cheers examined below already reflect
        // this step's scores.
        crowd.Update();
        for (int c = 0; c < crowd.m_aCheers.GetSize(); ++c)
        {
            const bool now = crowd.m_aCheers[c]->IsPlaying();
            if (now && !playing[static_cast<std::size_t>(c)])
            {
                ++started;
                std::fprintf(out, "%6.2f s  cheer %d (weight %.0f) starts; excitement %.0f\n",
                             static_cast<double>(session.Now() - start), c + 1,
                             static_cast<double>(crowd.m_aCheers[c]->GetWeight()),
                             static_cast<double>(crowd.m_fExcitement));
            }
            playing[static_cast<std::size_t>(c)] = now;
        }
    }
    std::fprintf(out, "%d cheers started; excitement left %.0f\n", started,
                 static_cast<double>(crowd.m_fExcitement));
    return started > 0 ? 0 : 1;
}

} // namespace soundcheck
