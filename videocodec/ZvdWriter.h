#pragma once

// Our ".zvd" writer: it takes planar frames (studio-swing Y, Cb, Cr and optional alpha) one at a
// time and builds the whole stream in memory: header, frame index with key and audio bits, the
// maximum chunk, and each frame's audio, change bitmaps, motion copies and coefficients.
//
// It codes in a closed loop: each frame it writes is decoded by the decoder's own frame decode, and
// the next frame's changes are judged against the picture that frame will overwrite, so a reader
// reconstructs exactly what the writer saw. In inter streams every changed block is coded or copied,
// and nothing after a key frame relies on pictures older than it.

#include "videocodec/VidDecoder.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TZvdMotion
{
    int dx;
    int dy;
};

struct TZvdWriterOptions
{
    std::uint16_t nWidth = 0; // multiples of 16
    std::uint16_t nHeight = 0;
    float fFramesPerSecond = 30.0f;
    std::uint8_t nQuality = 75;
    bool bAlpha = false;
    bool bInter = false;             // motion copies and two alternating reference pictures
    std::uint32_t nKeyInterval = 30; // a key frame every this many frames (0: only the first)
    std::uint8_t nAudioCoding = 0;   // 0 none, 1 PCM, 2 mu-law, 3 ADPCM
    int nDeflateLevel = 9;
    int nChangeThreshold = 2;                 // a block whose samples all lie this close is unchanged
    std::vector<TZvdMotion> MotionCandidates; // displacements tried for copies besides (0, 0)
};

// One source frame: planes packed at their widths; alpha only for alpha streams.
struct TZvdSourceFrame
{
    const std::uint8_t* pLuma = nullptr;
    const std::uint8_t* pCb = nullptr;
    const std::uint8_t* pCr = nullptr;
    const std::uint8_t* pAlpha = nullptr;
};

struct TZvdFrameStats
{
    std::uint32_t nCodedBlocks = 0;
    std::uint32_t nCopiedBlocks = 0;
    std::uint32_t nBytes = 0;
    bool bKey = false;
    bool bStill = false; // written with C = 0
};

class CZvdWriter
{
public:
    explicit CZvdWriter(const TZvdWriterOptions& options);
    ~CZvdWriter();
    CZvdWriter(const CZvdWriter&) = delete;
    CZvdWriter& operator=(const CZvdWriter&) = delete;

    // False when the options cannot make a stream (sizes, rate, coding).
    bool IsValid() const { return m_pDecoder != nullptr; }

    // Adds a frame with its audio samples (16-bit; at most 32767) and user entries (8 bytes each, at
    // most 4). False when something does not fit the format.
    bool AddFrame(const TZvdSourceFrame& frame, const std::int16_t* audio = nullptr,
                  std::uint32_t samples = 0, const std::uint8_t* user = nullptr, std::uint8_t userEntries = 0,
                  bool forceKey = false);

    // The finished stream. The writer stays usable for reading its reconstruction.
    std::vector<std::uint8_t> Finish();

    // What a reader shows after the last added frame.
    const TVidPicture& Reconstruction() const;
    const TZvdFrameStats& LastFrameStats() const { return m_LastStats; }
    std::uint32_t GetFrameCount() const { return static_cast<std::uint32_t>(m_Index.size()); }

private:
    struct TFramePlan;

    void BuildHeader(std::uint8_t header[48]) const;
    bool PlanFrame(const TZvdSourceFrame& frame, bool key, TFramePlan& plan) const;
    bool EncodeCoefficients(const TZvdSourceFrame& frame, const TFramePlan& plan,
                            std::vector<std::uint8_t>& out);
    bool EncodeAudio(const std::int16_t* audio, std::uint32_t samples, std::vector<std::uint8_t>& out);
    bool AppendBitmaps(const TFramePlan& plan, std::vector<std::uint8_t>& out);
    bool AppendMotion(const TFramePlan& plan, std::vector<std::uint8_t>& out);

    // The source content each reference picture stands for, kept in step with the pictures: changes
    // and copies are judged on it, so quantisation noise in a picture never counts as a change.
    void UpdateShadows(const TZvdSourceFrame& frame, const TFramePlan& plan, int slot, bool changes);
    TVidPlane ShadowPlane(int picture, int plane) const;

    TZvdWriterOptions m_Options;
    std::vector<std::uint8_t> m_Shadow[2][4];
    TVidDecoder* m_pDecoder = nullptr;
    std::vector<std::uint8_t> m_Frames; // frame bytes, offsets relative to the first frame
    std::vector<std::uint32_t> m_Index; // relative offsets with key and audio bits
    std::uint32_t m_nLargestChunk = 0;  // the largest inflated or compressed part of any frame
    TZvdFrameStats m_LastStats;
};

// Converts 32-bit RGBA (bytes R, G, B, A) into studio-swing BT.601 planes: Y 16..235, Cb and Cr
// 16..240 averaged over each 2x2 group, alpha as it is (when the alpha plane is given).
void VidRgbaToStudioPlanes(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                           std::uint8_t* luma, std::uint8_t* cb, std::uint8_t* cr, std::uint8_t* alpha);
