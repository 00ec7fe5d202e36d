/*
 * Puts a picture or a video into a text object's quad and makes its pixel size the text rectangle,
 * from which placement takes the quad's size. Each entry point sets the effect before it looks up
 * a technique, because techniques are found in the current effect. Both video paths end in
 * SetVideoContent, which replaces the previous video and records whether the new one is owned.
 */
#include "coreengine/Graphics/Text/TextObject.h"

#include "coreengine/Graphics/Render/GraphicsGameServices.h"
#include "coreengine/Graphics/Text/TextGameServices.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"

int CTextObject::SetEffect(CBaseEffect* pEffect)
{
    // A technique handle belongs to the effect it came from, so it is dropped before another
    // effect takes over.
    if (pEffect != m_pEffect)
        m_hOwnTechnique = nullptr;
    return CGraphicsLayer::SetEffect(pEffect);
}

void CTextObject::SetImage(CTextureHandle* pTexture)
{
    SetEffect(GetTextGameServices().GetVideoEffect());
    m_hOwnTechnique = m_pEffect ? m_pEffect->GetTechnique(0) : nullptr;
    SetTexture(pTexture);
    float width = 0.0f;
    float height = 0.0f;
    GetTextureHandleSize(pTexture, &width, &height);
    m_rcText = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
}

void CTextObject::SetVideoContent(CVideoWrapper* pVideo, int owned, const char* technique)
{
    ReleaseVideo();
    m_pVideo = pVideo;
    m_bOwnsVideo = owned;
    m_hOwnTechnique = m_pEffect && technique ? m_pEffect->GetTechniqueByName(technique) : nullptr;
    if (m_hOwnTechnique)
        m_pEffect->SetTechnique(m_hOwnTechnique);
    m_fVideoStartTime = GetGraphicsGameServices().GetRunningTime();
    m_rcText = pVideo ? RECT{0, 0, pVideo->GetWidth(), pVideo->GetHeight()} : RECT{0, 0, 0, 0};
}

void CTextObject::SetVideo(CVideoWrapper* pVideo)
{
    SetEffectByName("DivXVideo.fx");
    if (!pVideo)
    {
        SetVideoContent(nullptr, 0, nullptr);
        return;
    }
    const bool alpha = pVideo->HasAlpha() != 0;
    const char* technique = pVideo->GetTypeCode() == 0 ? (alpha ? "BinkAlphaTechnique" : "BinkTechnique")
                                                       : (alpha ? "ZVDAlphaTechnique" : "ZVDTechnique");
    SetVideoContent(pVideo, 0, technique);
    // SetPlayMode clears the pause and rewinds to 0, so Pause has to follow it; Update(0) then
    // decodes a frame without moving the time.
    m_pVideo->SetPlayMode(0);
    m_pVideo->Pause();
    m_pVideo->Update(0);
}

void CTextObject::PlayVideoFile(const String& name)
{
    CVideoWrapper* video = GetGraphicsGameServices().LoadVideo(GetTextGameServices().GetVideoFolder() + name);
    SetEffect(GetTextGameServices().GetVideoEffect());
    if (!video)
    {
        SetVideoContent(nullptr, 0, nullptr);
        return;
    }
    // The 1 makes this object the owner of the loaded clip, whereas SetVideo passes 0.
    SetVideoContent(video, 1, video->HasAlpha() ? "ZVDAlphaTechnique" : "ZVDTechnique");
    m_pVideo->SetPlayMode(0);
    m_pVideo->Pause();
}
