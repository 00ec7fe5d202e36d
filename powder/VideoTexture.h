#pragma once

// A small texture wrapper that is described from an image file or from sizes (checked against the
// device), created, bound as an effect's "BaseTexture" and saved as a DDS file; and the video texture
// on it, whose clock (once, ping-pong or loop, speed, pause) picks the frame to show from the game's
// frame time. Where the frames come from is up to a subclass: LoadFrame loads nothing here.

#include "coreengine/Templates/String.h"
#include "platform/d3dx9/TextureCodec/D3DXImageInfo.h"

class CBaseEffect;
class CTextureHandle;

class CTexture
{
public:
    CTexture() = default;
    virtual ~CTexture();
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    // 1 when releasing for a device reset is done (textures of a kept pool stay).
    virtual int OnLostDevice();
    virtual int OnResetDevice();
    // 1 when there is nothing to create (no texture, or no file to make it from); a texture from a
    // file is the business of subclasses, so the base refuses one with 0.
    virtual int Create();

    // The image information of the file; 0 when it cannot be read or is no image.
    int DescribeFromFile(const String& name, DWORD usage, DWORD pool);
    // The device's answer whether a 2D texture of the format can be made (first with automatic mipmaps
    // when asked for); on 1 the description is kept.
    int Describe2D(const String& name, UINT width, UINT height, D3DFORMAT format, DWORD usage, DWORD pool,
                   int bAutoGenMips);
    int DescribeVolume(const String& name, UINT width, UINT height, UINT depth, D3DFORMAT format, DWORD usage,
                       DWORD pool, int bAutoGenMips);
    // Every level as a DDS file; 0 without a texture or when writing fails.
    int SaveToFile(const String& name) const;

    CTextureHandle* GetTextureHandle() const { return m_pTex; }

    String m_strName;
    String m_strPath;
    D3DXIMAGE_INFO m_ImageInfo{};
    DWORD m_dwUsage = 0;
    DWORD m_dwPool = 0;
    int m_bAutoGenMips = 0;
    CTextureHandle* m_pTex = nullptr;

protected:
    int DescribeSized(const String& name, UINT width, UINT height, UINT depth, D3DFORMAT format, DWORD usage,
                      DWORD pool, int bAutoGenMips, D3DRESOURCETYPE type);
};

// Play modes of the video texture's clock.
inline constexpr int VT_PLAY_ONCE = 0;
inline constexpr int VT_PLAY_PINGPONG = 1;
inline constexpr int VT_PLAY_LOOP = 2;

class CVideoTexture : public CTexture
{
public:
    CVideoTexture() = default;

    // One level of the described size and format: dynamic in the default pool, else managed.
    int Create() override;
    // Only dynamic textures go with the device and come back (showing no frame until the next update).
    int OnLostDevice() override;
    int OnResetDevice() override;

    virtual void Play(int nMode);
    virtual void Resume();
    virtual void Pause();
    // One clock step of the game's frame step times the speed (when advance is set and not paused);
    // then the frame for the new time is loaded.
    virtual void Update(int bAdvance);
    // The texture as the effect's "BaseTexture".
    virtual void Bind(CBaseEffect* pEffect);
    // Loads the frame into the texture; 1. Subclasses supply frames.
    virtual int LoadFrame(int nFrame);

    // Folds or wraps the time into the clip by the play mode.
    void SetTime(float fTime);
    // 0 when the clip has no frames.
    int SetFrame(int nFrame);
    float FrameToTime(int nFrame) const;
    // Rounded down going forwards and up going backwards, inside the clip's frames.
    int TimeToFrame(float fTime) const;

    int GetFrame() const { return m_nFrame; }
    int GetFrameCount() const { return m_nFrameCount; }
    float GetTime() const { return m_fTime; }
    float GetDuration() const { return m_fDuration; }
    float GetFramesPerSecond() const { return m_fFramesPerSecond; }
    float GetSpeed() const { return m_fSpeed; }
    void SetSpeed(float fSpeed) { m_fSpeed = fSpeed; }

    float m_fTime = 0.0f;
    int m_nFrame = -1;
    float m_fDuration = 0.0f;
    int m_nFrameCount = 0;
    float m_fFramesPerSecond = 0.0f;
    float m_fSpeed = 1.0f;
    int m_bLooped = 0;
    int m_bDynamic = 0;
    int m_nPlayMode = VT_PLAY_ONCE;
    int m_bForward = 1;
    float m_fClockTime = 0.0f;
    int m_bPaused = 0;

private:
    void NoteClock();
    // The clock's step past the ends, by play mode.
    void FoldAfterStep(float fStep, float fOldTime);
};
