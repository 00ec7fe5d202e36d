/*
 * Keeps a scene's sprites in depth order, ends them and deletes them. Death has two steps: a
 * negative life marks a sprite, and RemoveDead later takes it out, clears links to it, plays its
 * arrival effects and deletes it. The kill methods mark sprites and then run that same removal, so
 * they share its order of steps. Lookups walk the array from the lowest depth upwards.
 */
#include "powder/Overlays/TempSpriteList.h"

#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/math/Random.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"

#include <cfloat>

namespace
{
constexpr int kArrivalSound = 55;
// A speed close to zero, at which a video practically stands still.
constexpr float kFrozenVideoSpeed = 1e-6f;
} // namespace

CTempSpriteList* CurrentSpriteList()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->m_pSprites : nullptr;
}

CTempSpriteList::~CTempSpriteList()
{
    for (CTempSprite* pSprite : m_Sprites)
        delete pSprite;
    m_Sprites.RemoveAll();
}

// The strict comparison puts a sprite behind those of equal depth: inserting depth 2 into 1, 2, 2,
// 5 places it just before the 5. A null sprite is ignored.
void CTempSpriteList::Insert(CTempSprite* pSprite)
{
    if (!pSprite)
        return;
    for (int i = 0; i < m_Sprites.GetSize(); ++i)
    {
        if (m_Sprites[i]->m_vPosition.z > pSprite->m_vPosition.z)
        {
            m_Sprites.InsertAt(i, pSprite);
            return;
        }
    }
    m_Sprites.Add(pSprite);
}

// The sprite is taken out before its depth changes, because Insert relies on the remaining array
// being sorted. A sprite that is not listed gets the new depth but is not added.
void CTempSpriteList::ChangeDepth(CTempSprite* pSprite, float fDepth)
{
    const int nAt = m_Sprites.Find(pSprite);
    if (nAt >= 0)
        m_Sprites.RemoveAt(nAt);
    pSprite->m_vPosition.z = fDepth;
    if (nAt >= 0)
        Insert(pSprite);
}

void CTempSpriteList::ForgetLinksTo(const CTempSprite* pDead)
{
    for (CTempSprite* pOther : m_Sprites)
    {
        if (pOther->m_pAttached == pDead)
            pOther->SetAttachedObject(nullptr);
        if (pOther->m_pFollowedSprite == pDead)
            pOther->SetFollowedSprite(nullptr);
    }
}

// A life of exactly 0 survives; only a negative one is removed. The index stays put after a
// removal because the next sprite moves into it.
void CTempSpriteList::RemoveDead()
{
    for (int i = 0; i < m_Sprites.GetSize();)
    {
        CTempSprite* pDead = m_Sprites[i];
        if (pDead->m_fLife >= 0.0f)
        {
            ++i;
            continue;
        }
        // Taken out first, so nothing the arrival calls can reach it through the list.
        m_Sprites.RemoveAt(i);
        // Has to happen before the delete, so no listed sprite keeps a pointer or follow bit to
        // the one going.
        ForgetLinksTo(pDead);
        // The flag alone decides this, so a flying icon ended by Kill or KillKind also bumps the
        // combo and reaches the HUD.
        if (pDead->m_dwFlags & kSpriteFliesToHUD)
        {
            CGameScene* pScene = gGlobalPointerToScene;
            if (pScene && pScene->m_pStuntTracker)
                pScene->m_pStuntTracker->BumpCombo(0.0f);
            PlaySceneSound(kArrivalSound, 1.0f, 0.8f + 0.4f * DCR_GetRandomUnit());
            if (pScene && pScene->m_pHUD)
                pScene->m_pHUD->ShowStuntIcon(pDead->GetTexture());
        }
        // Comes last because the HUD call above still reads the sprite's texture.
        delete pDead;
    }
    if (m_Sprites.IsEmpty())
        m_Sprites.RemoveAll();
}

// Marks first and removes afterwards, so the array does not shift during the walk. RemoveDead also
// clears away sprites of other kinds that were already dead.
void CTempSpriteList::KillKind(int nKind)
{
    for (CTempSprite* pSprite : m_Sprites)
    {
        if (pSprite->m_nKind != nKind)
            continue;
        pSprite->m_fLife = -FLT_MAX;
        pSprite->ForgetLentVideo();
    }
    RemoveDead();
}

// The pointer is only compared until it is found in the list, so a sprite that has already been
// removed is ignored.
void CTempSpriteList::Kill(CTempSprite* pSprite)
{
    if (m_Sprites.Find(pSprite) < 0)
        return;
    pSprite->m_fLife = -FLT_MAX;
    pSprite->ForgetLentVideo();
    RemoveDead();
}

bool CTempSpriteList::HasKind(int nKind) const
{
    return FindKind(nKind) != nullptr;
}

int CTempSpriteList::CountOfKind(int nKind) const
{
    int n = 0;
    for (const CTempSprite* pSprite : m_Sprites)
        n += pSprite->m_nKind == nKind ? 1 : 0;
    return n;
}

// With several of the kind, the one with the lowest depth is returned, or the earliest placed
// among equals; null means none is listed.
CTempSprite* CTempSpriteList::FindKind(int nKind) const
{
    for (CTempSprite* pSprite : m_Sprites)
    {
        if (pSprite->m_nKind == nKind)
            return pSprite;
    }
    return nullptr;
}

void CTempSpriteList::DetachFromGroup(CPowderGroup* pGroup)
{
    for (CTempSprite* pSprite : m_Sprites)
    {
        if (pSprite->m_pFollowedGroup == pGroup)
        {
            pSprite->m_pFollowedGroup = nullptr;
            pSprite->m_dwFlags &= ~kSpriteFollowsGroup;
        }
    }
}

// Changes the video's speed but not the sprite's m_fVideoSpeed, from which ResumeKindVideos
// restores it. Sprites without a video are passed over.
void CTempSpriteList::PauseKindVideos(int nKind)
{
    for (CTempSprite* pSprite : m_Sprites)
    {
        if (CVideoWrapper* pVideo = pSprite->m_nKind == nKind ? pSprite->GetVideo() : nullptr)
            pVideo->SetSpeed(kFrozenVideoSpeed);
    }
}

void CTempSpriteList::ResumeKindVideos(int nKind)
{
    for (CTempSprite* pSprite : m_Sprites)
    {
        if (CVideoWrapper* pVideo = pSprite->m_nKind == nKind ? pSprite->GetVideo() : nullptr)
            pVideo->SetSpeed(pSprite->m_fVideoSpeed);
    }
}
