#pragma once

// A video wrapper as a graphics layer's video: the layer owns this and deletes it; the wrapper itself
// is deleted with it only when handed over.

#include "coreengine/Graphics/Render/LayerVideo.h"

class CVideoWrapper;

class CWrappedLayerVideo final : public CLayerVideo
{
public:
    CWrappedLayerVideo(CVideoWrapper* pWrapper, bool ownsWrapper)
        : m_pWrapper(pWrapper), m_bOwnsWrapper(ownsWrapper)
    {
    }
    ~CWrappedLayerVideo() override;
    CWrappedLayerVideo(const CWrappedLayerVideo&) = delete;
    CWrappedLayerVideo& operator=(const CWrappedLayerVideo&) = delete;

    int SetTime(float seconds) override;
    int Update(int advance) override;
    int SetPlayMode(unsigned mode) override;
    int Pause() override;
    int BindTextures(CBaseEffect* pEffect) override;
    int GetWidth() override;
    int GetHeight() override;
    // The luma plane of a clip of our codec (the picture's full size), else null.
    CTextureHandle* GetFrameTexture() override;
    int HasAlpha() override;

    CVideoWrapper* GetWrapper() const { return m_pWrapper; }

private:
    CVideoWrapper* m_pWrapper;
    bool m_bOwnsWrapper;
};
