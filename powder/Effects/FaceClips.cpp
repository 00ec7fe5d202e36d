/*
 * Gives the faces their face type and thin, null-tolerant access to their videos and textures, so
 * that callers need no checks of their own when media is absent.
 */
#include "powder/Effects/FaceClips.h"

#include "coreengine/Graphics/GraphicsResource.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameManager.h"

namespace
{
constexpr std::uint32_t kPlayOnceMode = 0;
} // namespace

const CFaceType* CatalogueFaceType()
{
    if (!gGlobalGameManager || gGlobalGameManager->m_FaceTypes.IsEmpty())
        return nullptr;
    return gGlobalGameManager->m_FaceTypes[0];
}

void PauseClip(CVideoWrapper* pVideo)
{
    if (pVideo)
        pVideo->Pause();
}

void ShowClipFrame(CVideoWrapper* pVideo)
{
    if (pVideo)
        pVideo->Update(0);
}

// The mode and time are set before the update, so that the frame it shows is the one at time 0.
void RestartClip(CVideoWrapper* pVideo)
{
    if (!pVideo)
        return;
    pVideo->SetPlayMode(kPlayOnceMode);
    pVideo->SetTime(0.0f);
    pVideo->Update(0);
}

void InstanceClip(CVideoWrapper* pVideo, CVideoWrapper* pSource)
{
    if (pVideo && pSource)
        pVideo->CreateInstance(pSource, 0);
}

void AdvanceClip(CVideoWrapper* pVideo)
{
    if (pVideo)
        pVideo->Update(1);
}

float ClipTime(const CVideoWrapper* pVideo)
{
    return pVideo ? pVideo->GetTime() : 0.0f;
}

// A null video reports 0, so a caller that divides by the duration must check it first.
float ClipDuration(const CVideoWrapper* pVideo)
{
    return pVideo ? pVideo->GetDuration() : 0.0f;
}

// Both sizes are zeroed before anything can fail, so a false return leaves 0 x 0. The two size
// pointers must not be null.
bool TextureSize(CTextureHandle* pTexture, int* pWidth, int* pHeight)
{
    *pWidth = 0;
    *pHeight = 0;
    CWGraphicsTexture* pPicture = pTexture ? pTexture->GetTexture() : nullptr;
    D3DSURFACE_DESC desc{};
    if (!pPicture || pPicture->GetLevelDesc(0, &desc) < 0)
        return false;
    *pWidth = static_cast<int>(desc.Width);
    *pHeight = static_cast<int>(desc.Height);
    return true;
}
