#pragma once

// The video wrapper over our own codec: one decoder on the clip's memory, the planes in two
// textures of two planes each (luma beside alpha, the two chroma planes side by side; double-buffered and
// staged through system memory on the Direct3D 9 context), and the decode of the current frame as one job at
// a time on the engine's worker pool while gVideoAsyncDecode is set. The job also lays the decoded
// planes out in the staging set, so that the thread that draws only copies them into the drawn set.

#include "coreengine/Graphics/DeviceLossClient.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "platform/d3d9/D3D9.h"
#include "videocodec/VidDecoder.h"

#include <atomic>

class CTextureHandle;

// Decode frames as worker jobs; 0 until the loader thread has loaded everything.
extern std::atomic<int> gVideoAsyncDecode;

class CVideoWrapper_ZVI : public CVideoWrapper
{
public:
    // Texture slots of a set, each two planes in one texture, so that a shader reads a pixel's four
    // planes with two fetches: luma in .r and alpha in .a (255 for a clip without one) at full size; Cb
    // in .r and Cr in .a at half size.
    static constexpr int kLumaAlpha = 0;
    static constexpr int kChroma = 1;
    static constexpr int kSetTextures = 2;

    // The plane textures' format: two channels of 8 bits, or for a clip sampled often four (the first
    // plane in red, green and blue alike, so that .rgb is grey as the two-channel texture gives it),
    // which the software rasteriser samples on its fast path.
    static D3DFORMAT PlaneFormat(int bSampledOften) { return bSampledOften ? D3DFMT_A8R8G8B8 : D3DFMT_A8L8; }

    static CVideoWrapper_ZVI* Create();

    CVideoWrapper_ZVI();
    ~CVideoWrapper_ZVI() override;

    int OnResetDevice() override;
    void OnLostDevice() override;
    int RecreateTextures() override;
    int CreateTextures() override;
    void Render(const RECT* pRect, float colorScale) override;
    int Open(const String& name, const String& path, int mode, int userValue) override;
    int Preload(const String& name, const String& path) override;
    void CreateInstance(CVideoWrapper* pSource, int userValue) override;
    void WaitForDecode(int poll) override;
    void Reserved12() override {}
    void Reserved13() override {}
    int DecodeFrame(int frame) override;
    void BindTextures(CBaseEffect* pEffect) override;
    bool GetShownFrame(TShownVideoFrame* pFrame) override;
    int HasAlpha() override;
    int SetPlayMode(std::uint32_t mode) override;
    int Play() override;
    int Pause() override;
    CTextureHandle* GetFrameTexture() override
    {
        return m_pDecoder ? m_pTextures[m_nReadSet + kLumaAlpha] : nullptr;
    }

    // For tests and tools.
    int IsOpen() const { return m_pDecoder != nullptr; }
    std::uint32_t GetDecoderPosition() const { return m_nDecoderPosition; }
    int GetAdvanceCount() const { return m_nAdvances; }
    int GetSeekCount() const { return m_nSeeks; }
    std::uint32_t GetReadSet() const { return m_nReadSet; }
    int IsDoubleBuffered() const { return m_bDoubleBuffered; }
    CTextureHandle* GetPlaneTexture(int index) const { return m_pTextures[index]; }
    CTextureHandle* GetStagingTexture(int index) const { return m_pStaging[index]; }
    const TVidStreamInfo& GetStreamInfo() const { return m_Info; }

private:
    // The device's video lists hold this link: it hands the device's calls to the wrapper.
    class CDeviceLink : public CDeviceLossClient
    {
    public:
        explicit CDeviceLink(CVideoWrapper_ZVI& owner) : m_Owner(owner) {}
        void OnLostDevice() override { m_Owner.OnLostDevice(); }
        void OnResetDevice() override { m_Owner.OnResetDevice(); }

    private:
        CVideoWrapper_ZVI& m_Owner;
    };

    static int DecodeJob(void* pUser);

    int OpenDecoder(const CMemoryStream& block, int userValue, int keepTime);
    void CloseDecoder();
    int UploadPlanes();
    // The decoder's current frame into m_Frame; false when it has no whole frame.
    bool ReadDecodedFrame();
    // m_Frame's planes into a set of textures.
    int FillPlanes(CTextureHandle** ppSet);
    // On the thread that decoded: the staging set, if there is one, gets the frame just decoded.
    void StageDecodedPlanes();
    // Two planes of one size side by side; a null second plane gives 255 throughout.
    int FillTexture(CTextureHandle* pHandle, const std::uint8_t* pLow, const std::uint8_t* pHigh,
                    std::uint32_t width, std::uint32_t height, std::uint32_t pitch);
    int AcquireSet(CTextureHandle** ppSet, D3DPOOL pool, const char* prefix, int firstIndex, int loadKind);
    void ReleaseTextures();
    void Register();
    void Unregister();
    void RunDecode();

    std::uint32_t m_nWriteSet = 0;
    std::uint32_t m_nReadSet = 0;
    TVidDecoder* m_pDecoder = nullptr;
    std::uint32_t m_nDecoderPosition = 0;
    // The frame the read set holds (-1: none uploaded since the decoder opened or the planes were lost).
    int m_nShownFrame = -1;
    CBaseEffect* m_pEffect = nullptr;
    TVidStreamInfo m_Info{};
    TVidFrame m_Frame{};
    CTextureHandle* m_pTextures[2 * kSetTextures] = {};
    CTextureHandle* m_pStaging[kSetTextures] = {};
    // The staging set holds the decoder's current frame (written by the decode, read once it is done).
    int m_bStaged = 0;
    std::uint32_t m_nTextureWidth = 0;
    std::uint32_t m_nTextureHeight = 0;
    D3DFORMAT m_TextureFormat = D3DFMT_UNKNOWN;
    int m_bDoubleBuffered = 0;
    std::atomic<int> m_bPlanesReady{0};
    int m_bLost = 0;
    int m_bRegistered = 0;
    int m_nAdvances = 0;
    int m_nSeeks = 0;
    CDeviceLink m_DeviceLink{*this};
};

// A second player on a loaded clip (type 1 only): null for a null source or another kind.
CVideoWrapper* CreateVideoInstance(CVideoWrapper* pSource);
