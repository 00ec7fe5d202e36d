/*
 * Backs cursor quads, cursor videos and popups with records that the fakes own, so a test can read
 * what a controller did to them. Creation returns a record's address as an opaque pointer, and
 * later calls pass that pointer to Of to reach the same record.
 */
#include "testkit/game/RecordingControllerSeams.h"

#include <stdexcept>

namespace
{
// Indexed by the role's value, so the order must match ECursorSprite.
const char* const kRoleNames[kCursorSpriteRoles] = {"idle",     "idle-inactive", "activate", "deactivate",
                                                    "charging", "charged",       "spent"};

// Fakes hand out their own records as the game's opaque sprite and quad pointers; the game never
// looks inside them.
template <typename TOpaque, typename TRecord> TOpaque* AsOpaque(TRecord* pRecord)
{
    return reinterpret_cast<TOpaque*>(pRecord);
}

template <typename TRecord, typename TOpaque> TRecord* AsRecord(const TOpaque* pOpaque)
{
    return reinterpret_cast<TRecord*>(const_cast<TOpaque*>(pOpaque));
}
} // namespace

CTextObject* CRecordingControllerPresentation::CreateCursorQuad()
{
    // Each quad has its own allocation, so handed-out pointers stay valid when the vector grows.
    m_Quads.push_back(std::make_unique<TQuad>());
    return AsOpaque<CTextObject>(m_Quads.back().get());
}

CScriptedVideo& CRecordingControllerPresentation::Sprite(int nPlayer, ECursorSprite eRole)
{
    // Roles from charging on are shared: player 1 asking for charging gets player 0's video, named
    // "P0:charging".
    const int nOwner = eRole >= CURSOR_SPRITE_CHARGING ? 0 : nPlayer;
    std::unique_ptr<CScriptedVideo>& pSprite = m_Sprites[{nOwner, static_cast<int>(eRole)}];
    if (!pSprite)
    {
        pSprite = std::make_unique<CScriptedVideo>(
            "P" + std::to_string(nOwner) + ":" + kRoleNames[static_cast<int>(eRole)], m_fSpriteDuration);
    }
    return *pSprite;
}

CRecordingControllerPresentation::TQuad& CRecordingControllerPresentation::Of(const CTextObject* pQuad)
{
    // Compares addresses only, so a null or foreign pointer is never dereferenced and ends in the
    // throw.
    for (const std::unique_ptr<TQuad>& pOwned : m_Quads)
    {
        if (pOwned.get() == AsRecord<TQuad>(pQuad))
            return *pOwned;
    }
    throw std::logic_error("not a cursor quad of this fake");
}

CTempSprite* CRecordingControllerBillboard::Popup(const TBillboardPlacement& placement)
{
    m_Popups.push_back(std::make_unique<TBillboardPlacement>(placement));
    return AsOpaque<CTempSprite>(m_Popups.back().get());
}

TBillboardPlacement& CRecordingControllerBillboard::Of(const CTempSprite* pSprite)
{
    for (const std::unique_ptr<TBillboardPlacement>& pOwned : m_Popups)
    {
        if (pOwned.get() == AsRecord<TBillboardPlacement>(pSprite))
            return *pOwned;
    }
    throw std::logic_error("not a popup of this fake");
}
