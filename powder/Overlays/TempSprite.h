#pragma once

#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/ColorARGB.h"
#include "powder/Effects/CameraFocusSprite.h"
#include "powder/Effects/ParticleTypes.h"

#include <cstdint>

class CPowderGroup;
class CTextObject;
class CTextureHandle;
class CVideoWrapper;

// Behaviour bits of a temporary sprite.
inline constexpr std::uint32_t kSpritePopIn = 0x1;
inline constexpr std::uint32_t kSpriteGameClock = 0x2;
inline constexpr std::uint32_t kSpriteNoDepthTest = 0x4;
inline constexpr std::uint32_t kSpriteByKindOnly = 0x8;
inline constexpr std::uint32_t kSpriteFliesToHUD = 0x10;
inline constexpr std::uint32_t kSpriteSpin = 0x40;
inline constexpr std::uint32_t kSpriteVerticalSlide = 0x80;
inline constexpr std::uint32_t kSpriteHasAttached = 0x100;
inline constexpr std::uint32_t kSpriteFollowsGroup = 0x200;
inline constexpr std::uint32_t kSpriteSkipAgeing = 0x400;
inline constexpr std::uint32_t kSpriteGlowFloor = 0x800;
inline constexpr std::uint32_t kSpriteFollowsSprite = 0x1000;

// Sprite kinds the game gives meaning to.
inline constexpr int kSpriteKindNone = -1;
inline constexpr int kSpriteKindAnnouncement = 1;
inline constexpr int kSpriteKindRoundEndVideo = 3;
inline constexpr int kSpriteKindPopup = 4;
inline constexpr int kSpriteKindScoreBoardFocus = 6;
inline constexpr int kSpriteKindControls = 8;
inline constexpr int kSpriteKindStuntIcon = 9;
inline constexpr int kSpriteKindCameraTarget = 11;
inline constexpr int kSpriteKindRoundTarget = 100;

// A short-lived picture or video quad in the level's world: a floating stunt icon, an announcement
// clip, a round-target marker, the billboard popup, a pointer that follows a Drobble. The constructor
// puts it into the current scene's sprite list, which owns it from then on (without a scene or list
// the creator keeps it). Creators write the public fields right after construction. The camera
// orbits a sprite through its focus view; digits ride on a sprite as its particle owner.
class CTempSprite final : public ICameraFocusSprite, public IParticleTimedOwner
{
public:
    // A picture: fades in over 0.2 s and rises 5 units a second.
    CTempSprite(CTextureHandle* pTexture, const D3DXVECTOR3& vPosition, float fLife, float fSize,
                float fFadeTime, float fGrowth);
    // A video (not owned until SetOwnsVideo), paused on its first frame; a life of -1 is the video's
    // duration.
    CTempSprite(CVideoWrapper* pVideo, const D3DXVECTOR3& vPosition, float fLife, float fSize,
                float fFadeTime, float fGrowth);
    ~CTempSprite() override;
    CTempSprite(const CTempSprite&) = delete;
    CTempSprite& operator=(const CTempSprite&) = delete;

    // Stores the kind and adds the kind's behaviour bits (never clears any).
    int SetKind(int nKind);
    void SetRotationAxis(const D3DXVECTOR2& vAxis);
    // The sprite deletes its video when it goes.
    void SetOwnsVideo();
    CTempSprite* GetAttachedObject() const { return m_pAttached; }
    void SetAttachedObject(CTempSprite* pOther);
    void SetFollowedSprite(CTempSprite* pOther);
    void SetFollowedGroup(CPowderGroup* pGroup);

    CVideoWrapper* GetVideo() const;
    CTextureHandle* GetTexture() const;
    // The video is dropped from the sprite without being deleted (its owner ends it elsewhere).
    void ForgetLentVideo();
    bool OwnsVideo() const { return m_pOwnedVideo != nullptr; }
    // The sprite shows the video (owned from now on) in place of the one it had, which goes.
    void ReplaceOwnedVideo(CVideoWrapper* pVideo);

    // The camera's view of the sprite.
    D3DXVECTOR3 GetFocusPosition() const override { return m_vPosition; }
    int GetFocusKind() const override { return m_nKind; }
    float GetRemainingLife() const override { return m_fLife; }
    float GetFadeOutTime() const override { return m_fFadeTime; }
    // The glyphs riding on the sprite.
    float GetRemainingTime() const override { return m_fLife; }
    float GetFadeTime() const override { return m_fFadeTime; }

    int m_nKind = kSpriteKindNone;
    std::uint32_t m_dwFlags = 0;
    String m_Text;
    // x, y in the level; z is the depth the list sorts by (negative: the overlay pass).
    D3DXVECTOR3 m_vPosition;
    // Owned; null when the text-object pool was full (the sprite then lives on but draws nothing).
    CTextObject* m_pTextObject = nullptr;
    float m_fGrowth = 0.0f;
    float m_fRise = 0.0f;
    float m_fFadeIn = 0.0f;
    float m_fFadeTime = 0.0f;
    float m_fAge = 0.0f;
    // Seconds left; negative is dead.
    float m_fLife = 0.0f;
    float m_fSize = 0.0f;
    // The scale of this update's picture (the size, grown by a pop-in), in level units per texel.
    float m_fShownScale = 0.0f;
    float m_fVideoSpeed = 0.0f;
    TColorARGB m_Colour{0xFFFFFFFFu};
    int m_nFont = -1;
    D3DXVECTOR3 m_vStart;
    float m_fGlow = 0.0f;
    CTempSprite* m_pAttached = nullptr;
    CTempSprite* m_pFollowedSprite = nullptr;
    CPowderGroup* m_pFollowedGroup = nullptr;
    // The video's time follows the sprite's age, and the sprite ages on the game clock.
    int m_bVideoSynced = 0;
    // A value the creator keeps with the sprite.
    int m_nUserValue = 0;
    // Glyphs ride on the sprite: they are let go when it goes.
    int m_bGlyphOwner = 0;

private:
    void MakeTextObject(const D3DXVECTOR3& vPosition);
    void Register();

    // The video the sprite was made with (also when no text object could show it).
    CVideoWrapper* m_pGivenVideo = nullptr;
    CVideoWrapper* m_pOwnedVideo = nullptr;
};

// How fast the digits riding on a sprite climb: the sprite's own rise (units a second), 0 for an owner
// that is not a temporary sprite. The game installs it as the digit font's sprite-rise reader.
float RiseOfTempSprite(const IParticleTimedOwner* pOwner);
