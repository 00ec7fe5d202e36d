#pragma once

#include "powder/Scoring/StuntSprites.h"

// The stunts' transient sprites as the scene's real temporary sprites, in the current scene's list.
class CGameStuntSprites final : public IStuntSprites
{
public:
    CTempSprite* CreateSprite(const TStuntSprite& sprite) override;
    void Restyle(CTempSprite* pSprite, const TSpriteRestyle& restyle) override;
    D3DXVECTOR3 GetPosition(const CTempSprite* pSprite) override;
    void SetPosition(CTempSprite* pSprite, const D3DXVECTOR3& vPos) override;
    void SetFollowedSprite(CTempSprite* pSprite, CTempSprite* pFollowed) override;
    void SetAttachedObject(CTempSprite* pSprite, CTempSprite* pAttached) override;
    CTempSprite* GetAttachedObject(const CTempSprite* pSprite) override;
};
