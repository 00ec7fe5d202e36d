/*
 * Runs a layer's video clip by the layer's own clock and divides it into segments at marker
 * frames. UpdateVideo advances m_fTime, stops at m_fEndTime and hands the time to the clip; the
 * play methods set up the end and the flags it reads. Entry i of the markers and segment starts
 * goes with entries 2i and 2i + 1 of the ranges. PlayVideoSegment chooses where to stand, and
 * PlayToNextMarker runs on from there.
 */
#include "powder/GUI/GUILayer.h"

#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/GUI/GUILayerServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// A clip advances by at most a fifteenth of a second a step, however long the frame took.
constexpr float kLongestVideoStep = 1.0f / 15.0f;
// Marks a range bound as not set; such a bound gives no fade time, and its range is skipped in the
// queries.
constexpr unsigned long kNoFrame = static_cast<unsigned long>(-1);

bool Has(const DynArray<unsigned long>& frames, unsigned i)
{
    return i < static_cast<unsigned>(frames.GetSize());
}

int FrameOf(unsigned long frame)
{
    // Clamps so that a large unsigned value such as kNoFrame does not turn into a negative frame.
    return static_cast<int>(std::min<unsigned long>(frame, 0x7FFFFFFFul));
}

template <typename Step> void ForChildren(DynArray<CGUILayer*>& children, int bRecursive, Step step)
{
    if (!bRecursive)
        return;
    for (CGUILayer* pChild : children)
        step(*pChild);
}
} // namespace

// Adds no range, so the ranges line up with their markers by index only if plain markers come
// after the segments that have one.
void CGUILayer::AddVideoMarker(unsigned nFrame, int bRecursive)
{
    m_Markers.Add(nFrame);
    m_SegmentStarts.Add(nFrame);
    // The direct children only.
    if (bRecursive)
    {
        for (CGUILayer* pChild : m_Children)
            pChild->AddVideoMarker(nFrame, 0);
    }
}

void CGUILayer::AddVideoSegment(unsigned nRangeStart, unsigned nMarker, unsigned nRangeEnd)
{
    AddVideoSegmentWithStart(nRangeStart, nMarker, nMarker, nRangeEnd);
}

void CGUILayer::AddVideoSegmentWithStart(unsigned nRangeStart, unsigned nMarker, unsigned nStart,
                                         unsigned nRangeEnd)
{
    m_Ranges.Add(nRangeStart);
    m_Markers.Add(nMarker);
    m_SegmentStarts.Add(nStart);
    m_Ranges.Add(nRangeEnd);
}

void CGUILayer::PlayVideo(int bLoop, int bRecursive)
{
    if (m_pVideo)
    {
        m_bPlaying = 1;
        m_bFirstFrame = 1;
        m_bHalted = 0;
        m_nMarker = -1;
        m_fTime = 0.0f;
        m_fEndTime = m_pVideo->GetDuration();
        m_bLoop = bLoop;
        if (bLoop)
        {
            m_pVideo->SetPlayMode(CVideoWrapper::kPlayLoop);
            m_pVideo->Pause();
            // UpdateVideo wraps the time of a loop, so this end is out of reach.
            m_fEndTime = FLT_MAX;
        }
        m_pVideo->OnSegmentEnd(1);
    }
    ForChildren(m_Children, bRecursive, [bLoop](CGUILayer& child) { child.PlayVideo(bLoop, 1); });
}

void CGUILayer::StopVideo(int bRecursive)
{
    if (m_pVideo)
    {
        m_bPlaying = 0;
        m_bFirstFrame = 0;
        m_pVideo->OnSegmentEnd(0);
    }
    ForChildren(m_Children, bRecursive, [](CGUILayer& child) { child.StopVideo(1); });
}

// Seeks to the segment's first frame and holds there: m_bPlaying is not set, so PlayToNextMarker
// is needed to run it. The end is the next marker, or the clip's end after the last one. The
// fade-out time is the span from segment start to range end: frames 30 to 60 at 30 frames a second
// give 1 s.
void CGUILayer::PlayVideoSegment(unsigned i, int bRecursive)
{
    if (m_pVideo && Has(m_SegmentStarts, i))
    {
        m_fTime = m_pVideo->SetFrame(FrameOf(m_SegmentStarts[static_cast<int>(i)]));
        m_fEndTime = Has(m_Markers, i + 1)
                         ? m_pVideo->FrameToTime(FrameOf(m_Markers[static_cast<int>(i + 1)]))
                         : m_pVideo->GetDuration();
        if (Has(m_Ranges, 2 * i + 1) && m_Ranges[static_cast<int>(2 * i + 1)] != kNoFrame &&
            m_pVideo->GetFrameRate() > 0.0f)
        {
            const float frames = static_cast<float>(m_Ranges[static_cast<int>(2 * i + 1)]) -
                                 static_cast<float>(m_SegmentStarts[static_cast<int>(i)]);
            m_fFadeOutTime = frames / m_pVideo->GetFrameRate();
        }
        m_pVideo->SetTime(m_fTime);
        m_pVideo->Update(0);
        m_bHalted = 1;
        m_nMarker = static_cast<int>(i);
    }
    ForChildren(m_Children, bRecursive, [i](CGUILayer& child) { child.PlayVideoSegment(i, 1); });
}

// Makes marker i the stopping point without moving the clock; an index past the markers means the
// clip's end. The fade-in time is twice the span from range start to marker, so 20 to 35 at 30
// frames a second gives 1 s.
void CGUILayer::SetVideoSegmentEnd(unsigned i, int bRecursive)
{
    if (m_pVideo)
    {
        if (Has(m_Markers, i))
        {
            if (Has(m_Ranges, 2 * i) && m_Ranges[static_cast<int>(2 * i)] != kNoFrame &&
                m_pVideo->GetFrameRate() > 0.0f)
            {
                const float frames = static_cast<float>(m_Markers[static_cast<int>(i)]) -
                                     static_cast<float>(m_Ranges[static_cast<int>(2 * i)]);
                m_fFadeInTime = 2.0f * frames / m_pVideo->GetFrameRate();
            }
            m_fEndTime = m_pVideo->FrameToTime(FrameOf(m_Markers[static_cast<int>(i)]));
            m_nMarker = static_cast<int>(i);
        }
        else
        {
            m_fEndTime = m_pVideo->GetDuration();
            m_nMarker = -1;
        }
    }
    ForChildren(m_Children, bRecursive, [i](CGUILayer& child) { child.SetVideoSegmentEnd(i, 1); });
}

void CGUILayer::PlayToNextMarker(int bRecursive)
{
    if (m_pVideo)
    {
        m_bPlaying = 1;
        m_bFirstFrame = 1;
        m_bHalted = 0;
        m_nMarker = -1;
        m_fEndTime = m_pVideo->GetDuration();
        const auto frame = static_cast<unsigned long>(m_pVideo->TimeToFrame(m_fTime));
        for (int j = 0; j < m_Markers.GetSize(); ++j)
        {
            // The strict test passes over the marker the clip is standing on: at frame 30 with
            // markers 10, 30 and 60 it picks 60. The first match wins, so markers have to be
            // stored in ascending order.
            if (m_Markers[j] > frame)
            {
                m_fEndTime = m_pVideo->FrameToTime(FrameOf(m_Markers[j]));
                m_nMarker = j;
                break;
            }
        }
        m_pVideo->OnSegmentEnd(1);
    }
    ForChildren(m_Children, bRecursive, [](CGUILayer& child) { child.PlayToNextMarker(1); });
}

void CGUILayer::UpdateVideo()
{
    if (!m_pVideo || !m_bVisible || m_bDisabled)
        return;
    if (m_bPlaying)
    {
        if (m_bFirstFrame)
            m_bFirstFrame = 0;
        else
            m_fTime += m_fSpeed * std::min(kLongestVideoStep, GUIFrameTime());
        if (m_fTime > m_fEndTime)
        {
            m_fTime = m_fEndTime;
            // Halted means stopped at a marker short of the clip's end; reaching the end itself
            // leaves it at 0.
            m_bHalted = m_fTime != m_pVideo->GetDuration() ? 1 : 0;
            m_bPlaying = 0;
            m_bFirstFrame = 0;
            m_pVideo->OnSegmentEnd(0);
        }
        // A looping clip's own clock wraps; the layer's is kept within one round so it never loses
        // precision over a long session.
        if (m_bLoop && m_pVideo->GetDuration() > 0.0f)
            m_fTime = std::fmod(m_fTime, m_pVideo->GetDuration());
        m_pVideo->SetTime(m_fTime);
    }
    m_pVideo->Update(0);
}

int CGUILayer::GetRangeFrame() const
{
    if (!m_pVideo || m_pVideo->GetDuration() <= 0.0f)
        return 0;
    // Truncates: 2.5 s into a 10 s clip of 300 frames is frame 75. At the full duration it equals
    // the frame count, one past the last index.
    return static_cast<int>(m_pVideo->GetTime() / m_pVideo->GetDuration() *
                            static_cast<float>(m_pVideo->GetFrameCount()));
}

namespace
{
// Whether the frame lies in a part of a segment's range that the test picks (given the segment's start,
// marker and end), for some segment with a range: both ends set and not empty.
template <typename Part>
bool InSomeRange(const DynArray<unsigned long>& markers, const DynArray<unsigned long>& ranges,
                 unsigned long f, Part part)
{
    for (int k = 0; k < markers.GetSize() && 2 * k + 1 < ranges.GetSize(); ++k)
    {
        const unsigned long start = ranges[2 * k];
        const unsigned long end = ranges[2 * k + 1];
        if (start != kNoFrame && end != kNoFrame && start < end && part(start, markers[k], end, f))
            return true;
    }
    return false;
}
} // namespace

int CGUILayer::IsInMarkedRange() const
{
    if (!m_pVideo || m_Ranges.IsEmpty())
        return 0;
    return InSomeRange(m_Markers, m_Ranges, static_cast<unsigned long>(GetRangeFrame()),
                       [](unsigned long, unsigned long marker, unsigned long end, unsigned long f)
                       { return marker <= f && f <= end; })
               ? 1
               : 0;
}

// Covers the part up to the marker. The marker's own frame belongs to both this and
// IsInMarkedRange, which covers marker to end.
int CGUILayer::IsInMarkedRangeB() const
{
    if (!m_pVideo || m_Ranges.IsEmpty())
        return 0;
    return InSomeRange(m_Markers, m_Ranges, static_cast<unsigned long>(GetRangeFrame()),
                       [](unsigned long start, unsigned long marker, unsigned long, unsigned long f)
                       { return start <= f && f <= marker; })
               ? 1
               : 0;
}

// The end frame counts as outside here although IsInMarkedRange includes it: for start 20, marker
// 35 and end 60, frame 60 gives 1 from both. A layer without ranges gives 0, not 1.
int CGUILayer::IsOutsideMarkedRanges() const
{
    if (!m_pVideo || m_Ranges.IsEmpty())
        return 0;
    return InSomeRange(m_Markers, m_Ranges, static_cast<unsigned long>(GetRangeFrame()),
                       [](unsigned long start, unsigned long, unsigned long end, unsigned long f)
                       { return start <= f && f < end; })
               ? 0
               : 1;
}
