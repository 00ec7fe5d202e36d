/*
 * Tests the Ogg Vorbis sample source against libvorbisfile driven directly. Streams are held in
 * memory and opened through OggOver; ReferenceDecode turns the same bytes into 16-bit samples on
 * its own, and the two results must agree sample for sample. Further tests cover the float
 * conversion by itself, a change of format in the middle of a chained stream, and the reason
 * recorded when a stream is refused. That reason is shared state, so it is reset before each
 * attempt.
 */
#include "audioengine/tests/AudTestSupport.h"

#include "tools/audiofiles/AudioSamples.h"
#include "tools/audiofiles/OggFileWriter.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>

namespace
{

using audtest::EngineTest;
using namespace audiofiles;

// Reading position over a borrowed string, which must outlive the decoder. at stays at or below
// bytes->size(), or the subtraction in MemoryRead would wrap.
struct MemoryFile
{
    const std::string* bytes;
    std::size_t at;
};

// Follows fread: it copies whole items and returns how many. With 10 bytes left, size 4 and count
// 3, min(12, 10) / 4 gives 2 items, so 8 bytes are copied and 2 remain. At the end it returns 0,
// which the decoder takes as end of file. size must not be 0.
std::size_t MemoryRead(void* buffer, std::size_t size, std::size_t count, void* context)
{
    auto* file = static_cast<MemoryFile*>(context);
    const std::size_t n = std::min(size * count, file->bytes->size() - file->at) / size;
    std::memcpy(buffer, file->bytes->data() + file->at, n * size);
    file->at += n * size;
    return n;
}

// The reference: libvorbisfile's own floats, each times 32768, truncated and clamped.
std::vector<std::int16_t> ReferenceDecode(const std::string& bytes)
{
    MemoryFile file{&bytes, 0};
    OggVorbis_File vf;
    // Without a seek callback libvorbisfile treats the input as a plain forward stream, and
    // without a close callback it leaves the MemoryFile on this stack frame alone.
    const ov_callbacks callbacks{MemoryRead, nullptr, nullptr, nullptr};
    std::vector<std::int16_t> out;
    // A failed open gives an empty vector. vf needs no ov_clear then, as libvorbisfile cleans up
    // after its own failed open.
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return out;
    // Read once, from the first link, so this function suits only streams whose links all have the
    // same channel count.
    const int channels = ov_info(&vf, -1)->channels;
    for (;;)
    {
        float** pcm = nullptr;
        int link = 0;
        const long frames = ov_read_float(&vf, &pcm, 4096, &link);
        // 0 is the end of the stream and a negative value is an error or a gap; either one stops
        // the decode with what has been collected so far.
        if (frames <= 0)
            break;
        for (long f = 0; f < frames; ++f)
        {
            for (int c = 0; c < channels; ++c)
            {
                const double v = std::trunc(static_cast<double>(pcm[c][f]) * 32768.0);
                // The clamp works on the double, before the cast, because converting an
                // out-of-range value to a 16-bit integer would not saturate. 1.0 gives 32768 and
                // becomes 32767.
                out.push_back(static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)));
            }
        }
    }
    ov_clear(&vf);
    return out;
}

// Gives up its own reference to the data source, so the caller has only the sample source to
// release, or nothing at all when the stream is refused and the result is null.
AudSampleSource* OggOver(const std::string& bytes)
{
    AudDataSource* data = audtest::MemorySourceOver(bytes);
    AudSampleSource* ogg = AudSampleSourceCreateOgg(data);
    AudDataSourceRelease(data);
    return ogg;
}

TEST_F(EngineTest, OggSampleConversionTruncatesAndClamps)
{
    // 0.25001 * 32768 is 8192.33 and gives 8192; its negative gives -8192, which shows truncation
    // toward zero and not rounding down. Values of 1e30 have to saturate although they fit no
    // integer type, and NaN has to come out as silence.
    const struct
    {
        float in;
        short out;
    } cases[] = {{1.0f, 32767},      {0.99999f, 32767}, {-1.0f, -32768},  {-1.5f, -32768}, {2.0f, 32767},
                 {0.5f, 16384},      {-0.5f, -16384},   {1e-5f, 0},       {-1e-5f, 0},     {0.25001f, 8192},
                 {-0.25001f, -8192}, {1e30f, 32767},    {-1e30f, -32768}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AudOggSampleToInt16(c.in), c.out) << c.in;
}

TEST_F(EngineTest, OggMonoAndStereoEqualTheDecodersFloats)
{
    for (const NamedFile& file : OggSamples())
    {
        if (file.name != "mono.ogg" && file.name != "stereo.ogg")
            continue;
        AudSampleSource* ogg = OggOver(file.bytes);
        ASSERT_NE(ogg, nullptr) << file.name;
        EXPECT_EQ(ogg->format.channels, file.name == "mono.ogg" ? 1 : 2);
        EXPECT_EQ(ogg->format.bits, 16);
        EXPECT_EQ(ogg->format.rate, file.name == "mono.ogg" ? 22050 : 44100);
        std::int32_t total = 0;
        EXPECT_EQ(AudSampleSourceTell(ogg, &total), 0);
        const std::vector<std::int16_t> reference = ReferenceDecode(file.bytes);
        // The total counts frames while the reference counts single samples, hence the factor of
        // the channel count.
        EXPECT_EQ(std::size_t(total) * std::size_t(ogg->format.channels), reference.size());
        const std::vector<std::int16_t> decoded = audtest::ReadAll(ogg, 700);
        EXPECT_EQ(decoded, reference) << file.name;
        EXPECT_EQ(AudSampleSourceEnd(ogg), 1);
        // A seek back starts again and clears the end.
        EXPECT_EQ(AudSampleSourceSeek(ogg, 0), 0);
        EXPECT_EQ(AudSampleSourceEnd(ogg), 0);
        AudSampleSourceRelease(ogg);
    }
}

// The loud stereo sine reaches full scale, so clamping is exercised on real decoder output.
TEST_F(EngineTest, OggLoudClipStaysInRangeAndSoundMatches)
{
    const std::string bytes = OggVorbisBytes(SineClip(44100, 2, 6000, 440.0f, 1.0f));
    AudSampleSource* ogg = OggOver(bytes);
    ASSERT_NE(ogg, nullptr);
    AudSound* sound = AudSoundCreateFromSampleSource(ogg);
    ASSERT_NE(sound, nullptr);
    const std::vector<std::int16_t> reference = ReferenceDecode(bytes);
    // The lengths must match before the memcmp below, which would otherwise read past the end of
    // the shorter buffer.
    ASSERT_EQ(std::size_t(AudSoundGetFrames(sound)) * 2, reference.size());
    EXPECT_EQ(std::memcmp(AudMemoryGetData(sound->block), reference.data(), reference.size() * 2), 0);
    AudSoundRelease(sound);
    AudSampleSourceRelease(ogg);
}

TEST_F(EngineTest, OggRefusesThreeChannelsAndDamageAndSaysWhich)
{
    std::string threeChannels;
    std::string stereo;
    for (const NamedFile& file : OggSamples())
    {
        if (file.name == "three-channels.ogg")
            threeChannels = file.bytes;
        if (file.name == "stereo.ogg")
            stereo = file.bytes;
    }
    // If a sample file were renamed, its string would stay empty and the cases below would no
    // longer test what they say.
    ASSERT_FALSE(threeChannels.empty());
    ASSERT_FALSE(stereo.empty());
    const struct
    {
        const char* what;
        std::string bytes;
        AudRefusal why;
    } cases[] = {
        {"three channels", threeChannels, kAudRefusalTooManyChannels},
        // libvorbisfile finds no headers in a stream cut short inside them.
        {"cut in its headers", stereo.substr(0, 100), kAudRefusalNotVorbis},
        {"no Ogg at all", std::string(200, 'x'), kAudRefusalNotVorbis},
    };
    for (const auto& c : cases)
    {
        // Clears the reason left by the previous case, which could otherwise satisfy this one. The
        // comparison below uses the texts, so a failure prints words instead of enum numbers.
        AudSetRefusal(kAudRefusalNone);
        EXPECT_EQ(OggOver(c.bytes), nullptr) << c.what;
        EXPECT_STREQ(AudRefusalText(c.why), AudRefusalText(AudGetRefusal())) << c.what;
    }
}

// A chained stream whose second link is mono ends where that link begins: its samples never land in
// the stereo buffer.
TEST_F(EngineTest, OggChainedLinkInAnotherFormatEndsTheRead)
{
    for (const NamedFile& file : OggSamples())
    {
        if (file.name != "chained.ogg")
            continue;
        AudSampleSource* ogg = OggOver(file.bytes);
        ASSERT_NE(ogg, nullptr);
        EXPECT_EQ(ogg->format.channels, 2);
        AudSound* sound = AudSoundCreateFromSampleSource(ogg);
        ASSERT_NE(sound, nullptr);
        // The length of the stereo link alone; frames from the mono link would push the count
        // above 3000.
        EXPECT_EQ(AudSoundGetFrames(sound), 3000);
        AudSoundRelease(sound);
        AudSampleSourceRelease(ogg);
    }
}

} // namespace
