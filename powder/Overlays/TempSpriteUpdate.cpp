// The per-update step of the temporary sprites: ageing, video time, pop-in, following, spin, and the
// two movements (a stunt icon's flight into the HUD, a slide in and out from above or below).
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kFrameTime = kGameFrameTime;
constexpr int kFlightSound = 54;
constexpr float kHurriedFlight = 0.5f;
constexpr float kHurryStep = 0.025f;
constexpr float kSlideDistance = 300.0f;
constexpr float kGlowFloor = 0.25f;
// Where an icon flies when the HUD has no target for it: a little up and to the right.
const D3DXVECTOR3 kNoTargetOffset(5.0f, 80.0f, 0.0f);

// The scene's time advance of this update: its substeps of the physics step, or in the editor's edit
// mode one step when a single step was asked for and none otherwise.
float SceneAdvance(const CGameScene& scene)
{
    if (scene.m_bEditMode)
        return scene.m_bSingleStep ? scene.m_fStepTime : 0.0f;
    return static_cast<float>(scene.m_nSubsteps) * scene.m_fStepTime;
}

bool IsVideoSynced(const CTempSprite& sprite)
{
    return sprite.GetVideo() && sprite.m_bVideoSynced;
}

// When the round is over in Master Shots or in the level's last round, icons cut their flight short.
bool ShouldHurry(const CGameScene& scene)
{
    if (!scene.m_bRoundOver)
        return false;
    const bool bLastRound =
        scene.m_Rounds.GetSize() > 0 && scene.m_nCurrentRound >= scene.m_Rounds.GetSize() - 1;
    return scene.m_nGameMode == GAME_MODE_MASTER_SHOTS || bLastRound;
}

D3DXVECTOR3 FlightTarget(const CGameScene* pScene, const CTempSprite& sprite)
{
    const CGameHUD* pHUD = pScene ? pScene->m_pHUD : nullptr;
    D3DXVECTOR3 vTarget;
    bool bFound = false;
    if (pHUD && (pHUD->m_bHasComboPanel || pHUD->m_bHasOlympicsPanel))
        bFound = pHUD->GetStuntIconPosition(nullptr, vTarget);
    else if (pHUD && pHUD->m_bHasMasterShotMarkers)
        bFound = pHUD->GetStuntIconPosition(sprite.GetTexture(), vTarget);
    if (!bFound)
        return sprite.m_vStart + kNoTargetOffset;
    // The icon keeps its depth: the list stays sorted.
    vTarget.z = sprite.m_vStart.z;
    return vTarget;
}

void PlaceTextObject(CTempSprite& sprite)
{
    if (sprite.m_pTextObject)
        sprite.m_pTextObject->SetPosition(sprite.m_vPosition, nullptr);
}
} // namespace

void CTempSpriteList::Update()
{
    // By index: a sprite made during the pass (a HUD reaction) is appended or inserted safely.
    for (int i = 0; i < m_Sprites.GetSize(); ++i)
    {
        CTempSprite& sprite = *m_Sprites[i];
        if (sprite.m_fLife >= 0.0f)
            UpdateOne(sprite);
    }
}

void CTempSpriteList::UpdateOne(CTempSprite& sprite)
{
    const bool bWasFinal = sprite.m_fFadeTime > sprite.m_fLife;
    const bool bSynced = IsVideoSynced(sprite);
    const CGameScene* pScene = gGlobalPointerToScene;
    if (sprite.m_dwFlags & kSpriteSkipAgeing)
        sprite.m_dwFlags &= ~kSpriteSkipAgeing;
    else
    {
        const bool bGameClock = (sprite.m_dwFlags & kSpriteGameClock) || bSynced;
        const float dt = bGameClock ? kFrameTime : (pScene ? SceneAdvance(*pScene) : kFrameTime);
        sprite.m_fAge += dt;
        sprite.m_fLife -= dt;
        sprite.m_vPosition.y += sprite.m_fRise * dt;
        sprite.m_fSize += sprite.m_fGrowth * dt;
    }
    if (CVideoWrapper* pVideo = sprite.GetVideo())
    {
        if (bSynced)
            pVideo->SetTime(sprite.m_fAge);
        pVideo->Update(1);
    }
    float fScale = sprite.m_fSize;
    if ((sprite.m_dwFlags & kSpritePopIn) && sprite.m_fAge < sprite.m_fFadeIn)
    {
        const float t = sprite.m_fAge / sprite.m_fFadeIn;
        const float s = 1.0f - (3.0f * t * t - 2.0f * t * t * t);
        fScale = sprite.m_fSize * (1.0f + 2.0f * s);
        sprite.m_fGlow = s;
    }
    sprite.m_fShownScale = fScale;
    if (sprite.m_pTextObject)
        sprite.m_pTextObject->m_fScale = fScale;
    if ((sprite.m_dwFlags & kSpriteFollowsGroup) && sprite.m_pFollowedGroup)
    {
        sprite.m_vPosition.x = sprite.m_pFollowedGroup->m_vCentre.x;
        sprite.m_vPosition.y = sprite.m_pFollowedGroup->m_vCentre.y;
    }
    if ((sprite.m_dwFlags & kSpriteFollowsSprite) && sprite.m_pFollowedSprite)
    {
        sprite.m_vPosition.x = sprite.m_pFollowedSprite->m_vPosition.x;
        sprite.m_vPosition.y = sprite.m_pFollowedSprite->m_vPosition.y;
    }
    if (sprite.m_dwFlags & kSpriteSpin)
        sprite.SetRotationAxis(D3DXVECTOR2(std::cos(sprite.m_fAge), -std::sin(sprite.m_fAge)));
    if (sprite.m_dwFlags & kSpriteFliesToHUD)
        Fly(sprite, bWasFinal);
    else if (sprite.m_dwFlags & kSpriteVerticalSlide)
        Slide(sprite);
    sprite.m_fGlow = std::clamp(sprite.m_fGlow - kFrameTime, 0.0f, 1.0f);
    if (sprite.m_dwFlags & kSpriteGlowFloor)
        sprite.m_fGlow = std::max(sprite.m_fGlow, kGlowFloor);
}

void CTempSpriteList::Fly(CTempSprite& sprite, bool bWasFinal)
{
    // Made under an open popup, the icon waits on the nearly stopped scene clock until it closes.
    if (!GetActiveBillboardSprite())
        sprite.m_dwFlags |= kSpriteGameClock;
    const CGameScene* pScene = gGlobalPointerToScene;
    if (pScene && ShouldHurry(*pScene))
    {
        if (sprite.m_fLife > sprite.m_fFadeTime)
        {
            sprite.m_fFadeTime = kHurriedFlight;
            sprite.m_fLife = kHurriedFlight;
        }
        else if (sprite.m_fLife > kHurriedFlight)
        {
            sprite.m_fFadeTime -= kHurryStep;
            sprite.m_fLife -= kHurryStep;
        }
    }
    if (!(sprite.m_fFadeTime > sprite.m_fLife))
        return;
    if (!bWasFinal)
    {
        PlaySceneSound(kFlightSound, 1.0f, 0.8f + 0.4f * DCR_GetRandomUnit());
        sprite.m_vStart = sprite.m_vPosition;
    }
    const D3DXVECTOR3 vTarget = FlightTarget(pScene, sprite);
    D3DXVECTOR3 vToTarget = vTarget - sprite.m_vPosition;
    const float d = D3DXVec3Length(&vToTarget);
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &vToTarget);
    D3DXVECTOR3 p(n.y, -n.x, 0.0f);
    D3DXVec3Normalize(&p, &p);
    const D3DXVECTOR3 vZero(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 vTangent = (n + p) * (-2.0f * d);
    // Clamped: the update that ends the flight leaves the icon on its target, not past it.
    const float s =
        sprite.m_fFadeTime > 0.0f ? std::clamp(1.0f - sprite.m_fLife / sprite.m_fFadeTime, 0.0f, 1.0f) : 1.0f;
    D3DXVec3Hermite(&sprite.m_vPosition, &sprite.m_vStart, &vZero, &vTarget, &vTangent, s);
    PlaceTextObject(sprite);
    sprite.m_fGlow = 1.0f;
}

void CTempSpriteList::Slide(CTempSprite& sprite)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const float fMiddle = pScene ? (pScene->m_fBottom + pScene->m_fTop) * 0.5f : 0.0f;
    const float fFar =
        sprite.m_vStart.y < fMiddle ? sprite.m_vStart.y - kSlideDistance : sprite.m_vStart.y + kSlideDistance;
    const float t = sprite.m_fFadeTime > sprite.m_fLife ? sprite.m_fLife : sprite.m_fAge;
    const float s = sprite.m_fFadeTime > 0.0f ? std::clamp(1.0f - t / sprite.m_fFadeTime, 0.0f, 1.0f) : 0.0f;
    const D3DXVECTOR3 vZero(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 vFar(sprite.m_vStart.x, fFar, sprite.m_vStart.z);
    D3DXVec3Hermite(&sprite.m_vPosition, &sprite.m_vStart, &vZero, &vFar, &vZero, s);
    PlaceTextObject(sprite);
}
