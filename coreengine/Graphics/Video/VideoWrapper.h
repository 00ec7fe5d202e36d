#pragma once

// A playing video clip: the playback clock (time, duration, speed, play mode, pause, direction) and
// the frame arithmetic, over an implementation that decodes frames into plane textures. Owners call
// Update once per fixed step (1/60 s) and, when drawing, either BindTextures on their own effect or
// Render. The virtual operations keep one order, which the callers rely on.

#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/Templates/String.h"
#include "platform/win32/Win32.h"

#include <cstdint>

class CBaseEffect;
class CTextureHandle;

// The frame a video shows, for drawing many videos' frames with one binding: the clip it plays (the
// memory its decoder reads) and the frame's number, with the textures holding the frame's planes.
struct TShownVideoFrame
{
    static constexpr int kMostPlanes = 2;

    const CMemoryStream* pClip = nullptr;
    int nFrame = -1;
    int nPlanes = 0;
    CTextureHandle* apPlanes[kMostPlanes] = {};

    // Two videos showing the same frame of the same clip hold the same picture in their planes.
    bool IsSameFrameAs(const TShownVideoFrame& other) const
    {
        return pClip && nFrame >= 0 && pClip == other.pClip && nFrame == other.nFrame;
    }
};

class CVideoWrapper
{
public:
    static constexpr std::uint32_t kTypeZvd = 1;
    // Play modes.
    static constexpr std::uint32_t kPlayOnce = 0;
    static constexpr std::uint32_t kPlayPingPong = 1;
    static constexpr std::uint32_t kPlayLoop = 2;
    static constexpr float kFixedStep = 0.016666668f;

    CVideoWrapper();
    virtual ~CVideoWrapper();
    CVideoWrapper(const CVideoWrapper&) = delete;
    CVideoWrapper& operator=(const CVideoWrapper&) = delete;

    virtual void OnOpened() {}
    virtual int OnResetDevice() = 0;
    virtual void OnLostDevice() = 0;
    virtual int RecreateTextures() = 0;
    virtual int CreateTextures() = 0;
    // Draws the clip into the pixel rectangle of the render target (null: the whole viewport) with
    // its colour scaled.
    virtual void Render(const RECT* pRect, float colorScale) = 0;
    virtual int Open(const String& name, const String& path, int mode, int userValue) = 0;
    virtual int Preload(const String& name, const String& path) = 0;
    virtual void CreateInstance(CVideoWrapper* pSource, int userValue) = 0;
    // Advances the clock by one fixed step (when asked and not paused) and shows the frame of the time.
    virtual int Update(int advance);
    virtual void WaitForDecode(int poll) = 0;
    virtual void Reserved12() = 0;
    virtual void Reserved13() = 0;
    virtual int DecodeFrame(int frame) = 0;
    virtual void BindTextures(CBaseEffect* pEffect) = 0;
    virtual int HasAlpha() = 0;
    // Stores the mode, clears the pause and returns to time 0.
    virtual int SetPlayMode(std::uint32_t mode);
    virtual int Play();
    virtual int Pause();
    virtual void OnSegmentEnd(int value) { (void)value; }
    // The texture of the current frame (its first plane), or null.
    virtual CTextureHandle* GetFrameTexture() { return nullptr; }
    // The frame BindTextures would bind now (a decode under way is finished and uploaded first);
    // false when the video shows nothing it can describe so.
    virtual bool GetShownFrame(TShownVideoFrame* pFrame)
    {
        (void)pFrame;
        return false;
    }

    void SetSpeed(float speed) { m_fSpeed = speed; }
    // The picture's ratio parameter: 1.0 after opening; the logo and rating card show at 1.6.
    void SetRatio(float ratio) { m_fRatio = ratio; }
    float GetRatio() const { return m_fRatio; }
    float GetSpeed() const { return m_fSpeed; }
    // Folds, wraps or clamps the time by play mode; does not decode (follow with Update(0)).
    int SetTime(float seconds);
    // The time of a frame, set with SetTime; 0 for a clip without frames.
    float SetFrame(int frame);
    float GetTime() const { return m_fTime; }
    float GetDuration() const { return m_fDuration; }
    float GetFrameRate() const { return m_fFramesPerSecond; }
    int GetCurrentFrame() const { return m_nCurrentFrame; }
    std::uint32_t GetFrameCount() const { return m_nFrameCount; }
    // A copy of the clip's path.
    String GetName() const { return m_sPath; }
    const String& GetFileName() const { return m_sName; }
    float FrameToTime(int frame) const;
    int TimeToFrame(float seconds) const;
    // A clip that plays once has ended when its time reached its duration.
    int IsEnded() const { return m_fTime >= m_fDuration; }

    std::uint32_t GetTypeCode() const { return m_nTypeCode; }
    std::uint32_t GetPlayMode() const { return m_nPlayMode; }
    int IsPaused() const { return m_bPaused; }
    int IsForward() const { return m_bForward; }
    int HasLooped() const { return m_bLooped; }
    int GetUserValue() const { return m_nUserValue; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The memory instances of this clip decode from (null when nothing is loaded).
    const CMemoryStream* GetSourceBlock() const { return m_pSourceBlock; }
    // A clip whose frames are sampled over many pixels every frame (drawn scaled, on every face) keeps
    // its planes in a layout the software rasteriser samples faster, at twice the texture memory and
    // upload of the others. Set on the loaded source before instances are made: they take it over.
    void SetSampledOften(int bOften) { m_bSampledOften = bOften; }
    int IsSampledOften() const { return m_bSampledOften; }

protected:
    std::uint32_t m_nTypeCode = kTypeZvd;
    String m_sName;
    String m_sPath;
    CMemoryStream m_File;
    const CMemoryStream* m_pSourceBlock = nullptr;
    int m_bPreloaded = 0;
    int m_bSampledOften = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_bPaused = 0;
    int m_bForward = 1;
    int m_bLooped = 0;
    int m_nUserValue = 0;
    int m_bFirstFrame = 0;
    float m_fFramesPerSecond = 0.0f;
    float m_fTime = 0.0f;
    float m_fDuration = 0.0f;
    float m_fSpeed = 1.0f;
    float m_fRatio = 1.0f;
    int m_nCurrentFrame = -1;
    std::uint32_t m_nFrameCount = 0;
    int m_bJobInFlight = 0;
    int m_nJobFrame = 0;
    HANDLE m_hDecodeDone = nullptr;
    std::uint32_t m_nPlayMode = kPlayLoop;
};
