// The stars of the score boards and the celebration shows that follow them.
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/GameVideo.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/RandomUnitVector3.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/StuntSprites.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed by star number, 0 to 2, as is kStarTexts.
constexpr int kStarSounds[kBoardStarCount] = {60, 61, 62};
constexpr int kStarTexts[kBoardStarCount] = {LS_ONE_STAR_EARNED, LS_TWO_STARS_EARNED, LS_THREE_STARS_EARNED};
constexpr float kStarMessageSeconds = 2.0f;
constexpr float kKeepGoingSeconds = 1.5f;
constexpr int kStarMessagePriority = 1;
constexpr int kStuntIconSpriteKind = 9;
constexpr float kAwesomeSeconds = 3.0f;
constexpr float kAwesomeTimeScale = 0.05f;
constexpr unsigned kAwesomeRampIn = 15;
constexpr unsigned kAwesomeRampOut = 5;
constexpr unsigned kAwesomeHold = 150;
constexpr float kAwesomeSpriteDepth = 10.0f;
constexpr float kAwesomeSpriteLife = 1.7f;
constexpr float kAwesomeSpriteFade = 0.5f;
constexpr int kAwesomeSpriteKind = 6;
constexpr float kBarSwingPerTick = 0.25f;
constexpr float kOrbitDistance = 800.0f;
constexpr int kSoundAwesome = 46;
constexpr int kSoundAwesomeJingle = 108;
constexpr int kSoundAwesomeEnd = 111;
constexpr int kSoundAwesomeTick = 112;
constexpr int kSoundComboBarStep = 94;
constexpr int kIntroCueAwesome = 30;
// EmitShowSpray emits for x from 0 up to, but not including, this value.
constexpr float kSprayEnd = 0.85f;
constexpr float kSprayRate = 4800.0f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kHalfPi = 1.5707964f;
constexpr std::uint32_t kSprayColor = 0xFFFF1E50;
constexpr std::uint32_t kStarsSprayColor = 0xFF14960F;

CGameScene* Scene()
{
    // May be null, so the CScoreBoard methods below check it before they touch the scene.
    return gGlobalPointerToScene;
}

void SetBlur(float fAmount)
{
    if (gGlobalGameManager)
        gGlobalGameManager->m_fBlurAmount = fAmount;
}

// A scene without a sprite list counts as having none of the kind.
int SpritesOfKind(const CGameScene& scene, int nKind)
{
    return scene.m_pSprites ? scene.m_pSprites->CountOfKind(nKind) : 0;
}

// The count the stars are judged on, by the event's target type.
unsigned StarCount(const CGameScene& scene)
{
    // Without level data the type falls back to 0.
    const int nType = scene.m_pLevelData ? scene.m_pLevelData->m_nTargetType : 0;
    // The result is unsigned, so a plain subtraction would wrap to a huge count and light all
    // stars. With 3 stunts and 5 icons the answer is 0.
    const auto above = [](int a, int b) { return a > b ? static_cast<unsigned>(a - b) : 0u; };
    switch (nType)
    {
    case 2:
        // Icon sprites still alive are held back from the count, as RenderComboBar does for the
        // digits while the event runs: multiplier 5 with 2 icons counts as 3. The tracker is
        // dereferenced unchecked; UpdateStars has already returned if there is none.
        return above(scene.m_pStuntTracker->GetMultiplier(), SpritesOfKind(scene, kStuntIconSpriteKind));
    case 3:
        return static_cast<unsigned>(std::max(0, scene.m_anAttemptCounters[kAttemptCounter]));
    case 4:
    case GAME_MODE_DIZ_EDUVOR_ORUZIVOZ:
        // A count of 0 earns no star except the free first one that EvaluateStarProgress grants
        // when s1 is 0 and both other targets are set.
        return 0;
    case GAME_MODE_MASTER_SHOTS:
    case GAME_MODE_FREESTYLE:
        return above(scene.m_nStuntsPerformed, SpritesOfKind(scene, kStuntIconSpriteKind));
    default:
        return static_cast<unsigned>(std::max(0, scene.m_nScore));
    }
}

// The share of a third between two targets; a third without width counts full once reached.
float ThirdShare(float a, float fLow, float fHigh)
{
    // Guards the division below against a zero or negative width.
    if (fHigh <= fLow)
        return a >= fHigh ? 1.0f : 0.0f;
    // Not capped above: 600 between 200 and 400 gives 2.0, which is how the bar value can exceed
    // 1.
    return (a - fLow) / (fHigh - fLow);
}

bool IsNewClipPlayback(const CGameScene& scene)
{
    // A true result also guarantees that m_pRecorder is set; UpdateStars relies on this when it
    // calls FindEventNow.
    return scene.m_bSharedClip && scene.m_bPlaying && scene.m_pRecorder &&
           scene.m_pRecorder->IsVersionAbove0D();
}

// Queues two messages from one template. AddMessage stores a copy and places it behind messages of
// equal priority, so the template can be reused and the star text stays ahead of the keep-going
// text.
void QueueStarMessages(CScoreBoard& board, int nStar)
{
    CBoardMessage message;
    message.m_nPriority = kStarMessagePriority;
    // The largest float keeps the message from expiring while it waits behind others in the queue.
    message.m_fLife = FLT_MAX;
    message.SetText(GetLocalizedStringsBank().GetString(kStarTexts[nStar]));
    message.m_fDisplayTime = kStarMessageSeconds;
    board.AddMessage(message, kTickerQueue);
    message.SetText(GetLocalizedStringsBank().GetString(LS_KEEP_GOING));
    message.m_fDisplayTime = kKeepGoingSeconds;
    board.AddMessage(message, kTickerQueue);
}

void BumpComboQuietly(CGameScene& scene)
{
    if (scene.m_pStuntTracker)
        scene.m_pStuntTracker->BumpCombo(0.0f);
}
} // namespace

TStarProgress EvaluateStarProgress(unsigned a, unsigned s1, unsigned s2, unsigned s3)
{
    TStarProgress progress;
    const float fA = static_cast<float>(a);
    const float f1 = static_cast<float>(s1);
    const float f2 = static_cast<float>(s2);
    const float f3 = static_cast<float>(s3);
    constexpr float kThird = 1.0f / 3.0f;
    if (s1 > 0)
    {
        if (a < s1)
        {
            progress.fBar = fA / f1 / 3.0f;
            return progress;
        }
        progress.abEarned[0] = 1;
        // When s2 is not above s1 this test fails at once, so reaching s1 earns the second star in
        // the same step.
        if (a < s2)
        {
            progress.fBar = ThirdShare(fA, f1, f2) / 3.0f + kThird;
            return progress;
        }
    }
    else
    {
        // Without a first target both others must be set; otherwise the event has no stars and the
        // bar stays at 0.
        if (s2 == 0 || s3 == 0)
            return progress;
        // The first star is free here, so the bar starts at one third. With s2 = 200, a count of
        // 50 gives (0.25 + 1) / 3 = 0.417.
        progress.abEarned[0] = 1;
        if (a < s2)
        {
            progress.fBar = (fA / f2 + 1.0f) / 3.0f;
            return progress;
        }
    }
    progress.abEarned[1] = 1;
    progress.fBar = ThirdShare(fA, f2, f3) / 3.0f + 2.0f * kThird;
    // Compared as integers, apart from the bar, so float rounding of large scores cannot light the
    // star early.
    progress.abEarned[2] = a >= s3 ? 1 : 0;
    return progress;
}

// The lit state lives in each star's text object, and comparing it with the fresh progress finds
// the moment a star is gained or lost. A count that drops puts the star out again, and regaining
// it repeats its sound and messages.
float CScoreBoard::UpdateStars()
{
    CGameScene* pScene = Scene();
    if (!pScene || !pScene->m_pStuntTracker)
        return 0.0f;
    CGameScene& scene = *pScene;
    const CGameLevelData* pLevel = scene.m_pLevelData;
    const unsigned s1 = pLevel ? static_cast<unsigned>(pLevel->m_nScoreTarget[0]) : 0u;
    const unsigned s2 = pLevel ? static_cast<unsigned>(pLevel->m_nScoreTarget[1]) : 0u;
    const unsigned s3 = pLevel ? static_cast<unsigned>(pLevel->m_nScoreTarget[2]) : 0u;
    const TStarProgress progress = EvaluateStarProgress(StarCount(scene), s1, s2, s3);
    CGameTimer& awesome = gGameTimers[kTimerComboBar];
    for (int g = 0; g < kBoardStarCount; ++g)
    {
        CTextObject* pStar = m_apStars[g];
        CVideoWrapper* pVideo = m_apStarVideos[g];
        const int bLit = pStar ? pStar->m_bActivated : 0;
        if (progress.abEarned[g] && !bLit && pStar)
        {
            pStar->m_bActivated = 1;
            pStar->m_fVideoStartTime = GameClockNow();
            // A first star that comes free, with no target of its own, lights without sound or
            // messages.
            if (!(g == 0 && s1 == 0))
            {
                PlaySceneSound(kStarSounds[g], 1.0f, 1.0f);
                QueueStarMessages(*this, g);
            }
            // A star gained while recording or playing back starts the show just for a shared
            // clip; live play has no such limit.
            const bool bLiveOrLevelClip = (!scene.m_bRecording && !scene.m_bPlaying) || scene.m_bSharedClip;
            if (g == 2 && !IsNewClipPlayback(scene) && !awesome.m_bActive && bLiveOrLevelClip)
                StartAwesomeShow();
        }
        // In this kind of playback the show follows the event that StartAwesomeShow recorded, not
        // the star, so it starts where it did in the recording. This stands outside the star
        // checks and works even without a star object.
        if (g == 2 && IsNewClipPlayback(scene) && !awesome.m_bActive &&
            scene.m_pRecorder->FindEventNow(CLIP_EVENT_SCORE_BOARDS, 0))
            StartAwesomeShow();
        if (!pStar)
            continue;
        if (!progress.abEarned[g])
        {
            // The frame test also rewinds a video that has moved although its star is not lit.
            if (pStar->m_bActivated || (pVideo && pVideo->GetCurrentFrame() != 0))
            {
                pStar->m_bActivated = 0;
                if (pVideo)
                    pVideo->SetTime(0.0f);
            }
        }
        else if (pVideo)
        {
            // The time is set from the game clock on every update, so the video keeps step with
            // the game rather than running by itself.
            pVideo->SetTime(GameClockNow() - pStar->m_fVideoStartTime);
        }
    }
    return progress.fBar;
}

void CScoreBoard::StartAwesomeShow()
{
    CGameScene* pScene = Scene();
    if (!pScene)
        return;
    CGameScene& scene = *pScene;
    // Stores the start in a shared clip so that UpdateStars can find it on playback.
    if (scene.m_bRecording && scene.m_pRecorder && scene.m_bSharedClip)
    {
        CRecorderEvent event(CLIP_EVENT_SCORE_BOARDS, 0u, 0u);
        scene.m_pRecorder->RecordEvent(event);
    }
    gGameTimers[kTimerComboBar].Start(kAwesomeSeconds, 1);
    // Master shots gets the timer and the jingle, but no slow motion, sprite or camera move.
    if (scene.m_nGameMode != GAME_MODE_MASTER_SHOTS)
    {
        if (scene.m_bSlowMotion)
        {
            // Slow motion already running is extended rather than restarted: the smaller scale
            // wins, so the show cannot speed the scene up.
            scene.m_fSlowScale = std::min(scene.m_fSlowScale, kAwesomeTimeScale);
            scene.m_nSlowHold = kAwesomeHold;
            // Moves the frame counter back to the end of the ramp-in at most. With a ramp-in of
            // 15, frame 60 becomes 15 and frame 8 stays.
            scene.m_nSlowFrame = std::min(scene.m_nSlowFrame, scene.m_nSlowRampIn);
            scene.m_nSlowRampOut = kAwesomeRampOut;
        }
        else
        {
            scene.SetSlowMotion(kAwesomeTimeScale, kAwesomeRampIn, kAwesomeRampOut, kAwesomeHold);
        }
        // Stays null without a sprite service, and then the camera is left alone.
        CTempSprite* pSprite = nullptr;
        if (IStuntSprites* pSprites = GetStuntSprites())
        {
            TStuntSprite sprite;
            sprite.pTexture =
                gGlobalGameManager ? gGlobalGameManager->m_apSharedTextures[kSharedBlackTexture] : nullptr;
            const D3DXVECTOR2& vAt = m_aBoards[kBoardStars].vCentre;
            sprite.vPos = D3DXVECTOR3(vAt.x, vAt.y, kAwesomeSpriteDepth);
            sprite.fLife = kAwesomeSpriteLife;
            sprite.fFade = kAwesomeSpriteFade;
            sprite.nKind = kAwesomeSpriteKind;
            pSprite = pSprites->CreateSprite(sprite);
        }
        PlaySceneSound(kSoundAwesome, 1.0f, 0.9f + 0.2f * DCR_GetRandomUnit());
        if (scene.m_pCamera && pSprite)
        {
            scene.m_pCamera->FocusOnSprite(pSprite);
            scene.m_pCamera->SetOrbitDistance(kOrbitDistance);
        }
    }
    if ((scene.m_nGameMode == GAME_MODE_FREESTYLE || scene.m_nGameMode == GAME_MODE_COMBO_RUSH) &&
        scene.m_pLevelIntro)
        scene.m_pLevelIntro->PlaySoundCue(kIntroCueAwesome);
    PlaySceneSound(kSoundAwesomeJingle, 1.0f, 1.0f);
}

// Runs both shows from their timers. They are independent and may overlap; the return value
// concerns the second one alone.
int CScoreBoard::UpdateShows()
{
    CGameScene* pScene = Scene();
    if (!pScene)
        return 0;
    CGameScene& scene = *pScene;
    // Must be set before EmitShowSpray, which does nothing without an emitter. The rates are
    // cleared on every call, so the emitter falls silent as soon as no show sprays.
    m_pShowEmitter = &scene.m_PopEmitter;
    m_pShowEmitter->m_fRate = 0.0f;
    m_pShowEmitter->m_fRateSpread = 0.0f;

    CGameTimer& awesome = gGameTimers[kTimerComboBar];
    if (awesome.IsStarted())
    {
        const float t = awesome.GetTimePastEnd();
        if (awesome.CheckDone())
            PlaySceneSound(kSoundAwesomeEnd, 1.0f, 1.0f);
        if (t > 1e-6f && t < 1.5f)
        {
            BumpComboQuietly(scene);
            SetBlur(0.75f);
        }
        // Half speed stretches the spray: x reaches kSprayEnd, 0.85, when t is 2.0, so it lasts
        // from 0.3 to 2.0.
        if (t > 0.3f)
            EmitShowSpray((t - 0.3f) * 0.5f, kBoardStunts);
        // Ten marks, from 0.15 to 1.5 seconds.
        for (int i = 1; i <= 10; ++i)
        {
            if (awesome.HasPassed(static_cast<float>(i) * 0.15f))
                PlaySceneSound(kSoundAwesomeTick, 0.7f, 1.0f);
        }
        awesome.UpdateElapsed();
    }

    CGameTimer& bar = gGameTimers[kTimerScoreBoard];
    if (!bar.IsStarted())
        return 0;
    const float e = bar.GetElapsedTime();
    if (e < 0.1f)
    {
        const bool bOrbiting = scene.m_pCamera && scene.m_pCamera->GetMode() == kCameraModeSpriteFocus;
        // The 20 marks lie 0.005 seconds apart and fill the first 0.1 seconds. An update may span
        // several of them, so the loop visits all marks up to the elapsed time: at e = 0.017 it
        // looks at i = 0 to 3.
        for (int i = 0; i < 20 && static_cast<float>(i) * 0.005f <= e; ++i)
        {
            if (bar.HasPassed(static_cast<float>(i) * 0.005f) && bOrbiting)
            {
                // Each tick swings the orbiting camera a little further round the sprite.
                scene.m_pCamera->AimAtFocusSprite(static_cast<float>(i) * kBarSwingPerTick, 1.0f);
                PlaySceneSound(kSoundComboBarStep, 1.0f, 1.0f + 0.2f * static_cast<float>(i));
            }
            if (bar.HasPassed((static_cast<float>(i) + 0.5f) * 0.05f))
            {
                SetBlur(0.0f);
                BumpComboQuietly(scene);
            }
        }
        SetBlur(0.35f);
    }
    else
    {
        // Time since the opening 0.1 seconds. Unlike in the other show it drives the spray
        // unscaled, so the spray ends at e = 0.95 while the blur holds until 1.6.
        const float v = e - 0.1f;
        if (v < 1.5f)
        {
            BumpComboQuietly(scene);
            SetBlur(0.75f);
        }
        EmitShowSpray(v, kBoardStunts);
    }
    return bar.UpdateElapsed();
}

void CScoreBoard::EmitShowSpray(float x, int nBoard)
{
    CGameScene* pScene = Scene();
    if (!pScene || !m_pShowEmitter || nBoard < 0 || nBoard >= kBoardCount)
        return;
    x = std::clamp(x, 0.0f, kSprayEnd);
    // Returning here leaves the rate at the 0 set by UpdateShows.
    if (x >= kSprayEnd)
        return;
    // Four full swings per unit of x, so about 3.4 over the whole spray.
    const float w = FastSin(x * kTwoPi * 4.0f);
    const D3DXVECTOR2 vStart = m_aBoards[nBoard].vCentre;
    const D3DXVECTOR2 vLevel((pScene->m_fLeft + pScene->m_fRight) * 0.5f,
                             (pScene->m_fBottom + pScene->m_fTop) * 0.5f);
    D3DXVECTOR2 d = vLevel - vStart;
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y);
    // A board exactly at the level's centre has no direction to it, so the spray goes along
    // positive y instead of dividing by zero.
    d = fLength > 0.0f ? d / fLength : D3DXVECTOR2(0.0f, 1.0f);
    // At most 0.314 radians, or 18 degrees, to either side.
    const float fTurn = -w * kHalfPi * 0.2f;
    const float c = std::cos(fTurn);
    const float s = std::sin(fTurn);
    const D3DXVECTOR2 vDir(d.x * c - d.y * s, d.x * s + d.y * c);
    const float fSpeed = vDir.y > 0.0f ? 2400.0f : 1200.0f;
    const std::uint32_t dwBase = nBoard == kBoardStars ? kStarsSprayColor : kSprayColor;
    m_pShowEmitter->m_fRate = kSprayRate;
    // 4800 / 60 = 80 particles per call, whatever the frame time, so the density depends on how
    // often this is called.
    const int n = static_cast<int>(kSprayRate * (1.0f / 60.0f));
    for (int i = 0; i < n; ++i)
    {
        const float fSpeedShare = 0.8f + 0.4f * DCR_GetRandomUnit();
        const D3DXVECTOR3 vVel(vDir.x * fSpeed * fSpeedShare, vDir.y * fSpeed * fSpeedShare, 0.0f);
        const float fWhite = DCR_GetRandomUnit();
        // Squaring favours the base colour: a random 0.5 blends just 0.25 towards white.
        const float fBlend = fWhite * fWhite;
        std::uint32_t dwColor = 0;
        // Mixes byte by byte. With a blend of 0.25, 0x1E (30) becomes 30 + 225 * 0.25 = 86.25,
        // stored as 86; a channel already at 255, such as the alpha of both base colours, stays
        // there.
        for (int k = 0; k < 4; ++k)
        {
            const float fChannel = static_cast<float>((dwBase >> (8 * k)) & 0xFFu);
            const float fMixed = fChannel + (255.0f - fChannel) * fBlend;
            dwColor |= static_cast<std::uint32_t>(fMixed + 0.5f) << (8 * k);
        }
        m_pShowEmitter->m_Color = dwColor;
        m_pShowEmitter->EmitParticle(D3DXVECTOR3(vStart.x, vStart.y, 0.0f), vVel, DCR_GetRandomUnitVector3(),
                                     0);
    }
}
