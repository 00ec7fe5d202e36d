/*
 * Builds short-lived picture and video quads and keeps their links and video ownership in order.
 * Both constructors create a text object, give it the picture or video, set it up in
 * MakeTextObject and finally join the current scene's list through Register. Joining needs the
 * position to be set already, because the list sorts by its z. Links to other sprites and groups
 * are plain pointers paired with a flag bit, and the setters write both. The destructor first
 * removes outside references to the sprite, then deletes the text object and an owned video.
 */
#include "powder/Overlays/TempSprite.h"

#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameScene.h"

namespace
{

constexpr float kPictureFadeIn = 0.2f;
constexpr float kPictureRise = 5.0f;
constexpr DWORD kSpriteTextFlags = 0x1400;

struct TKindBits
{
    int nKind;
    std::uint32_t dwBits;
};

// Behaviour bits that SetKind adds for a kind. A kind without an entry adds none, so its sprites
// rely on flags set elsewhere.
constexpr TKindBits kKindBits[] = {
    {3, kSpriteNoDepthTest | kSpriteByKindOnly | kSpriteGameClock},
    {4, kSpriteSkipAgeing | kSpriteNoDepthTest | kSpriteByKindOnly},
    {8, kSpritePopIn | kSpriteGameClock},
    {9, kSpriteFliesToHUD | kSpritePopIn | kSpriteGameClock},
    {11, kSpriteNoDepthTest | kSpriteByKindOnly | kSpriteGameClock},
    {12, kSpriteVerticalSlide | kSpriteNoDepthTest | kSpriteGameClock},
    {100, kSpritePopIn | kSpriteGameClock},
};
} // namespace

CTempSprite::CTempSprite(CTextureHandle* pTexture, const D3DXVECTOR3& vPosition, float fLife, float fSize,
                         float fFadeTime, float fGrowth)
    : m_vPosition(vPosition), m_fGrowth(fGrowth), m_fRise(kPictureRise), m_fFadeIn(kPictureFadeIn),
      m_fFadeTime(fFadeTime), m_fLife(fLife), m_fSize(fSize), m_vStart(vPosition)
{
    m_pTextObject = new CTextObject();
    if (m_pTextObject)
        m_pTextObject->SetImage(pTexture);
    MakeTextObject(vPosition);
    Register();
}

CTempSprite::CTempSprite(CVideoWrapper* pVideo, const D3DXVECTOR3& vPosition, float fLife, float fSize,
                         float fFadeTime, float fGrowth)
    : m_vPosition(vPosition), m_fGrowth(fGrowth), m_fFadeTime(fFadeTime), m_fLife(fLife), m_fSize(fSize),
      m_fVideoSpeed(1.0f), m_vStart(vPosition), m_pGivenVideo(pVideo)
{
    m_pTextObject = new CTextObject();
    if (m_pTextObject)
        m_pTextObject->SetVideo(pVideo);
    // The exact value -1 asks for the video's own length. Without a video the life becomes 0,
    // which CTempSpriteList::RemoveDead still counts as alive, since it removes only negative
    // lives.
    if (fLife == -1.0f)
        m_fLife = pVideo ? pVideo->GetDuration() : 0.0f;
    MakeTextObject(vPosition);
    Register();
}

CTempSprite::~CTempSprite()
{
    // Nothing keeps reading a sprite that is gone: the camera's orbit and the open popup.
    if (CFloatingCamera* pCamera = gGlobalPointerToScene ? gGlobalPointerToScene->m_pCamera : nullptr)
        pCamera->ForgetFocusSprite(this);
    if (CBillboardManager* pBillboards = GetBillboardManagerIfExists())
    {
        if (pBillboards->m_pPopupSprite == this)
            pBillboards->m_pPopupSprite = nullptr;
    }
    if (m_bGlyphOwner)
        ReleaseParticleTimedOwner(this);
    // The text object goes before the video it may be showing. A video that was merely lent is not
    // deleted here.
    delete m_pTextObject;
    delete m_pOwnedVideo;
}

// Gives the text object its layer, scale, colour and position from the values the constructor
// received. It runs once, during construction, so a size written to the sprite later is not
// carried over by this method. Without a scene or main layer the object is set up but placed on no
// layer.
void CTempSprite::MakeTextObject(const D3DXVECTOR3& vPosition)
{
    if (!m_pTextObject)
        return;
    const CGameScene* pScene = gGlobalPointerToScene;
    if (CGraphicsLayer* pMain = pScene ? pScene->GetMainLayer() : nullptr)
        m_pTextObject->PlaceOnLayer(pMain, D3DXVECTOR2(0.0f, 0.0f));
    m_pTextObject->m_fScale = m_fSize;
    m_fShownScale = m_fSize;
    m_pTextObject->SetColor(0xFFFFFFFFu);
    m_pTextObject->SetFlags(kSpriteTextFlags);
    m_pTextObject->SetPosition(vPosition, nullptr);
}

void CTempSprite::Register()
{
    if (CTempSpriteList* pList = CurrentSpriteList())
        pList->Insert(this);
}

// Bits accumulate over calls: kind 9 gives 0x10 + 0x1 + 0x2 = 0x13, and a following change to kind
// 4 adds 0x40C, leaving 0x41F.
int CTempSprite::SetKind(int nKind)
{
    m_nKind = nKind;
    for (const TKindBits& entry : kKindBits)
    {
        if (entry.nKind == nKind)
            m_dwFlags |= entry.dwBits;
    }
    return nKind;
}

void CTempSprite::SetRotationAxis(const D3DXVECTOR2& vAxis)
{
    if (m_pTextObject)
        m_pTextObject->m_vDirection = D3DXVECTOR3(vAxis.x, vAxis.y, 0.0f);
}

// Takes the video from the constructor's pointer and not from the text object, so it is deleted
// with the sprite even if no text object exists.
void CTempSprite::SetOwnsVideo()
{
    m_pOwnedVideo = m_pGivenVideo;
}

// The other sprite is not owned. CTempSpriteList::ForgetLinksTo passes null here before a listed
// target is deleted, which clears pointer and bit together.
void CTempSprite::SetAttachedObject(CTempSprite* pOther)
{
    m_pAttached = pOther;
    if (pOther)
        m_dwFlags |= kSpriteHasAttached;
    else
        m_dwFlags &= ~kSpriteHasAttached;
}

void CTempSprite::SetFollowedSprite(CTempSprite* pOther)
{
    m_pFollowedSprite = pOther;
    if (pOther)
        m_dwFlags |= kSpriteFollowsSprite;
    else
        m_dwFlags &= ~kSpriteFollowsSprite;
}

// Sets the bit whatever the pointer is; CTempSpriteList::DetachFromGroup clears both when the
// group leaves.
void CTempSprite::SetFollowedGroup(CPowderGroup* pGroup)
{
    m_pFollowedGroup = pGroup;
    m_dwFlags |= kSpriteFollowsGroup;
}

CVideoWrapper* CTempSprite::GetVideo() const
{
    return m_pTextObject ? m_pTextObject->GetVideo() : nullptr;
}

CTextureHandle* CTempSprite::GetTexture() const
{
    return m_pTextObject ? m_pTextObject->GetTexture() : nullptr;
}

// The text object is switched to the new video before the old one is deleted, so it never points
// at a deleted video. Passing the video already owned deletes nothing, and a previous video that
// was only lent is left to its owner.
void CTempSprite::ReplaceOwnedVideo(CVideoWrapper* pVideo)
{
    CVideoWrapper* pOld = m_pOwnedVideo;
    if (m_pTextObject)
        m_pTextObject->SetVideo(pVideo);
    m_pOwnedVideo = pVideo;
    m_pGivenVideo = pVideo;
    if (pOld != pVideo)
        delete pOld;
}

// Detaches the video only if the sprite does not own it; an owned one stays until the destructor
// deletes it.
void CTempSprite::ForgetLentVideo()
{
    if (m_pTextObject && m_pTextObject->GetVideo() && m_pTextObject->GetVideo() != m_pOwnedVideo)
        m_pTextObject->SetVideo(nullptr);
}

// The conversion to the base view needs the full class definition. A null sprite gives a null
// view.
const ICameraFocusSprite* CameraFocusOf(const CTempSprite* pSprite)
{
    return pSprite;
}

// The cast yields null for a null owner as well as for one of another type, so both give a rise of
// 0.
float RiseOfTempSprite(const IParticleTimedOwner* pOwner)
{
    const auto* pSprite = dynamic_cast<const CTempSprite*>(pOwner);
    return pSprite ? pSprite->m_fRise : 0.0f;
}
