// The combo panel of training, Freestyle and Combo Rush events: the panel clip played in parts (its
// intro, a combo's start, a stunt's bump, a combo's end), the icon of the last arrived stunt with a
// pulse, the stunt count and, in Combo Rush, the window's clock and the multiplier.
#include "coreengine/Graphics/Text/DirectTextPass.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/HUDParts.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
// The counter's text drawn every frame: a prefix and the count in decimal (no printf and no
// allocation on this path).
struct TCountText
{
    // The buffer is zeroed before this body runs and to_chars writes no terminator, so the last
    // byte is kept out of its range to end the string. The longest text, "x" and a ten-digit
    // count, takes 11 of the 16 bytes.
    TCountText(const char* pszPrefix, unsigned nCount)
    {
        const std::size_t nPrefix = std::strlen(pszPrefix);
        std::memcpy(szText, pszPrefix, nPrefix);
        std::to_chars(szText + nPrefix, szText + sizeof(szText) - 1, nCount);
    }
    char szText[16] = {};
};

// The panel clip's markers and the parts played between them.
constexpr unsigned kPanelMarkers[] = {30, 35, 55, 60, 80, 95, 115};
// These values are indices into kPanelMarkers, not frames: kBumpStart (3) is frame 60 and kBumpEnd
// (4) is frame 80. Changing the order of the markers means changing these too.
constexpr int kIntroEnd = 0;
constexpr int kComboStart = 1;
constexpr int kComboStarted = 2;
constexpr int kBumpStart = 3;
constexpr int kBumpEnd = 4;
constexpr int kComboEnd = 5;
// A bump plays only once the panel has played past its combo start.
constexpr int kBumpAfterFrame = 54;
constexpr int kEmptyStuntIcon = 16;
constexpr D3DCOLOR kTransparentWhite = 0x00FFFFFFu;
constexpr float kTextScale = 0.0012f;
constexpr int kCentredText = 0x1400;

float PulseOf(float fElapsed)
{
    return std::max(0.0f, 1.0f - 10.0f * std::fabs(fElapsed - 0.1f));
}

bool IsComboRush()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return pScene && pScene->m_nGameMode == GAME_MODE_COMBO_RUSH;
}

// A result other than null also proves that the scene exists, which UpdateComboPanel relies on
// when it reads the scene time.
const CScoreCombo* RunningCombo()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const CScoreCombo* pTracker = pScene ? pScene->m_pStuntTracker : nullptr;
    return pTracker && pTracker->m_bComboActive ? pTracker : nullptr;
}

CGUILayer* MakeLayer()
{
    CGUILayer* pLayer = CGUILayer::Create();
    // The layer starts with zero alpha, so it is invisible until BlendHUDLayer has raised it over
    // several updates.
    if (pLayer)
        pLayer->m_dwColor = kTransparentWhite;
    return pLayer;
}
} // namespace

void CGameHUD::BuildComboPanel()
{
    m_bHasComboPanel = 1;
    if (CGameManager* pManager = gGlobalGameManager)
    {
        pManager->LoadGUIVideo("HUD/Combo_Panel.bik", &m_pComboPanelVideo, 0, 0, 1);
        pManager->LoadGUIVideo("HUD/Combo_Counter.bik", &m_pComboCounterVideo, 0, 0, 1);
    }
    m_pComboPanelLayer = MakeLayer();
    if (m_pComboPanelLayer)
    {
        m_pComboPanelLayer->SetVideoObject(m_pComboPanelVideo, 1);
        // The markers have to be in place before a segment end is set, because that call names a
        // marker by its index. The intro then ends at the first one, frame 30.
        for (unsigned frame : kPanelMarkers)
            m_pComboPanelLayer->AddVideoMarker(frame, 0);
        m_pComboPanelLayer->PlayVideo(0, 0);
        m_pComboPanelLayer->SetVideoSegmentEnd(kIntroEnd, 0);
    }
    m_pComboCounterLayer = MakeLayer();
    if (m_pComboCounterLayer)
    {
        m_pComboCounterLayer->SetVideoObject(m_pComboCounterVideo, 1);
        // The counter's time is set from the combo window; it never advances by itself.
        m_pComboCounterLayer->m_fSpeed = 0.0f;
        m_pComboCounterLayer->PlayVideo(0, 0);
    }
    m_pComboIconLayer = MakeLayer();
    if (m_pComboIconLayer && gGlobalGameManager)
        m_pComboIconLayer->SetTexture(gGlobalGameManager->GetHUDStuntIcon(kEmptyStuntIcon));
    // The count draws with the effect the panel's pictures have just used, instead of opening the
    // font's own every frame.
    if (!m_pCounterText)
        m_pCounterText = MakeHUDText();
    if (m_pCounterText)
        m_pCounterText->KeepGlyphQuads(GetGUIEffect(), kGUIPlainPictureTechnique);
    m_fComboTimerValue = 0.0f;
}

// Both arguments are marker indices. The callers pass neighbouring markers, such as 3 and 4 for
// the bump, so the next marker and the segment end agree.
void CGameHUD::PlayComboPart(int nFrom, int nTo)
{
    if (!m_pComboPanelLayer)
        return;
    m_pComboPanelLayer->PlayVideoSegment(static_cast<unsigned>(nFrom), 0);
    m_pComboPanelLayer->PlayToNextMarker(0);
    m_pComboPanelLayer->SetVideoSegmentEnd(static_cast<unsigned>(nTo), 0);
}

void CGameHUD::UpdateComboPanel()
{
    const bool live = IsLive();
    for (CGUILayer* pLayer : {m_pComboPanelLayer, m_pComboCounterLayer, m_pComboIconLayer})
        BlendHUDLayer(pLayer, live);
    const CGameScene* pScene = gGlobalPointerToScene;
    const int performed = pScene ? pScene->m_nStuntsPerformed : 0;
    // Stunts whose icons are still flying are not counted yet: 5 performed with 2 in flight shows
    // 3. The difference is clamped before the cast, as a negative one would wrap to a huge
    // unsigned count.
    const auto count = static_cast<std::uint32_t>(std::max(0, performed - FlyingIconCount()));
    float target = 0.0f;
    const int segment = m_pComboPanelLayer ? m_pComboPanelLayer->GetCurrentVideoSegment() : -1;
    // Resting after the intro or after a combo's end means the start part may play next. The
    // segment is read once, before any part is started below.
    const bool restingAtPart = segment == kIntroEnd || segment == kComboEnd;
    if (IsComboRush())
    {
        const CScoreCombo* pCombo = RunningCombo();
        if (!pCombo)
        {
            const bool playing = m_pComboPanelLayer && m_pComboPanelLayer->m_bPlaying;
            // The end part waits until the current part has stopped, and is not played again once
            // the panel rests.
            if (!playing && !restingAtPart)
                PlayComboPart(kBumpEnd, kComboEnd);
            m_fComboTimerValue = 0.0f;
        }
        else
        {
            if (restingAtPart)
                PlayComboPart(kComboStart, kComboStarted);
            // The share of the combo window already used: 1 second after m_fComboTime with a
            // window of 4 seconds gives 0.25. A window of zero or less gives 0 and avoids the
            // division.
            target =
                gComboWindow > 0.0f ? (pScene->m_fSceneTime - pCombo->m_fComboTime) / gComboWindow : 0.0f;
        }
    }
    // A higher count means that an icon has landed: the pulse timer restarts, the clock goes back
    // to 0 and the bump may play. A lower count only updates the stored value below. While the
    // clock is behind its target it closes a fifth of the gap per update, from 0 to 0.05 for a
    // target of 0.25. When it is ahead, it is not pulled back but creeps on at half speed and
    // stays below 1, until a landing icon or the combo's end resets it.
    if (m_nArrivedStunts < count)
    {
        gGameTimers[kTimerHUD1].Reset();
        gGameTimers[kTimerHUD1].Start(0.0f, 1);
        m_fComboTimerValue = 0.0f;
        if (m_pComboPanelVideo && m_pComboPanelVideo->GetCurrentFrame() > kBumpAfterFrame)
            PlayComboPart(kBumpStart, kBumpEnd);
    }
    else if (m_fComboTimerValue <= target)
        m_fComboTimerValue += 0.2f * (target - m_fComboTimerValue);
    else if (pScene && m_fComboTimerValue < 1.0f - pScene->m_fStepTime)
        m_fComboTimerValue += 0.5f * pScene->m_fStepTime;
    // Stored only after the comparison above, which needs the count of the previous update.
    m_nArrivedStunts = count;
    if (IsComboRush() && m_pComboCounterVideo)
    {
        // The clock value is a share of the clip, so 0.25 shows the picture a quarter of the way
        // through.
        m_pComboCounterVideo->SetTime(m_pComboCounterVideo->GetDuration() * m_fComboTimerValue);
        m_pComboCounterVideo->Update(0);
    }
    if (m_pComboPanelLayer)
        m_pComboPanelLayer->Update();
}

void CGameHUD::DrawComboPanel()
{
    if (m_pComboPanelLayer)
    {
        m_pComboPanelLayer->SetPixelPosition(0, 0, 1.0f, 0, 0);
        m_pComboPanelLayer->Render(1.0f);
    }
    const float pulse = PulseOf(GetTimerElapsedSeconds(gGameTimers, kTimerHUD1));
    if (m_pComboIconLayer)
    {
        // The icon grows from scale 0.5 to 0.56 at the peak of the pulse, 0.1 seconds after a
        // stunt's icon has landed.
        m_pComboIconLayer->SetPixelPosition(50, 51, 0.5f + 0.06f * Smoothstep(pulse), 0, 1);
        m_pComboIconLayer->Render(1.0f);
    }
    const bool rushCombo = IsComboRush() && RunningCombo();
    if (rushCombo && m_pComboCounterLayer)
    {
        m_pComboCounterLayer->SetPixelPosition(2, 3, 1.0f, 0, 0);
        m_pComboCounterLayer->Render(1.0f);
    }
    if (!m_pText)
        return;
    // The multiplier counts up as the stunt icons land.
    const CScoreCombo* pCombo = rushCombo ? RunningCombo() : nullptr;
    const int m = pCombo && pCombo->m_bComboRush && pCombo->m_nComboCount >= 1 ? pCombo->m_nComboCount : 1;
    const int flying = pCombo ? FlyingIconCount() : 0;
    // Icons in flight are taken off the multiplier as well: a combo of 4 with 1 icon flying shows
    // x3. Nothing is shown while all of the combo's icons are still on their way.
    const bool multiplier = pCombo && flying <= m && m - flying > 0;
    CTextObject& counter = m_pCounterText ? *m_pCounterText : *m_pText;
    // With the multiplier two texts the font draws share one pass of it.
    std::optional<CDirectTextPass> pass;
    if (multiplier && !counter.KeepsGlyphQuads())
        pass.emplace(*m_pText);
    D3DCOLOR colour = 0;
    counter.SetColor(*GetGUIColor(&colour, kGUIColorCounter, m_fFade));
    DrawText(counter, TCountText("", m_nArrivedStunts).szText, 120, 48, kTextScale, kCentredText);
    if (!multiplier)
        return;
    // The colour is set again here because the counter may be this same text object, when
    // m_pCounterText is null.
    m_pText->SetColor(*GetGUIColor(&colour, kGUIColorOwnRow, m_fFade));
    DrawText(TCountText("x", static_cast<unsigned>(m - flying)).szText, 180, 48, kTextScale, kCentredText);
}

void CGameHUD::DrawComboGlow()
{
    if (!m_pComboIconLayer)
        return;
    const float pulse = PulseOf(GetTimerElapsedSeconds(gGameTimers, kTimerHUD1));
    // The glow borrows the icon's layer for a second drawing, so the layer's colour is kept and
    // put back; otherwise the dimmed alpha would stay on the icon. With a stored alpha of 200 and
    // a pulse of 0.5 the glow is drawn at alpha 100.
    const D3DCOLOR stored = m_pComboIconLayer->m_dwColor;
    m_pComboIconLayer->SetPixelPosition(46, 51, 0.5f + 0.06f * pulse, 0, 1);
    const auto alpha = static_cast<D3DCOLOR>(static_cast<float>(stored >> 24) * pulse);
    m_pComboIconLayer->SetColor((alpha << 24) | 0x00FFFFFFu);
    m_pComboIconLayer->Render(1.0f);
    m_pComboIconLayer->SetColor(stored);
}
