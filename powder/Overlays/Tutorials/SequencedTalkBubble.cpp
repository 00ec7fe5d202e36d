/*
 * Runs a talk bubble that types out its text at a steady rate, speaks it in voice lines and can
 * hold the game until it closes. Start stamps the manager's frame counter, and the typed length is
 * worked out from that stamp instead of being counted up. Update fades the bubble and speaks the
 * next piece when the voice timer runs out, while the draw passes show it at the lower of two
 * alphas. A bubble that holds the game must go through Close, which ends the slow motion and the
 * pause sprite that HoldGame set up.
 */
#include "powder/Overlays/Tutorials/SequencedTalkBubble.h"

#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/XML/XMLWriter.h"
#include "coreengine/math/Random.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Bodies/ActionEnvelope.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Clips/RecorderEvent.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/TutorialQueries.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"
#include "powder/Overlays/Tutorials/TutorialDraw.h"
#include "powder/Overlays/Tutorials/TutorialFiring.h"
#include "powder/Overlays/Tutorials/TutorialText.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

namespace
{

// The typing speed: characters per second of 60 frames.
constexpr std::int64_t kTypedPerSecond = 32;
constexpr std::int64_t kFramesPerSecond = 60;
// Alpha gained or lost in one Update: a full fade from 0 to 255 takes 32 of them.
constexpr int kFadeStep = 8;
// Worth 3200 typed characters (6000 * 32 / 60), more than the 2039 units a round's text may hold.
constexpr std::int64_t kHurryFrames = 6000;
// A pausing bubble holds the game at a hundredth of its speed until it closes.
constexpr float kHoldTimeScale = 0.01f;
constexpr unsigned kHoldRamp = 15;
constexpr unsigned kHoldFrames = 123456789;
constexpr float kPauseSpriteDepth = 25.0f;
constexpr float kPauseSpriteFade = 0.5f;
constexpr float kCameraCloser = 300.0f;
constexpr float kSlowPitch = 0.8f;
constexpr int kWordsPerVoiceLine = 4;
constexpr D3DCOLOR kMovieLabelColour = 0xFFFF80D0u;

constexpr int kSoundSenseiShout = 169;
constexpr int kSoundSenseiQuestion = 171;
constexpr int kSoundSenseiMumble = 170;
constexpr int kSoundSenseiMumbleToo = 168;
constexpr int kSoundOtherSpeaker = 172;

constexpr const char* kLipPatterns[] = {"5252252552",       "941578956", "Baagguuaa.",
                                        "BBHaai Boouuddaa", "3344222",   "Diaou Diaout"};

int ManagerFrame()
{
    return gGlobalGameManager ? gGlobalGameManager->m_nFrameCount : 0;
}

// A target without an override colour gets one sound whatever it says. For the others the
// exclamation mark is looked for first, so a piece with both marks is shouted; a piece with
// neither picks one of two mumbles at random.
int SoundFor(const CPowderGroup& target, const String& piece)
{
    if (!target.HasOverrideColor())
        return kSoundOtherSpeaker;
    if (piece.Find('!') >= 0)
        return kSoundSenseiShout;
    if (piece.Find('?') >= 0)
        return kSoundSenseiQuestion;
    return DCR_GetRangedInteger(2) == 0 ? kSoundSenseiMumble : kSoundSenseiMumbleToo;
}

bool IsKeyboardOnlyPopup()
{
    const CBillboardManager* pBillboards = GetBillboardManagerIfExists();
    return pBillboards && pBillboards->IsKeyboardOnlyPopupOpen();
}

} // namespace

// Variants past the end wrap round, so 7 gives entry 1. Negative ones are caught first, because
// their remainder could be a negative index, and take the last entry.
const char* LipPattern(int nVariant)
{
    return nVariant < 0 ? kLipPatterns[5] : kLipPatterns[nVariant % 6];
}

bool CSequencedTalkBubble::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CTalkBubble::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    m_nSequenceId = in.Int("SequenceID", kNoSequenceId);
    m_bPauseWhile = in.Int("PauseWhile", 0);
    m_bStayWhilePlay = in.Int("StayWhilePlay", 0);
    return in.Ok();
}

// The results are combined with &= so that the later parts are still attempted after a failure,
// and a single 0 makes the whole result 0.
int CSequencedTalkBubble::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = writer.AddAttribute("SeqTalkBubble", "1");
    bOk &= WriteBubble(writer);
    bOk &= WriteSequence(writer);
    return bOk;
}

int CSequencedTalkBubble::WriteSequence(CXMLWriter& writer) const
{
    int bOk = WriteIntAttribute(writer, "SequenceID", m_nSequenceId);
    bOk &= WriteIntAttribute(writer, "PauseWhile", m_bPauseWhile);
    bOk &= WriteIntAttribute(writer, "StayWhilePlay", m_bStayWhilePlay);
    return bOk;
}

// Works the count out from the frames since the start: 90 frames give 48 characters, and a text of
// 40 is then complete. Asking also sets m_bFullyTyped, which Update and Hurry read; an empty text
// is complete at once.
int CSequencedTalkBubble::TypedCharacters(int nLength)
{
    // In 64 bits: a closed bubble's start frame lies as far in the past as an int allows.
    const std::int64_t nFrames = static_cast<std::int64_t>(ManagerFrame()) - m_nStartFrame;
    const std::int64_t nTyped = std::max<std::int64_t>(0, nFrames * kTypedPerSecond / kFramesPerSecond);
    if (nTyped >= nLength)
    {
        m_bFullyTyped = 1;
        return nLength;
    }
    return static_cast<int>(nTyped);
}

// Two fades meet here, the scene's in m_Color and the bubble's own in m_FadeColor. The lower one
// wins, so either can hide the bubble: 200 and 64 give 64.
std::uint32_t CSequencedTalkBubble::ShownAlpha() const
{
    return std::min(m_Color.m_dwColor >> 24, m_FadeColor.m_dwColor >> 24);
}

void CSequencedTalkBubble::DrawFaded()
{
    const std::uint32_t dwAlpha = ShownAlpha();
    if (dwAlpha == 0 && !m_bStarted)
        return;
    const std::uint32_t dwKept = m_Color.m_dwColor >> 24;
    const bool bFirst = m_pBody == nullptr;
    SetElementAlpha(dwAlpha);
    DrawBubble();
    // The first draw makes the colour anew; otherwise the element keeps the alpha the scene gave it.
    SetElementAlpha(bFirst ? 0 : dwKept);
}

bool CSequencedTalkBubble::ShowsEditorLabel() const
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return IsTargetEditorOn() && pScene && TutorialsWatchPlay(*pScene);
}

void CSequencedTalkBubble::Render(float)
{
    if (ShowsEditorLabel())
    {
        String label;
        label.Format("MovieBubble #%d", m_nSequenceId);
        PrintEditorLabel(m_vPos, label.c_str(), kMovieLabelColour);
        return;
    }
    DrawFaded();
}

void CSequencedTalkBubble::RenderOverlay(float)
{
    const std::uint32_t dwAlpha = ShownAlpha();
    if ((dwAlpha == 0 && !m_bStarted) || m_nDrawCounter == 0 || !m_pBody || !m_pTarget || !m_pTarget->m_pFace)
        return;
    // Black over the glow, so that nothing glows through the bubble.
    m_pBody->SetColor(dwAlpha << 24);
    const D3DXVECTOR2 P = m_pTarget->m_pFace->m_vCenter + m_vFaceOffset;
    DrawInLevel(*m_pBody, D3DXVECTOR3(P.x, P.y, 25.0f), m_pBody->m_fScale, nullptr);
}

void CSequencedTalkBubble::Update()
{
    // Looked up again in each update; a started bubble left without a target closes, which also
    // lets go of a held game.
    FindTarget();
    if (!m_pTarget)
    {
        if (m_bStarted)
            Close();
    }
    else if (m_bStarted)
    {
        const CGameScene* pScene = gGlobalPointerToScene;
        const float fFrame = pScene ? pScene->m_fFrameTime : 0.0f;
        // A tip waits for a click only under an open popup that is not keyboard-only, a sequenced
        // bubble whenever it is the active one.
        const bool bWaitsForClick =
            (this == FindActiveTipTalkBubble() && GetActiveBillboardSprite() && !IsKeyboardOnlyPopup()) ||
            this == FindActiveSequencedTalkBubble();
        if (m_bActive && bWaitsForClick && m_bFullyTyped)
            m_fMouseAlpha = std::clamp(m_fMouseAlpha + 2.0f * fFrame, 0.0f, 1.0f);
        if (gGameTimers.GetSize() > kVoiceLineTimer && gGameTimers[kVoiceLineTimer].CheckDone() &&
            m_nVoiceLinesLeft > 0)
        {
            // Counted down before the call, because PlayVoiceLine takes the piece's index from the
            // total minus the lines left.
            --m_nVoiceLinesLeft;
            PlayVoiceLine();
        }
    }
    // Runs with or without a target, so that a closed bubble still fades out. The sum is signed: 4
    // - 8 must clamp to 0, not wrap to a large alpha.
    const int nFade = static_cast<int>(m_FadeColor.m_dwColor >> 24) + (m_bStarted ? kFadeStep : -kFadeStep);
    m_FadeColor.m_dwColor =
        (m_FadeColor.m_dwColor & 0x00FFFFFFu) | (static_cast<std::uint32_t>(std::clamp(nFade, 0, 255)) << 24);
}

void CSequencedTalkBubble::Reset()
{
    CTalkBubble::Reset();
    if (m_bStarted)
        Close();
    m_bFullyTyped = 0;
    m_bShownOnce = 0;
}

void CSequencedTalkBubble::Start()
{
    // The showing tip goes first: its Close can end the scene's slow motion, which would undo a
    // hold this bubble had already taken.
    if (CTipTalkBubble* pOther = FindActiveTipTalkBubble())
        pOther->Close();
    CGameManager* pManager = gGlobalGameManager;
    if (pManager && pManager->m_pCrowd)
        pManager->m_pCrowd->FadeOutPlaying();
    m_bStarted = 1;
    m_bShownOnce = 1;
    m_nStartFrame = ManagerFrame();
    m_bFullyTyped = 0;
    if (!m_pTarget)
        FindTarget();
    if (m_bPauseWhile)
        HoldGame();
    if (!m_pTarget)
        return;
    // The whole-number division counts the lines after the first: 11 words give 2, so the text is
    // spoken in 3 pieces, while fewer than 4 words give 0 and a single piece.
    m_nVoiceLinesTotal = static_cast<std::uint32_t>(CountWords(m_Text.c_str()) / kWordsPerVoiceLine);
    m_nVoiceLinesLeft = m_nVoiceLinesTotal;
    m_VoiceText = m_Text;
    PlayVoiceLine();
}

void CSequencedTalkBubble::HoldGame()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    const CGameManager* pManager = gGlobalGameManager;
    if (CurrentSpriteList() && !m_pPauseSprite)
    {
        m_pPauseSprite = new CTempSprite(
            pManager ? pManager->m_apSharedTextures[kSharedBlackTexture] : nullptr,
            D3DXVECTOR3(m_vPos.x, m_vPos.y, kPauseSpriteDepth), FLT_MAX, 0.0f, kPauseSpriteFade, 0.0f);
    }
    if (CFloatingCamera* pCamera = pScene->m_pCamera)
    {
        if (m_pPauseSprite)
            pCamera->FocusOnSprite(m_pPauseSprite);
        pCamera->SetOrbitDistance(pCamera->GetOrbitReach() - kCameraCloser);
        pCamera->FollowGroup(m_pTarget, FLT_MAX);
    }
    pScene->SetSlowMotion(kHoldTimeScale, kHoldRamp, kHoldRamp, kHoldFrames);
    // Tells Close that there is a slow motion of this bubble's own to end; without a scene the
    // hold was not taken and this stays unset.
    m_bHoldsGame = 1;
}

void CSequencedTalkBubble::Close()
{
    m_bStarted = 0;
    // With the start this far back TypedCharacters returns the full length, so the bubble keeps
    // its whole text while it fades out.
    m_nStartFrame = kClosedBubbleFrame;
    CGameScene* pScene = gGlobalPointerToScene;
    // The group may have left the scene, so its pointer is only compared with the list's entries
    // until it is found there.
    if (m_pTarget && pScene && pScene->m_Groups.Find(m_pTarget) >= 0)
        m_pTarget->m_nTalkLinesLeft = kNoTalkBubble;
    // The hold ends with the bubble, also where there was no sprite list for the pause sprite.
    if (m_bPauseWhile && m_bHoldsGame)
    {
        // The sprite is not deleted here: the next step that ages it takes its life below zero,
        // and the render passes skip it from then on.
        if (m_pPauseSprite)
            m_pPauseSprite->m_fLife = 0.0f;
        m_pPauseSprite = nullptr;
        if (pScene && pScene->m_pCamera)
            pScene->m_pCamera->BeginReturn();
        if (pScene)
            pScene->EndSlowMotionHold();
    }
    m_bHoldsGame = 0;
    if (m_nKind == kTutorialSequencedTalkBubble && pScene && pScene->m_bRecording &&
        !pScene->m_bLiveDuringClip)
        pScene->m_bSnapshotRequest = 1;
}

bool CSequencedTalkBubble::Hurry()
{
    if (m_bFullyTyped)
        return false;
    // 6000 frames back types everything; a start that far back already stays where it is.
    const std::int64_t nEarlier = static_cast<std::int64_t>(m_nStartFrame) - kHurryFrames;
    m_nStartFrame = static_cast<int>(std::max<std::int64_t>(nEarlier, kClosedBubbleFrame));
    m_bFullyTyped = 1;
    return true;
}

void CSequencedTalkBubble::PlayVoiceLine()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!m_pTarget || !pScene)
        return;
    const float fPitch = pScene->m_bSlowMotion ? kSlowPitch : 1.0f;
    // Here i is the index of this piece and m the number of pieces. With 100 characters and 3
    // pieces the starts are 0, 33 and 66 with 33 characters each; truncation keeps a piece from
    // running past the end.
    const double i = static_cast<double>(m_nVoiceLinesTotal - m_nVoiceLinesLeft);
    const double m = static_cast<double>(m_nVoiceLinesTotal) + 1.0;
    const double L = static_cast<double>(CountCharacters(m_VoiceText.c_str()));
    const int nStart = static_cast<int>(L * i / m);
    const int nCount = static_cast<int>(L * (i + 1.0) / m - L * i / m);
    const String piece = MidCharacters(m_VoiceText, nStart, nCount);
    const int nSound = SoundFor(*m_pTarget, piece);

    float fSeconds = 0.0f;
    int nVariant = 0;
    IGameAudio* pAudio = GetGameAudio();
    bool bVoice = pAudio && pAudio->PlayVoiceLine(nSound, fPitch, fSeconds, nVariant);
    CEventRecorder* pRecorder = pScene->m_pRecorder;
    // During playback the recorded event replaces the sound player's answer; with no such event
    // the line counts as not spoken.
    if (pScene->m_bPlaying && pRecorder)
    {
        // The clip says how long the line was, so that the mouth moves as it did.
        const CRecorderEvent* pEvent = pRecorder->PlayNextEvent(kVoiceLineEvent);
        bVoice = pEvent != nullptr;
        if (pEvent)
        {
            fSeconds = pEvent->GetFloat(3);
            nVariant = static_cast<int>(pEvent->GetWord(4));
        }
    }
    else if (pScene->m_bRecording && pRecorder && bVoice)
    {
        CRecorderEvent event(kVoiceLineEvent, fSeconds, 0.0f);
        event.SetWord(4, static_cast<std::uint32_t>(nVariant));
        pRecorder->RecordEvent(event);
    }
    if (!bVoice)
        return;
    // This timer running out is what makes Update speak the next piece.
    if (gGameTimers.GetSize() > kVoiceLineTimer)
        gGameTimers[kVoiceLineTimer].Start(fSeconds, 1);
    m_pTarget->m_nTalkLinesLeft = static_cast<int>(m_nVoiceLinesLeft);
    m_pTarget->Say(LipPattern(nVariant), fSeconds);
    ++m_nVoiceLinesPlayed;
}
