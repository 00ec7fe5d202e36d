/*
 * Keeps a video clip's play time and turns it into the frame to decode. Update moves the time by a
 * fixed step, folds it into the clip by the play mode and passes the frame to DecodeFrame. SetTime
 * and SetFrame move the time without decoding, so the picture follows at the next Update. The
 * direction flag decides both the sign of the step and how TimeToFrame rounds.
 */
#include "coreengine/Graphics/Video/VideoWrapper.h"

#include "coreengine/ThreadWork/ThreadWorkManager.h"

#include <algorithm>
#include <cmath>
#include <thread>

CVideoWrapper::CVideoWrapper()
{
    m_hDecodeDone = GetThreadWorkManager().AcquireEvent();
}

CVideoWrapper::~CVideoWrapper()
{
    // A decode job still in flight is waited for before its event is given back and the file is
    // freed.
    while (m_bJobInFlight && m_hDecodeDone && !IsEventSignaled(m_hDecodeDone))
        std::this_thread::yield();
    m_bJobInFlight = 0;
    GetThreadWorkManager().ReleaseEvent(m_hDecodeDone);
    m_File.Free();
}

int CVideoWrapper::Update(int advance)
{
    // Time moves per call, not by the clock. When paused or with advance 0, the frame at the
    // current time is still decoded.
    const float step = m_fSpeed * kFixedStep;
    if (!m_bPaused && advance)
        m_fTime += m_bForward ? step : -step;
    if (m_nPlayMode == kPlayOnce)
        m_fTime = std::clamp(m_fTime, 0.0f, m_fDuration);
    else if (m_nPlayMode == kPlayPingPong)
    {
        // Past either end the overshoot is mirrored: with duration 10, 10.2 forward becomes 9.8
        // backward, and -0.1 backward becomes 0.1 forward.
        if (m_fTime > m_fDuration)
        {
            if (m_bForward)
            {
                m_fTime = 2.0f * m_fDuration - m_fTime;
                m_bForward = 0;
            }
            else
                m_fTime = m_fDuration;
        }
        if (m_fTime < 0.0f)
        {
            if (!m_bForward)
            {
                m_fTime = -m_fTime;
                m_bForward = 1;
            }
            else
                m_fTime = 0.0f;
        }
        m_fTime = std::clamp(m_fTime, 0.0f, m_fDuration);
    }
    else if (m_nPlayMode == kPlayLoop && m_fDuration > 0.0f)
    {
        const float before = m_fTime;
        m_fTime = std::fmod(before, m_fDuration);
        // The time before wrapping already holds this call's step: with duration 10 and step 0.1,
        // 10.05 wraps to 0.05 and counts as a loop.
        if (m_fTime <= step && before + step >= m_fDuration)
            m_bLooped = 1;
        // fmod keeps the sign, so with duration 10 a time of -0.05 becomes 9.95 here.
        while (m_fTime < 0.0f)
            m_fTime += m_fDuration;
    }
    const int frame = TimeToFrame(m_fTime);
    if (frame != m_nCurrentFrame)
        m_nCurrentFrame = frame;
    return DecodeFrame(frame);
}

int CVideoWrapper::SetPlayMode(std::uint32_t mode)
{
    m_nPlayMode = mode;
    m_bPaused = 0;
    m_fTime = 0.0f;
    return 1;
}

int CVideoWrapper::Play()
{
    m_bPaused = 0;
    return 1;
}

int CVideoWrapper::Pause()
{
    m_bPaused = 1;
    return 1;
}

int CVideoWrapper::SetTime(float seconds)
{
    float t = seconds;
    // Ping-pong times run over a cycle there and back: with duration 10, 17 means 3 on the way
    // back and 25 means 5 going forward.
    if (m_nPlayMode == kPlayPingPong && m_fDuration > 0.0f)
    {
        while (t > 2.0f * m_fDuration)
            t -= 2.0f * m_fDuration;
        if (t > m_fDuration)
        {
            m_bForward = 0;
            t = 2.0f * m_fDuration - t;
        }
        else
            m_bForward = 1;
    }
    if (m_nPlayMode == kPlayLoop && m_fDuration > 0.0f)
        m_fTime = std::fmod(t, m_fDuration);
    else
        m_fTime = std::clamp(t, 0.0f, m_fDuration);
    return 1;
}

float CVideoWrapper::SetFrame(int frame)
{
    if (m_nFrameCount == 0)
        return 0.0f;
    const float time = FrameToTime(frame);
    SetTime(time);
    return time;
}

float CVideoWrapper::FrameToTime(int frame) const
{
    // A clip of one frame shows it at time 0 (no 0 / 0).
    if (m_nFrameCount < 2)
        return 0.0f;
    // The first frame lies at 0 and the last at the full duration: 11 frames in 10 seconds put
    // frame 5 at 5 seconds.
    return m_fDuration *
           (static_cast<float>(static_cast<std::uint32_t>(frame)) / static_cast<float>(m_nFrameCount - 1));
}

int CVideoWrapper::TimeToFrame(float seconds) const
{
    const float f = m_fFramesPerSecond * seconds;
    if (!std::isfinite(f) || m_nFrameCount == 0)
        return 0;
    // A frame counts once playback reaches it from its own side: at 25 frames per second, 0.5
    // seconds is 12.5, giving 12 forward and 13 backward.
    const double rounded = m_bForward ? std::floor(double{f}) : std::ceil(double{f});
    const double last = static_cast<double>(m_nFrameCount - 1);
    // Limited while still a double, because converting an out-of-range value to int is undefined.
    return static_cast<int>(std::max(0.0, std::min(rounded, last)));
}
