/*
 * Runs float samples through libvorbis and collects the Ogg pages in a string. An encode goes in a
 * fixed order: Start writes the header pages, Feed passes in blocks of frames, and Finish marks
 * the end and brings out what is still held back. Feed and Finish may be called only after Start
 * has returned true. A chained stream is several complete encodes joined end to end.
 */
#include "tools/audiofiles/OggFileWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace audiofiles
{

namespace
{

// Frames handed to the encoder at a time; a 4000-frame clip goes in as 1024, 1024, 1024 and 928.
constexpr int kBlockFrames = 1024;

// Header and body lie in separate buffers owned by libogg, which later calls on the stream may
// reuse, so both are copied at once.
void AppendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// The libvorbis objects of one encode, cleared in the reverse order of their setup.
class Encoder
{
public:
    Encoder() { vorbis_info_init(&m_info); }
    ~Encoder()
    {
        // The flags make a half-finished Start cleanable: only what was set up is cleared. Comment
        // and info need none, as the info is set up in the constructor and the comment before
        // anything in Start can fail.
        if (m_streamReady)
            ogg_stream_clear(&m_stream);
        if (m_blockReady)
            vorbis_block_clear(&m_block);
        if (m_dspReady)
            vorbis_dsp_clear(&m_dsp);
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }
    // A copy would free the same library memory twice.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool Start(const OggClip& clip, float quality, int serial, std::string& out)
    {
        vorbis_comment_init(&m_comment);
        if (vorbis_encode_init_vbr(&m_info, clip.channels, clip.rate, quality) != 0)
            return false;
        m_channels = clip.channels;
        // Each step needs the one before it, so the chain stops at the first failure and leaves
        // the later flags false.
        m_dspReady = vorbis_analysis_init(&m_dsp, &m_info) == 0;
        m_blockReady = m_dspReady && vorbis_block_init(&m_dsp, &m_block) == 0;
        m_streamReady = m_blockReady && ogg_stream_init(&m_stream, serial) == 0;
        if (!m_streamReady)
            return false;
        ogg_packet header{}, comments{}, codebooks{};
        // Vorbis requires these three packets, in this order, ahead of the audio.
        vorbis_analysis_headerout(&m_dsp, &m_comment, &header, &comments, &codebooks);
        ogg_stream_packetin(&m_stream, &header);
        ogg_stream_packetin(&m_stream, &comments);
        ogg_stream_packetin(&m_stream, &codebooks);
        ogg_page page;
        // Flush forces out pages that aren't full yet, so the first audio packet begins on a fresh
        // page, as Vorbis in Ogg demands.
        while (ogg_stream_flush(&m_stream, &page) != 0)
            AppendPage(out, page);
        return true;
    }

    // The frame count must be above 0, because writing 0 frames tells libvorbis that the stream
    // has ended.
    void Feed(const float* interleaved, int frames, std::string& out)
    {
        float** buffer = vorbis_analysis_buffer(&m_dsp, frames);
        for (int f = 0; f < frames; ++f)
        {
            // The library wants one array for each channel: in stereo, channel 1 of frame 2 is
            // read from index 5.
            for (int c = 0; c < m_channels; ++c)
                buffer[c][f] = interleaved[f * m_channels + c];
        }
        vorbis_analysis_wrote(&m_dsp, frames);
        Drain(out);
    }

    void Finish(std::string& out)
    {
        // Zero frames mark the end of the stream. The last packet then carries the end flag, which
        // makes libogg release the final page even if it is short.
        vorbis_analysis_wrote(&m_dsp, 0);
        Drain(out);
    }

private:
    void Drain(std::string& out)
    {
        // Three stages, each emptied before going on: blocks of samples become packets, and
        // packets become pages. Samples or packets that don't yet fill a block or page stay in the
        // library for the next call.
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1)
        {
            // No packet is taken here, because the bitrate stage below hands them out.
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1)
            {
                ogg_stream_packetin(&m_stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&m_stream, &page) != 0)
                    AppendPage(out, page);
            }
        }
    }

    vorbis_info m_info{};
    vorbis_comment m_comment{};
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    ogg_stream_state m_stream{};
    bool m_dspReady = false;
    bool m_blockReady = false;
    bool m_streamReady = false;
    int m_channels = 0;
};

} // namespace

std::string OggVorbisBytes(const OggClip& clip, float quality, int serial)
{
    // Must come before the division by the channel count below.
    if (clip.channels <= 0 || clip.rate <= 0)
        return {};
    std::string out;
    Encoder encoder;
    if (!encoder.Start(clip, quality, serial, out))
        return {};
    // Samples that don't complete a frame are left out: five stereo samples give two frames.
    const int frames = static_cast<int>(clip.samples.size() / static_cast<std::size_t>(clip.channels));
    for (int at = 0; at < frames; at += kBlockFrames)
    {
        const int count = std::min(kBlockFrames, frames - at);
        encoder.Feed(clip.samples.data() + static_cast<std::size_t>(at) * clip.channels, count, out);
    }
    encoder.Finish(out);
    return out;
}

std::string ChainedOggVorbisBytes(const std::vector<OggClip>& links, float quality)
{
    std::string out;
    int serial = 1;
    for (const OggClip& link : links)
    {
        const std::string bytes = OggVorbisBytes(link, quality, serial++);
        // Even a clip with no samples yields header pages, so empty bytes mean a failed link. An
        // empty list of links also gives an empty string, without a failure.
        if (bytes.empty())
            return {};
        out += bytes;
    }
    return out;
}

OggClip SineClip(int rate, int channels, int frames, float frequency, float amplitude)
{
    OggClip clip{rate, channels, {}};
    clip.samples.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    // Radians for each frame, about 0.125 for 440 Hz at a rate of 22050.
    const double step = 2.0 * std::numbers::pi * static_cast<double>(frequency) / rate;
    for (int f = 0; f < frames; ++f)
    {
        // Each channel runs half a radian ahead of the one before. The phase is computed afresh
        // from the frame number, so rounding errors don't add up over a long clip.
        for (int c = 0; c < channels; ++c)
            clip.samples[static_cast<std::size_t>(f) * channels + c] =
                amplitude * static_cast<float>(std::sin(step * f + 0.5 * c));
    }
    return clip;
}

} // namespace audiofiles
