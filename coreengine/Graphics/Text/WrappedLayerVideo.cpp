/*
 * Forwards a layer's video calls to a video wrapper, which the destructor deletes if it was handed
 * over. The forwarding calls do not check the pointer, so a wrapper must be given and, when not
 * owned, must stay alive as long as calls are made.
 */
#include "coreengine/Graphics/Text/WrappedLayerVideo.h"

#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"

CWrappedLayerVideo::~CWrappedLayerVideo()
{
    if (m_bOwnsWrapper)
        delete m_pWrapper;
}

int CWrappedLayerVideo::SetTime(float seconds)
{
    return m_pWrapper->SetTime(seconds);
}

int CWrappedLayerVideo::Update(int advance)
{
    return m_pWrapper->Update(advance);
}

int CWrappedLayerVideo::SetPlayMode(unsigned mode)
{
    return m_pWrapper->SetPlayMode(mode);
}

int CWrappedLayerVideo::Pause()
{
    return m_pWrapper->Pause();
}

int CWrappedLayerVideo::BindTextures(CBaseEffect* pEffect)
{
    m_pWrapper->BindTextures(pEffect);
    return 1;
}

int CWrappedLayerVideo::GetWidth()
{
    return m_pWrapper->GetWidth();
}

int CWrappedLayerVideo::GetHeight()
{
    return m_pWrapper->GetHeight();
}

CTextureHandle* CWrappedLayerVideo::GetFrameTexture()
{
    // A wrapper of another kind fails the cast, and the layer gets null.
    auto* zvi = dynamic_cast<CVideoWrapper_ZVI*>(m_pWrapper);
    return zvi ? zvi->GetPlaneTexture(CVideoWrapper_ZVI::kLuma) : nullptr;
}

int CWrappedLayerVideo::HasAlpha()
{
    return m_pWrapper->HasAlpha();
}
