#pragma once

class CPowderGroup;
class CTempSprite;

// The scene's depth-sorted list of transient sprites, as far as the level world calls it so far;
// built with the in-game overlays. The list owns its sprites. The calls the bombs make are virtual so
// that tests can note them.
class CTempSpriteList
{
public:
    CTempSpriteList() = default;
    virtual ~CTempSpriteList() = default;
    CTempSpriteList(const CTempSpriteList&) = delete;
    CTempSpriteList& operator=(const CTempSpriteList&) = delete;

    // Ends every sprite of the kind.
    virtual void KillKind(int nKind);
    // Whether any sprite of the kind is listed.
    virtual bool HasKind(int nKind) const;
    // How many live sprites have the kind.
    virtual int CountOfKind(int nKind) const;
    // Drops the sprites whose life has run out.
    void RemoveDead();
    // Clears the follow link of every sprite that follows the group.
    void DetachFromGroup(CPowderGroup* pGroup);
};
