#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"

class CPowderGroup;
class CTempSprite;

// The scene's transient sprites, sorted by depth (equal depths keep their creation order). The list
// owns its sprites. The scene updates it once per game update, removes the dead after the physics and
// draws it in three places of its frame: the main pass (everything, then some kinds on top), the glow
// pass and the overlay pass (negative depths). The calls the bombs and boards make are virtual so that
// tests can note them.
class CTempSpriteList
{
public:
    CTempSpriteList() = default;
    // Deletes every sprite.
    virtual ~CTempSpriteList();
    CTempSpriteList(const CTempSpriteList&) = delete;
    CTempSpriteList& operator=(const CTempSpriteList&) = delete;

    // Before the first sprite with a greater depth, else at the end.
    void Insert(CTempSprite* pSprite);
    // The sprite takes a new depth and its place in the order (as if inserted now).
    void ChangeDepth(CTempSprite* pSprite, float fDepth);
    // Ages, moves and fades every live sprite (the flight of stunt icons, slides, follows).
    void Update();
    // Deletes the dead sprites; a stunt icon that has flown in counts into the HUD as it goes.
    void RemoveDead();
    // Ends every sprite of the kind at once (and removes it).
    virtual void KillKind(int nKind);
    void Kill(CTempSprite* pSprite);
    // Whether any sprite of the kind is listed, dead or alive.
    virtual bool HasKind(int nKind) const;
    // How many sprites of the kind are listed, dead or alive.
    virtual int CountOfKind(int nKind) const;
    CTempSprite* FindKind(int nKind) const;
    // Clears the follow link of every sprite that follows the group (the group is leaving).
    void DetachFromGroup(CPowderGroup* pGroup);
    // The videos of the kind freeze, and run again at their own speeds.
    void PauseKindVideos(int nKind);
    void ResumeKindVideos(int nKind);

    // The main pass: every live sprite with depth >= 0 not kept for the by-kind pass.
    void RenderAll(float fFactor);
    // The live sprites of the kind with depth >= 0; the depth test goes off before the first that
    // asks for it and is not switched back here.
    void RenderKind(int nKind, float fFactor);
    // A factor below 0 draws the sprite black (an occluder of the glow).
    void RenderOne(CTempSprite* pSprite, float fFactor);
    // The glow pass: every live glowing sprite at any depth.
    void Render();
    // The overlay pass: the live sprites with negative depth.
    void RenderOverlay(float fFactor);
    // The alpha (0 .. 255) the main pass draws the sprite with at the factor (a flying icon fades only
    // in the last fifth of its flight), and the one the glow and overlay passes use (no flight rule;
    // the glow pass gives the sprite's glow as the factor).
    static float MainPassAlpha(const CTempSprite& sprite, float fFactor);
    static float PlainAlpha(const CTempSprite& sprite, float fFactor);
    // The text object's technique for the sprite's content.
    void SelectTechnique(CTempSprite* pSprite);

    int GetSize() const { return m_Sprites.GetSize(); }
    CTempSprite* GetAt(int i) const { return m_Sprites[i]; }

private:
    void UpdateOne(CTempSprite& sprite);
    void Fly(CTempSprite& sprite, bool bWasFinal);
    void Slide(CTempSprite& sprite);
    void ForgetLinksTo(const CTempSprite* pDead);
    void Draw(CTempSprite& sprite, float fAlpha);

    DynArray<CTempSprite*> m_Sprites;
};

// The sprite list of the current scene; null without a scene or list.
CTempSpriteList* CurrentSpriteList();

// Where a sprite's quad goes on the screen: the sprite lies on the level's plane and is seen through
// the scene's camera, over everything the level drew; its text object is placed in normalised screen
// units (on the near plane), with the scale of a texel
// and the stretch of x against y that keep its picture's proportions. Without a scene, as it is.
struct TScreenPlacement
{
    D3DXVECTOR3 vPosition;
    float fScale = 0.0f;
    float fStretchX = 1.0f;
};
TScreenPlacement PlaceOnScreen(const CTempSprite& sprite);
// The same for any quad at a level position with a scale in level units per texel.
TScreenPlacement PlaceOnScreen(const D3DXVECTOR3& vLevelPosition, float fLevelScale);

// Whether the clip playback overlay has hidden its buttons (the player's aim and flip sprites are then
// not drawn); false until the overlay exists.
bool AreClipButtonsHidden();
