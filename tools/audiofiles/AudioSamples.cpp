/*
 * Builds the sample files in memory, as pairs of file name and bytes, from fixed formulas and
 * literals. WAV variants are made by copying an earlier description and changing one property, so
 * each differs from its source in a known way; the Ogg files come from sine tones.
 */
#include "tools/audiofiles/AudioSamples.h"

#include "tools/audiofiles/OggFileWriter.h"
#include "tools/audiofiles/WavFileWriter.h"

namespace audiofiles
{

std::vector<std::int32_t> RampSamples(int frames, int channels)
{
    std::vector<std::int32_t> samples;
    for (int i = 0; i < frames; ++i)
    {
        // The cast does the wrapping: frame 886 of channel 0 is 32782 and becomes -32754. The 300
        // frames used below stay under that limit.
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(i * 37 + c * 1000));
    }
    return samples;
}

std::vector<NamedFile> WavSamples()
{
    std::vector<NamedFile> files;
    WavSpec stereo = PcmWav(44100, 2, 16, RampSamples(300, 2));
    files.push_back({"stereo16.wav", WavBytes(stereo)});
    WavSpec mono = PcmWav(22050, 1, 16, RampSamples(301, 1));
    files.push_back({"mono16.wav", WavBytes(mono)});
    WavSpec list = stereo;
    // The "abc" chunk is three bytes long, so it is followed by a pad byte that its size field
    // doesn't count.
    list.extraChunks = {{"LIST", "INFOISFT\x05\0\0\0tool\0"}, {"odd ", "abc"}};
    files.push_back({"list-odd.wav", WavBytes(list)});
    WavSpec fmt18 = stereo;
    fmt18.fmtSize = 18;
    files.push_back({"fmt18.wav", WavBytes(fmt18)});
    // Copied from the list variant, so the extra chunks come first, then "data", then "fmt ".
    WavSpec dataFirst = list;
    dataFirst.dataBeforeFmt = true;
    files.push_back({"data-first.wav", WavBytes(dataFirst)});
    // Covers both ends and the middle: -128 is stored as 0, 0 as 128 and 127 as 255.
    WavSpec eight = PcmWav(11025, 1, 8, std::vector<std::int32_t>{-128, -1, 0, 1, 127, 64});
    files.push_back({"mono8.wav", WavBytes(eight)});
    // Six values make three stereo frames, with both 24-bit limits in the first.
    WavSpec twentyFour = PcmWav(48000, 2, 24, std::vector<std::int32_t>{-8388608, 8388607, 0, 1, -1, 4096});
    files.push_back({"stereo24.wav", WavBytes(twentyFour)});
    WavSpec three = PcmWav(44100, 3, 16, RampSamples(10, 3));
    files.push_back({"three-channels.wav", WavBytes(three)});
    return files;
}

std::vector<NamedFile> OggSamples()
{
    std::vector<NamedFile> files;
    files.push_back({"mono.ogg", OggVorbisBytes(SineClip(22050, 1, 4000, 440.0f, 0.5f))});
    files.push_back({"stereo.ogg", OggVorbisBytes(SineClip(44100, 2, 5000, 660.0f, 0.99f))});
    files.push_back({"three-channels.ogg", OggVorbisBytes(SineClip(44100, 3, 2000, 330.0f, 0.5f))});
    // Both links share one rate, so the channel count is the format change at the join.
    files.push_back({"chained.ogg", ChainedOggVorbisBytes({SineClip(44100, 2, 3000, 440.0f, 0.5f),
                                                           SineClip(44100, 1, 3000, 880.0f, 0.5f)})});
    return files;
}

} // namespace audiofiles
