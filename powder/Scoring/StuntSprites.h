#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CTempSprite;
class CTextureHandle;
class CVideoWrapper;

// What a stunt's transient sprite shows.
enum enStuntSpriteSource
{
    // The texture given.
    STUNT_SPRITE_TEXTURE,
    // The video player given, re-pointed at the clip given first.
    STUNT_SPRITE_CLIP,
    // The game manager's glow circle that highlights what a tutorial points at.
    STUNT_SPRITE_HIGHLIGHT
};

// A transient sprite of the scene as the stunt code makes it: the constructor's values (position
// with depth, life, size, fade, user value) and the fields set right after construction. A negative
// value in an optional field leaves the sprite's own.
struct TStuntSprite
{
    int nSource = STUNT_SPRITE_TEXTURE;
    CTextureHandle* pTexture = nullptr;
    CVideoWrapper* pPlayer = nullptr;
    CVideoWrapper* pClip = nullptr;
    D3DXVECTOR3 vPos;
    float fLife = 0.0f;
    float fSize = 0.0f;
    float fFade = 0.0f;
    int nValue = 0;
    float fFadeTimeAfter = -1.0f;
    float fFadeIn = -1.0f;
    int nKind = -1;
    // Flag word of the sprite's text object.
    int nTextFlagWord = -1;
    std::uint32_t dwSetFlags = 0;
    int bRotationAxis = 0;
    D3DXVECTOR2 vRotationAxis;
};

// A change to a sprite that exists: depth, fade-in, behaviour flags and age (negative: unchanged).
struct TSpriteRestyle
{
    float fDepth = -1.0f;
    float fFadeIn = -1.0f;
    std::uint32_t dwSetFlags = 0;
    std::uint32_t dwClearFlags = 0;
    float fAge = -1.0f;
};

// The scene's transient sprites as stunts use them: floating icons, clip markers and tutorial
// highlights. The overlays install it; while none is installed (tests, tools, headless runs) no
// sprite is made and the steps that would place one are skipped.
class IStuntSprites
{
public:
    virtual ~IStuntSprites() = default;
    // A sprite in the scene's list (which owns it); null when none could be made.
    virtual CTempSprite* CreateSprite(const TStuntSprite& sprite) = 0;
    virtual void Restyle(CTempSprite* pSprite, const TSpriteRestyle& restyle) = 0;
    virtual D3DXVECTOR3 GetPosition(const CTempSprite* pSprite) = 0;
    virtual void SetPosition(CTempSprite* pSprite, const D3DXVECTOR3& vPos) = 0;
    virtual void SetFollowedSprite(CTempSprite* pSprite, CTempSprite* pFollowed) = 0;
    virtual void SetAttachedObject(CTempSprite* pSprite, CTempSprite* pAttached) = 0;
    // The object the sprite is attached to (a popup's pointee); null when none.
    virtual CTempSprite* GetAttachedObject(const CTempSprite* pSprite) = 0;
};

// Installs the sprites (null removes them); returns the previous ones.
IStuntSprites* SetStuntSprites(IStuntSprites* pSprites);
IStuntSprites* GetStuntSprites();
