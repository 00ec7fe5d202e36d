/*
 * Turns pitches, lengths and random draws into mono float samples, using sine waves, a sawtooth
 * buzz and noise through resonators. Each instrument sizes a buffer, fills it, fades its ends and
 * normalizes last, so that the peak level holds after all other shaping. The caller's generator
 * advances with each draw, which makes the number and order of draws part of the result: an added
 * or moved draw changes all the noise after it.
 */
#include "tools/soundsynth/SynthVoices.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundsynth
{

namespace
{

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// At least one frame, even for a length of zero, so the instruments can divide by the frame count.
// 0.1 s gives 4410 frames.
int FrameCount(float seconds)
{
    return std::max(1, static_cast<int>(std::lround(seconds * kSampleRate)));
}

// A two-pole band-pass resonator.
class CResonator
{
public:
    CResonator(float hz, float bandwidthHz) { Tune(hz, bandwidthHz); }
    // Sets the coefficients but leaves the past outputs alone, so a sweep can retune at each
    // sample without a break in the sound. A positive bandwidth keeps r below 1 and the filter
    // stable; 80 Hz gives about 0.994, and a wider band gives a smaller r and a shorter ring.
    void Tune(float hz, float bandwidthHz)
    {
        const float r = std::exp(-std::numbers::pi_v<float> * bandwidthHz / kSampleRate);
        m_a1 = 2.0f * r * std::cos(kTwoPi * hz / kSampleRate);
        m_a2 = -r * r;
        // A narrow band resonates more strongly, so its input is scaled down to match.
        m_gain = 1.0f - r;
    }
    float Run(float x)
    {
        const float y = m_gain * x + m_a1 * m_y1 + m_a2 * m_y2;
        // The older output must be saved before the newer one is overwritten.
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    float m_a1 = 0.0f;
    float m_a2 = 0.0f;
    float m_gain = 0.0f;
    // The last two outputs, which are the filter's whole memory; it starts at rest.
    float m_y1 = 0.0f;
    float m_y2 = 0.0f;
};

// Fades the ends so no sound starts or stops with a click.
void FadeEnds(Samples& samples, float attackSeconds, float releaseSeconds)
{
    const int n = static_cast<int>(samples.size());
    // The lower limit of 1 avoids a division by zero, and the upper limit n keeps the loops inside
    // very short sounds. 0.002 s fades over 88 frames. Both ramps start at 0, so the first and
    // last samples become exactly zero.
    const int attack = std::min(n, std::max(1, static_cast<int>(attackSeconds * kSampleRate)));
    const int release = std::min(n, std::max(1, static_cast<int>(releaseSeconds * kSampleRate)));
    for (int i = 0; i < attack; ++i)
        samples[i] *= static_cast<float>(i) / static_cast<float>(attack);
    for (int i = 0; i < release; ++i)
        samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(release);
}

// The note that sounds at frame i: the first for the first half, the second after.
float NoteAt(int i, int n, float firstHz, float secondHz)
{
    // With an odd count the second note gets the extra frame: for n = 5, frames 0 and 1 play the
    // first note.
    return i < n / 2 ? firstHz : secondHz;
}

// Rows are vowels, columns the first three formant frequencies in Hz. The row numbers are used
// directly by callers, so the order must stay.
constexpr float kFormants[5][3] = {
    {800.0f, 1150.0f, 2900.0f}, // a
    {400.0f, 1700.0f, 2600.0f}, // e
    {300.0f, 2300.0f, 3000.0f}, // i
    {450.0f, 800.0f, 2830.0f},  // o
    {325.0f, 700.0f, 2530.0f},  // u
};

// A buzz whose pitch follows `pitchAt` through the vowel's formants, into `out` (added).
template <typename PitchFn>
void SingInto(Samples& out, int vowel, float level, PitchFn pitchAt, float vibratoHz)
{
    CResonator formants[3] = {
        {kFormants[vowel][0], 80.0f}, {kFormants[vowel][1], 90.0f}, {kFormants[vowel][2], 120.0f}};
    // Counted in cycles and accumulated, so a change of pitch alters the slope of the wave without
    // making it jump.
    float phase = 0.0f;
    const int n = static_cast<int>(out.size());
    for (int i = 0; i < n; ++i)
    {
        const float t = static_cast<float>(i) / kSampleRate;
        // The vibrato moves the pitch by up to 1.5 percent either way.
        const float hz = pitchAt(i) * (1.0f + 0.015f * std::sin(kTwoPi * vibratoHz * t));
        phase += hz / kSampleRate;
        // Wrapping into one cycle keeps the float precise over long sounds; the next line maps it
        // to a sawtooth from -1 to 1.
        phase -= std::floor(phase);
        const float buzz = 2.0f * phase - 1.0f;
        const float voiced =
            formants[0].Run(buzz) + 0.6f * formants[1].Run(buzz) + 0.3f * formants[2].Run(buzz);
        // Adding, not assigning, lets several singers share one buffer, which must therefore start
        // at zero.
        out[i] += level * voiced;
    }
}

} // namespace

// An xorshift generator. A state of zero would stay zero for good, which is why the constructor
// replaces a zero seed; from any other state it can't reach zero.
std::uint32_t CSynthRandom::Next()
{
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

float CSynthRandom::Unit()
{
    // Keeps the top 24 bits, which a float holds exactly. The largest result is 16777215 /
    // 16777216, so rounding can't produce 1.
    return static_cast<float>(Next() >> 8) / 16777216.0f;
}

// Equal temperament around note 69 at 440 Hz: 12 notes up doubles the frequency, so 81 gives 880
// Hz.
float NoteFrequency(int midiNote)
{
    return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f);
}

void Normalize(Samples& samples, float peak)
{
    float loudest = 0.0f;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    // Silence has no peak to scale, so it stays as it is instead of dividing by zero.
    if (loudest <= 0.0f)
        return;
    const float gain = peak / loudest;
    for (float& s : samples)
        s *= gain;
}

Samples Thump(float seconds, float firstHz, float secondHz, int size, CSynthRandom& random)
{
    Samples out(FrameCount(seconds));
    const int n = static_cast<int>(out.size());
    // Bigger things sound lower and ring longer.
    const float drop = 1.0f / (1.0f + 0.6f * static_cast<float>(size));
    // The rate of fading per second: 12 for size 0, 2.4 for size 4.
    const float decay = 12.0f / (1.0f + static_cast<float>(size));
    float phase = 0.0f;
    CResonator knock(1800.0f * drop + 200.0f, 600.0f);
    for (int i = 0; i < n; ++i)
    {
        // Time restarts at the middle, so the second note gets its own strike, pitch fall and
        // knock.
        const int half = i < n / 2 ? i : i - n / 2;
        const float t = static_cast<float>(half) / kSampleRate;
        // Each strike starts at 2.5 times its final pitch and settles fast. For 440 Hz at size 0
        // it falls from 550 Hz towards 220 Hz.
        const float hz = NoteAt(i, n, firstHz, secondHz) * 0.5f * drop * (1.0f + 1.5f * std::exp(-t * 40.0f));
        phase += hz / kSampleRate;
        const float body = std::sin(kTwoPi * phase) * std::exp(-t * decay);
        // The knock dies at 60 per second, well before the body, and is heard as the moment of
        // impact.
        const float noise = knock.Run(random.Signed()) * std::exp(-t * 60.0f) * 4.0f;
        out[i] = body + noise;
    }
    FadeEnds(out, 0.002f, 0.02f);
    Normalize(out, 0.8f);
    return out;
}

Samples Whoosh(float seconds, float firstHz, float secondHz, CSynthRandom& random)
{
    Samples out(FrameCount(seconds));
    const int n = static_cast<int>(out.size());
    CResonator band(firstHz * 4.0f, 400.0f);
    for (int i = 0; i < n; ++i)
    {
        const float x = static_cast<float>(i) / static_cast<float>(n);
        // The centre glides in a straight line between four times each note while the band widens
        // from 300 towards 800 Hz.
        band.Tune((firstHz + (secondHz - firstHz) * x) * 4.0f, 300.0f + 500.0f * x);
        // Squared below, this gives a swell that is loudest in the middle and eases in and out.
        const float swell = std::sin(std::numbers::pi_v<float> * x);
        out[i] = band.Run(random.Signed()) * swell * swell;
    }
    FadeEnds(out, 0.01f, 0.03f);
    Normalize(out, 0.7f);
    return out;
}

Samples Voice(float seconds, float firstHz, float secondHz, int vowel, CSynthRandom& random)
{
    Samples out(FrameCount(seconds), 0.0f);
    const int n = static_cast<int>(out.size());
    // Drawn once per sound, from 0.9 up to 1.1, so a voice drifts either down or up.
    const float glide = 0.9f + 0.2f * random.Unit();
    SingInto(
        out, vowel % 5, 1.0f,
        [&](int i)
        {
            const float hz = NoteAt(i, n, firstHz, secondHz);
            // The ramp reaches about half at most, so the drift stays within some 5 percent. It
            // starts over for the second note, one frame after the change.
            return hz * (1.0f + (glide - 1.0f) * static_cast<float>(i % (n / 2 + 1)) / static_cast<float>(n));
        },
        5.5f);
    for (int i = 0; i < n; ++i)
    {
        const float x = static_cast<float>(i) / static_cast<float>(n);
        // Rises over the first twelfth and falls over the last sixth.
        out[i] *= std::min(1.0f, x * 12.0f) * std::min(1.0f, (1.0f - x) * 6.0f);
    }
    FadeEnds(out, 0.01f, 0.03f);
    Normalize(out, 0.7f);
    return out;
}

Samples Bell(float seconds, float firstHz, float secondHz)
{
    Samples out(FrameCount(seconds), 0.0f);
    const int n = static_cast<int>(out.size());
    // Pairs of frequency ratio and level. The ratios above 1 aren't whole numbers, which gives the
    // metallic ring.
    const float partials[4][2] = {{1.0f, 1.0f}, {2.76f, 0.5f}, {5.40f, 0.25f}, {8.93f, 0.12f}};
    for (int note = 0; note < 2; ++note)
    {
        // The second strike comes after a third of the sound, while the first still rings, and the
        // two add up.
        const int start = note == 0 ? 0 : n / 3;
        const float hz = note == 0 ? firstHz : secondHz;
        for (int i = start; i < n; ++i)
        {
            const float t = static_cast<float>(i - start) / kSampleRate;
            float s = 0.0f;
            // Higher partials fade faster: the first at 4.5 per second, the last at about 20.4.
            // The extra factor of 2 puts the bell an octave above its note.
            for (const auto& p : partials)
                s += p[1] * std::sin(kTwoPi * hz * 2.0f * p[0] * t) * std::exp(-t * (2.5f + 2.0f * p[0]));
            out[i] += s;
        }
    }
    FadeEnds(out, 0.001f, 0.05f);
    Normalize(out, 0.7f);
    return out;
}

Samples Click(float seconds, float firstHz, float secondHz)
{
    Samples out(FrameCount(seconds), 0.0f);
    const int n = static_cast<int>(out.size());
    for (int note = 0; note < 2; ++note)
    {
        const int start = note == 0 ? 0 : n / 2;
        const float hz = (note == 0 ? firstHz : secondHz) * 4.0f;
        for (int i = start; i < n; ++i)
        {
            const float t = static_cast<float>(i - start) / kSampleRate;
            // At 70 per second a blip is down to about 3 percent after 0.05 s, so even in a 0.1 s
            // sound the first is nearly gone when the second starts.
            out[i] += std::sin(kTwoPi * hz * t) * std::exp(-t * 70.0f);
        }
    }
    FadeEnds(out, 0.0005f, 0.01f);
    Normalize(out, 0.6f);
    return out;
}

Samples Chord(float seconds, float firstHz, float secondHz)
{
    Samples out(FrameCount(seconds), 0.0f);
    const int n = static_cast<int>(out.size());
    // Root, major third and fifth in equal temperament: 2^(4/12) and 2^(7/12).
    const float steps[3] = {1.0f, 1.2599f, 1.4983f};
    for (int i = 0; i < n; ++i)
    {
        const float t = static_cast<float>(i) / kSampleRate;
        const float hz = NoteAt(i, n, firstHz, secondHz);
        float s = 0.0f;
        for (float step : steps)
            s += std::sin(kTwoPi * hz * step * t) + 0.3f * std::sin(kTwoPi * hz * step * 2.0f * t);
        const float x = static_cast<float>(i) / static_cast<float>(n);
        // One envelope spans both notes, rising over the first twentieth and then falling
        // steadily, so the second note is the softer one.
        out[i] = s * std::min(1.0f, x * 20.0f) * (1.0f - x);
    }
    FadeEnds(out, 0.01f, 0.05f);
    Normalize(out, 0.6f);
    return out;
}

Samples Cheer(float seconds, float intensity, CSynthRandom& random)
{
    Samples out(FrameCount(seconds), 0.0f);
    const int n = static_cast<int>(out.size());
    // Shouting voices: noise through wandering vowel formants, each voice swelling on its own.
    const int voices = 6 + static_cast<int>(intensity * 14.0f);
    for (int v = 0; v < voices; ++v)
    {
        const int vowel = static_cast<int>(random.Next() % 5);
        CResonator f1(kFormants[vowel][0] * (0.9f + 0.3f * random.Unit()), 150.0f);
        CResonator f2(kFormants[vowel][1] * (0.9f + 0.3f * random.Unit()), 200.0f);
        const float rate = 1.5f + 3.0f * random.Unit();
        const float phase = random.Unit();
        for (int i = 0; i < n; ++i)
        {
            const float t = static_cast<float>(i) / kSampleRate;
            const float swell = 0.5f + 0.5f * std::sin(kTwoPi * (rate * t + phase));
            // One noise sample feeds both formants, so they sound like a single throat.
            const float noise = random.Signed();
            out[i] += (f1.Run(noise) + 0.7f * f2.Run(noise)) * swell;
        }
    }
    // Claps.
    const int claps = static_cast<int>(seconds * (4.0f + 30.0f * intensity));
    for (int c = 0; c < claps; ++c)
    {
        // Claps may fall near the end; the inner loop's bound cuts them off at the last frame.
        const int at = static_cast<int>(random.Unit() * static_cast<float>(n));
        for (int i = 0; i < 400 && at + i < n; ++i)
            out[at + i] += 0.8f * random.Signed() * std::exp(-static_cast<float>(i) / 60.0f);
    }
    for (int i = 0; i < n; ++i)
    {
        const float x = static_cast<float>(i) / static_cast<float>(n);
        // Rises over the first sixth and fades over the last 40 percent.
        out[i] *= std::min(1.0f, x * 6.0f) * std::min(1.0f, (1.0f - x) * 2.5f);
    }
    FadeEnds(out, 0.05f, 0.1f);
    Normalize(out, 0.45f + 0.35f * intensity);
    return out;
}

Samples Impress(float seconds, float pitchHz, CSynthRandom& random)
{
    Samples out(FrameCount(seconds), 0.0f);
    const int n = static_cast<int>(out.size());
    for (int v = 0; v < 6; ++v)
    {
        const float base = pitchHz * (0.8f + 0.5f * random.Unit());
        SingInto(
            out, 4, 0.3f,
            [&](int i)
            {
                const float x = static_cast<float>(i) / static_cast<float>(n);
                // The pitch climbs 35 percent to the middle and comes back down.
                return base * (1.0f + 0.35f * std::sin(std::numbers::pi_v<float> * x));
            },
            4.0f + random.Unit());
    }
    for (int i = 0; i < n; ++i)
        out[i] *= std::sin(std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n));
    FadeEnds(out, 0.02f, 0.05f);
    Normalize(out, 0.5f);
    return out;
}

Samples Laughter(float seconds, float pitchHz, CSynthRandom& random)
{
    Samples out(FrameCount(seconds), 0.0f);
    const int n = static_cast<int>(out.size());
    for (int v = 0; v < 4; ++v)
    {
        // Each laugher needs a separate buffer, because gating the shared one would also chop the
        // voices already mixed in.
        Samples one(out.size(), 0.0f);
        const float base = pitchHz * (0.7f + 0.8f * random.Unit());
        SingInto(
            one, 0, 1.0f,
            [&](int i) { return base * (1.1f - 0.3f * static_cast<float>(i) / static_cast<float>(n)); },
            3.0f);
        // "Ha, ha, ha": the voice gated a few times a second.
        const float rate = 4.0f + 2.0f * random.Unit();
        const float phase = random.Unit();
        for (int i = 0; i < n; ++i)
        {
            const float t = static_cast<float>(i) / kSampleRate;
            // Negative half-waves are cut to zero, leaving a silent gap after each "ha"; squaring
            // softens the edges.
            const float gate = std::max(0.0f, std::sin(kTwoPi * (rate * t + phase)));
            out[i] += one[i] * gate * gate;
        }
    }
    FadeEnds(out, 0.02f, 0.2f);
    Normalize(out, 0.5f);
    return out;
}

Samples Groan(float seconds, float pitchHz, CSynthRandom& random)
{
    Samples out(FrameCount(seconds), 0.0f);
    const int n = static_cast<int>(out.size());
    for (int v = 0; v < 6; ++v)
    {
        const float base = pitchHz * (0.85f + 0.3f * random.Unit());
        SingInto(
            out, 3, 0.3f,
            [&](int i) { return base * (1.0f - 0.35f * static_cast<float>(i) / static_cast<float>(n)); },
            3.5f + random.Unit());
    }
    for (int i = 0; i < n; ++i)
    {
        const float x = static_cast<float>(i) / static_cast<float>(n);
        // A quick rise over the first eighth, then a straight fall to silence.
        out[i] *= std::min(1.0f, x * 8.0f) * (1.0f - x);
    }
    FadeEnds(out, 0.02f, 0.05f);
    Normalize(out, 0.5f);
    return out;
}

} // namespace soundsynth
