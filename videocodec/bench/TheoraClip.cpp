/*
 * Produces, once per process, a Theora version of the benchmark frames at a quality chosen by
 * measurement, and decodes it on demand. TheoraClip runs trial encodes of a short prefix, decodes
 * each to get its luma PSNR, narrows in on the nearest quality and then encodes the full clip.
 * Packets are held as plain byte vectors and wrapped in ogg_packet again for decoding, with no Ogg
 * container between. Headers must reach a decoder before the first video packet, and video packets
 * must follow in order, since inter frames build on earlier ones.
 */
#include "videocodec/bench/TheoraClip.h"

#include "videocodec/bench/BenchClips.h"

#include <theora/theoradec.h>
#include <theora/theoraenc.h>

#include <cmath>
#include <memory>

namespace vidbench
{

namespace
{
// The buffer only borrows the planes of `p`, so `p` must stay alive until the encoder has taken
// the frame in.
void FillBuffer(TPlanes& p, th_ycbcr_buffer b)
{
    b[0] = {static_cast<int>(kWidth), static_cast<int>(kHeight), static_cast<int>(kWidth), p.y.data()};
    b[1] = {static_cast<int>(kWidth / 2), static_cast<int>(kHeight / 2), static_cast<int>(kWidth / 2),
            p.cb.data()};
    b[2] = {static_cast<int>(kWidth / 2), static_cast<int>(kHeight / 2), static_cast<int>(kWidth / 2),
            p.cr.data()};
}

// Copies the payload because libtheora owns the packet memory and may reuse it on a later encoder
// call.
std::vector<std::uint8_t> Bytes(const ogg_packet& op)
{
    return std::vector<std::uint8_t>(op.packet, op.packet + op.bytes);
}

TTheoraClip Encode(int quality, std::uint32_t frames)
{
    TTheoraClip clip;
    clip.quality = quality;
    th_info info;
    th_info_init(&info);
    info.frame_width = kWidth;
    info.frame_height = kHeight;
    info.pic_width = kWidth;
    info.pic_height = kHeight;
    info.fps_numerator = 30;
    info.fps_denominator = 1;
    info.pixel_fmt = TH_PF_420;
    info.colorspace = TH_CS_ITU_REC_470M;
    info.quality = quality;
    // The low 6 bits of a granule position count frames since the last key frame.
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet op;
    // Headers have to be flushed before the first frame goes in; the call returns 0 once none is
    // left.
    while (th_encode_flushheader(encoder, &comment, &op) > 0)
        clip.headers.push_back(Bytes(op));
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        TPlanes p = MakeFrame(i);
        th_ycbcr_buffer b;
        FillBuffer(p, b);
        th_encode_ycbcr_in(encoder, b);
        // The second argument marks the end of the stream: with 30 frames it is true only at i =
        // 29.
        while (th_encode_packetout(encoder, i + 1 == frames, &op) > 0)
        {
            clip.packets.push_back(Bytes(op));
            clip.granules.push_back(op.granulepos);
        }
    }
    th_encode_free(encoder);
    th_comment_clear(&comment);
    th_info_clear(&info);
    return clip;
}

// Feeds the stored headers to libtheora in order, then owns the resulting decoder and its header
// state until destruction.
struct TDecoder
{
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;

    explicit TDecoder(const TTheoraClip& clip)
    {
        th_info_init(&info);
        th_comment_init(&comment);
        for (std::size_t i = 0; i < clip.headers.size(); ++i)
        {
            ogg_packet op{};
            op.packet = const_cast<unsigned char*>(clip.headers[i].data());
            op.bytes = static_cast<long>(clip.headers[i].size());
            // Only the first header carries the beginning-of-stream mark, which libtheora demands
            // of the identification header.
            op.b_o_s = i == 0;
            th_decode_headerin(&info, &comment, &setup, &op);
        }
        decoder = th_decode_alloc(&info, setup);
    }
    ~TDecoder()
    {
        th_decode_free(decoder);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
    }
};

double MeasurePsnr(const TTheoraClip& clip, std::uint32_t frames)
{
    TDecoder d(clip);
    double sum = 0.0;
    int measured = 0;
    for (std::uint32_t i = 0; i < frames && i < clip.packets.size(); ++i)
    {
        ogg_packet op{};
        op.packet = const_cast<unsigned char*>(clip.packets[i].data());
        op.bytes = static_cast<long>(clip.packets[i].size());
        // Theora's three header packets take numbers 0 to 2, so video packet 0 is number 3.
        op.packetno = static_cast<ogg_int64_t>(i + 3);
        ogg_int64_t granule = 0;
        th_decode_packetin(d.decoder, &op, &granule);
        // The skip comes after decoding because unsampled frames still serve as references for
        // later ones.
        if (i % 10 != 0)
            continue;
        th_ycbcr_buffer out;
        th_decode_ycbcr_out(d.decoder, out);
        const TPlanes p = MakeFrame(i);
        std::vector<std::uint8_t> luma(std::size_t{kWidth} * kHeight);
        // Rows are copied one at a time since the decoder's stride can differ from kWidth; the
        // signed offset also allows a negative stride.
        for (std::uint32_t y = 0; y < kHeight; ++y)
            std::copy(out[0].data + static_cast<std::ptrdiff_t>(y) * out[0].stride,
                      out[0].data + static_cast<std::ptrdiff_t>(y) * out[0].stride + kWidth,
                      luma.begin() + y * kWidth);
        sum += Psnr(p.y.data(), luma.data(), luma.size());
        ++measured;
    }
    return measured ? sum / measured : 0.0;
}
} // namespace

const TTheoraClip& TheoraClip(double targetPsnr)
{
    static std::unique_ptr<TTheoraClip> clip;
    if (clip)
        return *clip;
    // Find the quality on the first 30 frames, then encode all of them.
    int best = 32;
    double bestGap = 1e9;
    // The coarse pass tries 8, 13, 18 and so on up to 63.
    for (int q = 8; q <= 63; q += 5)
    {
        const TTheoraClip trial = Encode(q, 30);
        const double gap = std::fabs(MeasurePsnr(trial, 30) - targetPsnr);
        if (gap < bestGap)
        {
            bestGap = gap;
            best = q;
        }
    }
    // The fine pass covers the gaps of the coarse one: a best of 33 tries 29 to 37, while 63 is
    // clamped to 59 to 63.
    for (int q = std::max(0, best - 4); q <= std::min(63, best + 4); ++q)
    {
        const TTheoraClip trial = Encode(q, 30);
        const double gap = std::fabs(MeasurePsnr(trial, 30) - targetPsnr);
        if (gap < bestGap)
        {
            bestGap = gap;
            best = q;
        }
    }
    clip = std::make_unique<TTheoraClip>(Encode(best, kFrames));
    // Measured again over the full clip, as the trials saw just its first 30 frames.
    clip->psnr = MeasurePsnr(*clip, kFrames);
    return *clip;
}

int DecodeTheora(const TTheoraClip& clip)
{
    // A new decoder per call starts without reference frames, as the clip's opening key frame
    // expects.
    TDecoder d(clip);
    int frames = 0;
    for (std::size_t i = 0; i < clip.packets.size(); ++i)
    {
        ogg_packet op{};
        op.packet = const_cast<unsigned char*>(clip.packets[i].data());
        op.bytes = static_cast<long>(clip.packets[i].size());
        op.packetno = static_cast<ogg_int64_t>(i + 3);
        ogg_int64_t granule = 0;
        th_decode_packetin(d.decoder, &op, &granule);
        th_ycbcr_buffer out;
        th_decode_ycbcr_out(d.decoder, out);
        ++frames;
    }
    return frames;
}

} // namespace vidbench
