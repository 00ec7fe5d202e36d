/*
 * Turns a voice's formats, gain, pan and pitch into a fixed-point step, two channel factors and an
 * output length, then adds the scaled frames into the mix. Both entry points share this
 * preparation; one takes the SSE2 path where it is built, the other stays scalar. The vector loops
 * handle whole groups of frames and pass their count and source position to the scalar loop, which
 * finishes the tail. A change to truncation, wrapping or stepping must therefore be made in both.
 */
#include "audioengine/AudMixSamples.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

// The largest product, 32768 x 65535 = 2147450880, is just below 2^31.
constexpr float kLargestFactor = 65535.0f;

struct VoiceMix
{
    const std::int16_t* source;
    int channels;
    std::int32_t* mix;
    std::int32_t frames; // output frames to write
    std::uint64_t step;  // source frames per output frame, 32.32
    float left;
    float right;
};

float LimitFactor(float factor)
{
    // Only NaN differs from itself. std::clamp would let it through, and converting it to an
    // integer is undefined.
    if (factor != factor)
        return 0.0f;
    return std::clamp(factor, -kLargestFactor, kLargestFactor);
}

std::int32_t Scaled(std::int16_t sample, float factor)
{
    // The cast truncates toward zero: -3 x 0.5 gives -1.
    return static_cast<std::int32_t>(static_cast<float>(sample) * factor);
}

// Adds as unsigned because signed overflow is undefined in C++; the result matches the wrapping of
// _mm_add_epi32.
void AddWrapping(std::int32_t* to, std::int32_t value)
{
    *to = static_cast<std::int32_t>(static_cast<std::uint32_t>(*to) + static_cast<std::uint32_t>(value));
}

// Sets up the voice; false when nothing is to be mixed.
bool Prepare(VoiceMix& voice, const std::int16_t* source, std::int32_t frames, const AudFormat* sourceFormat,
             std::int32_t* mix, std::int32_t outFrames, const AudFormat* mixFormat, float gain, float pan,
             float pitch)
{
    if (!source || !mix || frames <= 0 || outFrames <= 0 || sourceFormat->bits != 16 ||
        mixFormat->channels != 2 || sourceFormat->channels < 1 || sourceFormat->channels > 2 ||
        sourceFormat->rate <= 0 || mixFormat->rate <= 0)
    {
        return false;
    }
    const long double step =
        static_cast<long double>(sourceFormat->rate) / mixFormat->rate * static_cast<long double>(pitch);
    // Written as a negation so that a NaN pitch fails too. The upper bound keeps step x 2^32 below
    // 2^63.
    if (!(step > 0.0L) || step >= 2147483648.0L)
        return false;
    voice.step = static_cast<std::uint64_t>(step * 4294967296.0L);
    const std::uint64_t available = static_cast<std::uint64_t>(frames) << 32;
    // Rounds up, since an output frame counts while its position is still inside the source: 3
    // source frames at step 2 give 2 output frames, from frames 0 and 2. Both terms are below
    // 2^63, so the sum fits. A step truncated to 0 would divide by zero; it repeats the first
    // frame for the whole buffer.
    const std::uint64_t reachable =
        voice.step == 0 ? static_cast<std::uint64_t>(outFrames) : (available + voice.step - 1) / voice.step;
    voice.frames =
        static_cast<std::int32_t>(std::min<std::uint64_t>(reachable, static_cast<std::uint64_t>(outFrames)));
    voice.source = source;
    voice.channels = sourceFormat->channels;
    voice.mix = mix;
    // Pan 0 gives w 0.5 and both factors equal the gain. Pan 0.5 with gain 1 gives w 0.75, so left
    // is 0.5 and right 1.5.
    const float w = std::clamp((pan + 1.0f) * 0.5f, 0.0f, 1.0f);
    voice.left = LimitFactor(gain * (1.0f - w) * 2.0f);
    voice.right = LimitFactor(gain * w * 2.0f);
    return true;
}

void MixScalarFrom(const VoiceMix& voice, std::int32_t first, std::uint64_t position)
{
    // 0 for mono, so that its one sample feeds both outputs; 1 for stereo.
    const int last = voice.channels - 1;
    for (std::int32_t k = first; k < voice.frames; ++k)
    {
        const std::int16_t* frame =
            voice.source + (position >> 32) * static_cast<std::uint64_t>(voice.channels);
        AddWrapping(voice.mix + 2 * k, Scaled(frame[0], voice.left));
        AddWrapping(voice.mix + 2 * k + 1, Scaled(frame[last], voice.right));
        position += voice.step;
    }
}

#if defined(__SSE2__)

// Two output frames (L0 R0 L1 R1) from 32-bit samples, into the accumulation buffer.
inline void AddTwoFrames(std::int32_t* to, __m128i samples, __m128 factors)
{
    // The truncating conversion matches the scalar cast; the rounding one would break the equality
    // of the two paths.
    const __m128i scaled = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(samples), factors));
    auto* at = reinterpret_cast<__m128i*>(to);
    _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), scaled));
}

// Sign-extends the low four 16-bit lanes to 32 bits.
inline __m128i WidenLow(__m128i x)
{
    // Pairing each lane with itself puts the sample in the upper 16 bits, and the arithmetic shift
    // brings it down with its sign.
    return _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
}
inline __m128i WidenHigh(__m128i x)
{
    return _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
}

// Step exactly one frame: the source is read straight through, four frames at a time.
std::int32_t MixContiguous(const VoiceMix& voice, __m128 factors)
{
    // For 10 output frames this makes 2 blocks, or 8 frames, and leaves 2 to the scalar loop.
    const std::int32_t blocks = voice.frames / 4;
    for (std::int32_t b = 0; b < blocks; ++b)
    {
        std::int32_t* to = voice.mix + 8 * b;
        if (voice.channels == 2)
        {
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(voice.source + 8 * b));
            AddTwoFrames(to, WidenLow(in), factors);
            AddTwoFrames(to + 4, WidenHigh(in), factors);
        }
        else
        {
            // Loads 8 bytes, just the four mono samples of this block, so that the last block does
            // not read past the source.
            const __m128i in = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(voice.source + 4 * b));
            // Samples a b c d become a a b b c c d d, one copy for each output channel.
            const __m128i doubled = _mm_unpacklo_epi16(in, in);
            AddTwoFrames(to, WidenLow(doubled), factors);
            AddTwoFrames(to + 4, WidenHigh(doubled), factors);
        }
    }
    return blocks * 4;
}

std::int32_t MixStepped(const VoiceMix& voice, __m128 factors, std::uint64_t& position)
{
    const std::int32_t pairs = voice.frames / 2;
    const std::uint64_t channels = static_cast<std::uint64_t>(voice.channels);
    const int last = voice.channels - 1;
    for (std::int32_t p = 0; p < pairs; ++p)
    {
        // The two frames need not be neighbours, so their samples are picked one by one, with the
        // same 64-bit position as in the scalar loop.
        const std::int16_t* a = voice.source + (position >> 32) * channels;
        position += voice.step;
        const std::int16_t* b = voice.source + (position >> 32) * channels;
        position += voice.step;
        AddTwoFrames(voice.mix + 4 * p, _mm_setr_epi32(a[0], a[last], b[0], b[last]), factors);
    }
    return pairs * 2;
}

void MixVector(const VoiceMix& voice)
{
    const __m128 factors = _mm_setr_ps(voice.left, voice.right, voice.left, voice.right);
    std::uint64_t position = 0;
    std::int32_t done = 0;
    // Only an exact step of one frame allows straight loads; any other step repeats or skips
    // source frames sooner or later.
    if (voice.step == (std::uint64_t{1} << 32))
    {
        done = MixContiguous(voice, factors);
        position = static_cast<std::uint64_t>(done) << 32;
    }
    else
    {
        done = MixStepped(voice, factors, position);
    }
    MixScalarFrom(voice, done, position);
}

#endif

} // namespace

std::int32_t AudMixerMixSamplesScalar(const std::int16_t* source, std::int32_t frames,
                                      const AudFormat* sourceFormat, std::int32_t* mix,
                                      std::int32_t outFrames, const AudFormat* mixFormat, float gain,
                                      float pan, float pitch)
{
    VoiceMix voice{};
    if (!Prepare(voice, source, frames, sourceFormat, mix, outFrames, mixFormat, gain, pan, pitch))
        return 0;
    MixScalarFrom(voice, 0, 0);
    return voice.frames;
}

std::int32_t AudMixerMixSamples(const std::int16_t* source, std::int32_t frames,
                                const AudFormat* sourceFormat, std::int32_t* mix, std::int32_t outFrames,
                                const AudFormat* mixFormat, float gain, float pan, float pitch)
{
    VoiceMix voice{};
    if (!Prepare(voice, source, frames, sourceFormat, mix, outFrames, mixFormat, gain, pan, pitch))
        return 0;
#if defined(__SSE2__)
    MixVector(voice);
#else
    MixScalarFrom(voice, 0, 0);
#endif
    return voice.frames;
}
