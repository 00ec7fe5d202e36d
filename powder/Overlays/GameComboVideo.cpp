/*
 * Finds a loaded combo clip by its base name, loads it into the game manager's one big-combo
 * player and puts that player on screen as a temporary sprite. SwitchTo chooses the clip and
 * ShowAsTempSprite shows whatever the player holds, so a new clip needs the switch first.
 */
#include "powder/Overlays/GameComboVideo.h"

#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"

#include <cctype>
#include <cstring>

namespace
{
// "Combos/Big" names "Combos/Big_en.zvd" and "Combos/Big.zvd", not "Combos/Bigger.zvd".
bool NamesFile(const char* pszName, const String& file)
{
    const std::size_t nLength = std::strlen(pszName);
    const char* pszFile = file.c_str();
    // Also keeps the reads below in bounds: index nLength is at worst the file name's terminator.
    if (!pszFile || std::strlen(pszFile) < nLength)
        return false;
    for (std::size_t i = 0; i < nLength; ++i)
    {
        if (std::tolower(static_cast<unsigned char>(pszName[i])) !=
            std::tolower(static_cast<unsigned char>(pszFile[i])))
            return false;
    }
    // "Combos/Big" has 10 characters, so index 10 decides: '_' or '.' passes, the 'g' of
    // "Combos/Bigger.zvd" does not.
    const char cNext = pszFile[nLength];
    return cNext == '\0' || cNext == '_' || cNext == '.';
}
} // namespace

CVideoWrapper* CGameComboVideo::FindVideo(const char* pszVideo) const
{
    if (!pszVideo)
        return nullptr;
    for (CVideoWrapper* pVideo : m_Manager.m_apBigComboVideos)
    {
        if (pVideo && NamesFile(pszVideo, pVideo->GetFileName()))
            return pVideo;
    }
    CVideoWrapper* pChained = m_Manager.m_pChainedComboVideo;
    return pChained && NamesFile(pszVideo, pChained->GetFileName()) ? pChained : nullptr;
}

void CGameComboVideo::SwitchTo(const char* pszVideo)
{
    CVideoWrapper* pPlayer = m_Manager.m_pBigComboPlayer;
    // With no player or an unknown name, the player keeps its present clip.
    if (CVideoWrapper* pVideo = pPlayer ? FindVideo(pszVideo) : nullptr)
        pPlayer->CreateInstance(pVideo, 0);
}

void CGameComboVideo::ShowAsTempSprite(const TComboVideoSprite& sprite)
{
    CVideoWrapper* pPlayer = m_Manager.m_pBigComboPlayer;
    if (!pPlayer || !CurrentSpriteList())
        return;
    auto* pSprite = new CTempSprite(pPlayer, sprite.vPos, sprite.fLife, sprite.fSize, sprite.fFadeTime, 0.0f);
    pSprite->m_nUserValue = sprite.nUserValue;
    pSprite->m_fRise = sprite.fRise;
    pSprite->m_bVideoSynced = sprite.nVideoFlag;
    pSprite->SetKind(sprite.nKind);
}
