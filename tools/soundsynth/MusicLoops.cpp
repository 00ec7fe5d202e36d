/*
 * Composes the music loops from nothing but their number, so the same number gives the same sound
 * again. PlanLoop fixes the tempo, a whole number of bars and the frame of each click; RenderLoop
 * then adds bass, chords and clicks into one buffer and limits the sum. The plan passed to
 * RenderLoop should come from PlanLoop for the same loop, as notes and buffer length rely on its
 * frames.
 */
#include "tools/soundsynth/MusicLoops.h"

#include "coreengine/Audio/MusicTempo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundsynth
{

namespace
{

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kShortestLoop = 16.0f;
constexpr float kLongestLoop = 32.0f;
constexpr int kBeatsPerBar = 4;

// The click sits high above the music so it can be heard (and found) over it.
void AddClick(Samples& out, int at, bool accent)
{
    const float hz = accent ? 4200.0f : 3000.0f;
    const float level = accent ? 0.55f : 0.35f;
    // 25 ms; the loop below also stops at the end of the buffer.
    const int length = kSampleRate / 40;
    for (int i = 0; i < length && at + i < static_cast<int>(out.size()); ++i)
    {
        const float t = static_cast<float>(i) / kSampleRate;
        out[at + i] += level * std::sin(kTwoPi * hz * t) * std::exp(-t * 300.0f);
    }
}

// A note that fades in and out inside [start, end).
void AddNote(Samples& out, int start, int end, float hz, float level, float decay)
{
    const int n = end - start;
    // The fade takes 20 ms, or a quarter of a short note. Under 4 frames it is 0 and the branch
    // dividing by it is never entered.
    const int release = std::min(n / 4, kSampleRate / 50);
    for (int i = 0; i < n; ++i)
    {
        const float t = static_cast<float>(i) / kSampleRate;
        // Rises to full level within 5 ms, which avoids a jump at the start, while the exponential
        // lets the note die away.
        float env = std::min(1.0f, t * 200.0f) * std::exp(-t * decay);
        if (i >= n - release)
            env *= static_cast<float>(n - i) / static_cast<float>(release);
        out[start + i] +=
            level * env * (std::sin(kTwoPi * hz * t) + 0.25f * std::sin(kTwoPi * hz * 2.0f * t));
    }
}

int FrameOfBeat(int beat, float tempo)
{
    return static_cast<int>(
        std::lround(static_cast<double>(beat) * 60.0 / static_cast<double>(tempo) * kSampleRate));
}

} // namespace

TLoopPlan PlanLoop(int loop)
{
    TLoopPlan plan;
    TLoopTempo tempo{};
    if (GetLoopTempo(loop, tempo))
    {
        plan.tempo = tempo.fTempo;
        plan.beatOffset = tempo.fBeatOffset;
    }
    else
    {
        plan.tempo = kUntabledLoopTempo;
    }
    const float barSeconds = kBeatsPerBar * 60.0f / plan.tempo;
    // Spreads the wanted lengths over 16 to 32 s. Loop 4 wants 16 + 28 % 17 = 27 s; at 141 beats a
    // minute that is 15.86 bars, rounded to 16 within the limits 10 and 18.
    const float wanted = kShortestLoop + static_cast<float>((loop * 7) % 17);
    const int fewest = static_cast<int>(std::ceil(kShortestLoop / barSeconds));
    const int most = static_cast<int>(std::floor(kLongestLoop / barSeconds));
    plan.bars = std::clamp(static_cast<int>(std::lround(wanted / barSeconds)), fewest, most);
    const int beats = plan.bars * kBeatsPerBar;
    // Ending exactly on a bar line lets the loop repeat without breaking the beat.
    plan.frames = FrameOfBeat(beats, plan.tempo);
    for (int beat = 0; beat < beats; ++beat)
        plan.clickFrames.push_back(FrameOfBeat(beat, plan.tempo));
    return plan;
}

Samples RenderLoop(const TLoopPlan& plan, int loop)
{
    Samples out(static_cast<std::size_t>(plan.frames), 0.0f);
    // 5 and 12 share no factor, so twelve loops in a row get twelve different roots.
    const int root = 45 + (loop * 5) % 12;
    // I - V - vi - IV, one chord a bar.
    const int progression[4] = {0, 7, 9, 5};
    const int beats = static_cast<int>(plan.clickFrames.size());
    for (int beat = 0; beat < beats; ++beat)
    {
        const int start = plan.clickFrames[beat];
        // The last beat ends with the buffer; AddNote does not check bounds itself.
        const int end = beat + 1 < beats ? plan.clickFrames[beat + 1] : plan.frames;
        const int bar = beat / kBeatsPerBar;
        const int chordRoot = root + progression[bar % 4];
        // The bass alternates between the chord's root an octave down and the fifth above that.
        AddNote(out, start, end, NoteFrequency(chordRoot - 12 + ((beat % 2) ? 7 : 0)), 0.22f, 6.0f);
        if (beat % kBeatsPerBar == 0)
        {
            const int barEnd = std::min(plan.frames, FrameOfBeat((bar + 1) * kBeatsPerBar, plan.tempo));
            // The chord 9 semitones up is the minor one and takes a third of 3 semitones instead
            // of 4.
            const bool minor = progression[bar % 4] == 9;
            for (int step : {0, minor ? 3 : 4, 7})
                AddNote(out, start, barEnd, NoteFrequency(chordRoot + 12 + step), 0.07f, 0.8f);
        }
    }
    for (int beat = 0; beat < beats; ++beat)
    {
        const float counted = static_cast<float>(beat) + plan.beatOffset;
        // The accent follows the counted beat, not the bar of the loop: with offset 30, clicks 2
        // and 6 are accented as beats 32 and 36.
        const bool accent = std::fmod(counted, 4.0f) == 0.0f;
        AddClick(out, plan.clickFrames[beat], accent);
    }
    // Bass, chord and click add up and could together go beyond full scale.
    for (float& s : out)
        s = std::clamp(s, -0.98f, 0.98f);
    return out;
}

} // namespace soundsynth
