#pragma once

#include "powder/Clips/ClipGameLink.h"

class CEventRecorder;
class CGameManager;
class CMemoryStream;

// What a game clip needs of the game, answered by the game manager: the selected theme, stage and
// event, its data folder, the current level's stored CRC, and the player's stunt and talent flags.
// During a playback the clip's flags take the place of the player's (ProfileHasTalent and
// ProfileHasStunt answer from them) until RestorePlayerFlags. Without a game manager the place is
// 0, 0, 0, the data folder the engine's and the level the scene's.
class CGameClipLink final : public IClipGameLink
{
public:
    // Installs itself; the link before comes back when it goes.
    CGameClipLink();
    ~CGameClipLink() override;
    CGameClipLink(const CGameClipLink&) = delete;
    CGameClipLink& operator=(const CGameClipLink&) = delete;

    TClipPlace GetPlace() const override;
    String GetDataFolder() const override;
    bool GetLevelCRC(std::uint32_t* pCRC) const override;
    TClipProfileFlags GetProfileFlags() const override;
    void SwapInClipFlags(const TClipProfileFlags& clipFlags) override;
    void RestorePlayerFlags() override;

    // The player's flags kept while a clip's answer (the clip-playback overlay gives them back).
    const TClipProfileFlags& GetKeptPlayerFlags() const { return m_PlayerFlags; }
    bool AreClipFlagsIn() const { return m_bClipFlagsIn; }

private:
    TClipProfileFlags m_PlayerFlags;
    TClipProfileFlags m_ClipFlags;
    bool m_bClipFlagsIn = false;
    IClipGameLink* m_pPrevious = nullptr;
};

// The game manager's link while it runs (the booted manager makes one); null otherwise.
void InstallGameClipLink();
void RemoveGameClipLink();

// A clip from the bytes (a download, a full recording) cued for the next whole-level playback: the
// game manager's cued clip is replaced when the bytes hold a clip of the current level with events;
// 1 then, else 0 with the cued clip gone.
int LoadGameClip(CGameManager& manager, CMemoryStream& stream);
// The cued clip, handed over (the manager holds none afterwards); null when none is cued.
CEventRecorder* TakeCuedGameClip(CGameManager& manager);
