#pragma once

class CPowderGroup;
class CTempSprite;

// The scene's depth-sorted list of transient sprites, as far as the level world calls it so far;
// built with the in-game overlays. The list owns its sprites.
class CTempSpriteList
{
public:
    CTempSpriteList() = default;
    virtual ~CTempSpriteList() = default;
    CTempSpriteList(const CTempSpriteList&) = delete;
    CTempSpriteList& operator=(const CTempSpriteList&) = delete;

    // Ends every sprite of the kind.
    void KillKind(int nKind);
    // Drops the sprites whose life has run out.
    void RemoveDead();
    // Clears the follow link of every sprite that follows the group.
    void DetachFromGroup(CPowderGroup* pGroup);
};
