/*
 * Turns the player's points into a named rank and animates a bar towards it. The constructors read
 * the ranks and FinishReading makes the list searchable. Each Update looks up the true rank
 * (m_nRankBase, m_nProgress, m_nRemaining), then CountUp moves the separate m_nShown values
 * towards it one point at a time. PlaceLayers, UpdateAlpha and UpdateIndicatorIdle follow in that
 * order, since the layers are placed from the values just counted. The tick timer is a global one:
 * it paces both the counting and the smooth fill between two points.
 */
#include "powder/GUI/RankBar.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLText.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{

// The count-up ticks and the indicator's idle animation.
constexpr int kTimerTicks = 63;
constexpr int kTimerIndicatorIdle = 65;
constexpr int kSoundTicker = 198;
constexpr int kSoundHit = 199;
constexpr int kUnlockPopularityUp = 11;
constexpr float kTickSeconds = 0.05f;
constexpr float kRankUpPause = 1.0f;
// Must stay the inverse of kTickSeconds (1 / 0.05 = 20); otherwise the fill between two ticks
// would jump when the next point is counted.
constexpr float kPointsPerSecond = 20.0f;
constexpr float kPulseAfterChange = 1.5f;
constexpr float kPulseStep = 0.02f;
constexpr float kBarScale = 0.62f;
constexpr float kFillFrom = 0.08f;
constexpr float kFillTo = 0.832f;
constexpr float kHiddenAlpha = 1e-6f;
constexpr int kLayerStartX = 366;
constexpr int kShowOffState = GMS_SHOW_OFF;

struct TLayout
{
    int nBarX;
    int nBarY;
    int nFillLeft;
    int nFillRight;
    int nNumberX;
};
// Layout 1 is layout 0 moved by 130 to the right and 321 up. The fill is 155 wide in both (570 -
// 415 and 700 - 545).
constexpr TLayout kLayouts[2] = {{500, 459, 415, 570, 583}, {630, 138, 545, 700, 713}};

// Shared by all bars: exchange returns the old value, so only the first unsorted list in the
// process is logged.
std::atomic<bool> gUnsortedLogged{false};

bool IsBarWanted(int nState)
{
    switch (nState)
    {
    case GMS_SHOW_OFF:
    case GMS_LEVELS:
    case GMS_STAGES:
    case GMS_EVENTS:
    case GMS_SCORE:
    case GMS_TUTORIAL_SCORE:
        return true;
    default:
        return false;
    }
}

// The tick timer has reached its end: one point each 0.05 s makes twenty a second, so the next tick
// counts from this frame, not the one after.
bool HasReachedEnd(const CGameTimer& timer)
{
    return timer.IsStarted() && timer.m_nEndFrame != INT_MAX && timer.GetTimePastEnd() >= 0.0f;
}

// Converts a layer position from the range -1 to 1 into reference pixels; x = 0 gives half the
// reference width.
float PixelX(const CGUILayer& layer)
{
    return (layer.m_vPosition.x + 1.0f) * (kGUIReferenceWidth / 2.0f);
}

} // namespace

CRankBar::CRankBar()
{
    SetLayout(0);
    if (gGlobalGameManager)
    {
        CXMLParser parser;
        parser.SetCallback(this);
        const String path = gGlobalGameManager->m_strXMLFolder + "Ranks.XML";
        parser.ParseFile(path.c_str());
    }
    // Runs even when nothing was parsed, because FindRank needs at least one entry.
    FinishReading();
}

CRankBar::CRankBar(const void* pDocument, std::size_t nSize)
{
    SetLayout(0);
    CXMLParser parser;
    parser.SetCallback(this);
    parser.ParseBuffer(pDocument, nSize);
    FinishReading();
}

CRankBar::~CRankBar()
{
    // The held ticker voice would otherwise outlive the bar that has to stop it.
    StopTicker();
    for (CGUILayer** ppLayer : {&m_pBackLayer, &m_pFillLayer, &m_pIndicatorLayer})
    {
        CGUILayer::Destroy(*ppLayer);
        *ppLayer = nullptr;
    }
    ReleaseTextureHandle(&m_pBackTexture);
    ReleaseTextureHandle(&m_pFillTexture);
}

int CRankBar::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes, int count)
{
    if (!MatchXMLName("Rank", name, nameLength))
        return 0;
    const TXMLAttribute* pValue = FindXMLAttribute("Value", attributes, count);
    const TXMLAttribute* pName = FindXMLAttribute("Name", attributes, count);
    const long value = pValue ? pValue->GetLong(0) : 0;
    String rankName;
    if (pName)
        XMLTextToString(pName->m_pValue, pName->m_nValueLength, rankName);
    // Values are limited to 0 through 0x7FFFFFFF, so no rank can begin at kUnset. A missing Value
    // counts as 0. Name and value are always added together, as both arrays share one index.
    m_aRankValues.Add(static_cast<std::uint32_t>(std::clamp<long>(value, 0, 0x7FFFFFFF)));
    m_aRankNames.Add(rankName);
    return 0;
}

// A list the search can always answer from: sorted by value, never empty (points below the first
// rank count as its start).
void CRankBar::FinishReading()
{
    const int n = m_aRankValues.GetSize();
    // Sorts indices instead of the values, so the names can follow. Values 100, 0, 50 give the
    // order 1, 2, 0 and so the lists 0, 50, 100 with their own names. The stable sort keeps ranks
    // of equal value in file order.
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    const auto byValue = [this](int a, int b) { return m_aRankValues[a] < m_aRankValues[b]; };
    if (!std::is_sorted(order.begin(), order.end(), byValue))
    {
        if (!gUnsortedLogged.exchange(true))
            DEBUG_LOG_AT("Ranks.XML lists its ranks out of order; they are sorted by Value");
        std::stable_sort(order.begin(), order.end(), byValue);
        DynArray<std::uint32_t> values;
        DynArray<String> names;
        for (int i : order)
        {
            values.Add(m_aRankValues[i]);
            names.Add(m_aRankNames[i]);
        }
        m_aRankValues = values;
        m_aRankNames = names;
    }
    if (m_aRankValues.IsEmpty())
    {
        m_aRankValues.Add(0);
        m_aRankNames.Add(String());
    }
}

void CRankBar::SetLayout(int nLayout)
{
    // Every number other than 1 selects layout 0, so the table can't be read out of range.
    const TLayout& layout = kLayouts[nLayout == 1 ? 1 : 0];
    m_nLayout = nLayout == 1 ? 1 : 0;
    m_nBarX = layout.nBarX;
    m_nBarY = layout.nBarY;
    m_nFillLeft = layout.nFillLeft;
    m_nFillRight = layout.nFillRight;
    m_nNumberX = layout.nNumberX;
}

void CRankBar::Initialize()
{
    CGameManager* pManager = gGlobalGameManager;
    GameMenu* pMenu = GetGameMenu();
    if (pManager)
    {
        pManager->LoadGUITexture("Stage/Fame Bar Back.dds", &m_pBackTexture, 1);
        pManager->LoadGUITexture("Stage/Fame Bar Orange.dds", &m_pFillTexture, 1);
    }
    const struct
    {
        CGUILayer** ppLayer;
        CTextureHandle* pTexture;
        float fScale;
    } layers[] = {{&m_pBackLayer, m_pBackTexture, kBarScale},
                  {&m_pFillLayer, m_pFillTexture, kBarScale},
                  {&m_pIndicatorLayer, nullptr, 1.0f}};
    for (const auto& layer : layers)
    {
        CGUILayer* pLayer = *layer.ppLayer = CGUILayer::Create();
        // A layer that couldn't be made stays null; PlaceLayers, UpdateAlpha and Render test for
        // that.
        if (!pLayer)
            continue;
        // The indicator is the one layer that shows a video clip in place of a texture.
        if (layer.ppLayer == &m_pIndicatorLayer)
            pLayer->SetVideoObject(pMenu ? pMenu->GetClip(GUICLIP_STAR_TROPHY) : nullptr, 1);
        else
            pLayer->SetTexture(layer.pTexture);
        pLayer->SetPixelCentre(kLayerStartX, m_nBarY, layer.fScale);
        pLayer->SetColor(0xFFFFFFFFu);
        pLayer->Hide();
    }
}

std::uint32_t CRankBar::CurrentPoints()
{
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return 0;
    // Zero progress points are a valid answer. Only a missing profile or a negative count falls
    // back to the manager's rank points, which are raised to at least 0.
    if (const IUserInformation* pProfile = pManager->GetUserInfo();
        pProfile && pProfile->GetProgressPoints() >= 0)
        return static_cast<std::uint32_t>(pProfile->GetProgressPoints());
    return static_cast<std::uint32_t>(std::max(pManager->m_nRankPoints, 0));
}

// Takes the last rank whose value is not above the points. With ranks at 0, 100 and 250, 120
// points stop the search at 250 and give threshold 100, progress 20 and remaining 130. If no value
// is greater, i keeps its start value, the top rank, which reports 0 for both progress and
// remaining.
CRankBar::TRank CRankBar::FindRank(std::uint32_t nPoints) const
{
    const int n = m_aRankValues.GetSize();
    int i = n - 1;
    for (int k = 0; k < n; ++k)
    {
        if (nPoints < m_aRankValues[k])
        {
            i = std::max(k - 1, 0);
            break;
        }
    }
    TRank rank;
    rank.nThreshold = m_aRankValues[i];
    // Points below the first rank would wrap around in unsigned arithmetic, so their progress is
    // set to 0.
    rank.nProgress = nPoints >= rank.nThreshold ? nPoints - rank.nThreshold : 0;
    rank.name = m_aRankNames[i];
    if (i < n - 1)
        rank.nRemaining = m_aRankValues[i + 1] - rank.nThreshold - rank.nProgress;
    else
    {
        rank.bTopRank = 1;
        rank.nProgress = 0;
    }
    return rank;
}

void CRankBar::Snap()
{
    m_nShownBase = m_nRankBase;
    m_nShownProgress = m_nProgress;
    // Progress plus remaining is the whole width of the rank, 20 + 130 = 150 in a rank from 100 to
    // 250. It is 0 in the top rank, which FillFraction handles.
    m_nShownTotal = m_nProgress + m_nRemaining;
    m_sShownName = m_sRankName;
    m_fPulse = kPulseAfterChange;
}

// Jumps to the current points without counting, and unlike Update adds no unlock event even if the
// rank has risen.
void CRankBar::Refresh()
{
    const TRank rank = FindRank(CurrentPoints());
    m_nRankBase = rank.nThreshold;
    m_nProgress = rank.nProgress;
    m_nRemaining = rank.nRemaining;
    m_sRankName = rank.name;
    m_bTopRank = rank.bTopRank;
    StopTicker();
    Snap();
}

void CRankBar::Update()
{
    // Kept before the lookup overwrites it, as the comparison below needs the rank of the last
    // Update or Refresh.
    const std::uint32_t previous = m_nRankBase;
    const TRank rank = FindRank(CurrentPoints());
    m_nRankBase = rank.nThreshold;
    m_nProgress = rank.nProgress;
    m_nRemaining = rank.nRemaining;
    m_sRankName = rank.name;
    m_bTopRank = rank.bTopRank;
    // The first Update after construction has no earlier rank and so reports no rise. An unlock
    // event that is already there isn't added twice.
    if (previous != kUnset && previous < m_nRankBase && gGlobalGameManager)
    {
        if (IUserInformation* pProfile = gGlobalGameManager->GetUserInfo();
            pProfile && !pProfile->HasUnlockEvent(kUnlockPopularityUp, -1, -1))
            pProfile->AddUnlockEvent(kUnlockPopularityUp, -1, -1);
    }
    // Counting only goes upwards. The display snaps on its first use, when the rank has fallen,
    // and when points were lost within the same rank.
    if (m_nShownBase == kUnset || m_nShownBase > m_nRankBase ||
        (m_nShownBase == m_nRankBase && m_nShownProgress > m_nProgress))
    {
        StopTicker();
        Snap();
    }
    CountUp();
    PlaceLayers();
    UpdateAlpha();
    UpdateIndicatorIdle();
}

void CRankBar::CountUp()
{
    CGameTimer& timer = gGameTimers[kTimerTicks];
    // The rank has changed: first the old bar is counted to its end, then the display switches.
    // From 95 of 100 it takes five ticks to reach 100, then the new rank starts at 0. The switch
    // goes straight to the current rank, so ranks passed in between aren't shown.
    if (m_nShownBase != m_nRankBase)
    {
        if (!timer.IsStarted())
            timer.Start(kTickSeconds, 1);
        if (!HasReachedEnd(timer))
            return;
        if (m_nShownProgress < m_nShownTotal)
        {
            ++m_nShownProgress;
            Tick();
            return;
        }
        // Silences the ticker for the pause; the first Tick in the new rank starts it again.
        StopTicker();
        m_nShownBase = m_nRankBase;
        m_nShownProgress = 0;
        m_nShownTotal = m_nProgress + m_nRemaining;
        m_sShownName = m_sRankName;
        // The pause uses the tick timer itself, so the branch for an unchanged rank below waits
        // the full second before it counts its first point.
        timer.Start(kRankUpPause, 1);
        PlaySceneSound(kSoundHit, 1.0f, 1.0f);
        return;
    }
    if (m_nShownProgress < m_nProgress)
    {
        if (!timer.IsStarted())
            timer.Start(kTickSeconds, 1);
        if (HasReachedEnd(timer))
        {
            ++m_nShownProgress;
            Tick();
        }
        return;
    }
    // The display has caught up. The held sound also marks that a count was running, so this
    // happens once at its end and not in every idle frame.
    if (m_pTickerSound)
    {
        StopTicker();
        m_fPulse = kPulseAfterChange;
    }
}

void CRankBar::Tick()
{
    // Restarted for each point, so the next one is due a full tick later; the sound is started
    // only once and held.
    gGameTimers[kTimerTicks].Start(kTickSeconds, 1);
    m_fPulse += kPulseStep;
    if (!m_pTickerSound)
        m_pTickerSound = HoldSceneSound(kSoundTicker, 1.0f, 1.0f);
}

void CRankBar::StopTicker()
{
    if (m_pTickerSound)
        StopAndReleaseVoice(m_pTickerSound);
}

float CRankBar::FillFraction() const
{
    // The top rank has a total of 0; returning a full bar also avoids the division by zero.
    if (m_nShownTotal == 0)
        return 1.0f;
    float f = static_cast<float>(m_nShownProgress) / static_cast<float>(m_nShownTotal);
    const CGameTimer& timer = gGameTimers[kTimerTicks];
    // Adds the part of the next point that has already elapsed, so the bar moves smoothly between
    // ticks. At 20 of 150 and 0.025 s this is 20.5 / 150. The clamp keeps the lead to one point,
    // also during the one-second pause after a rank-up.
    if (timer.IsStarted() && !HasReachedEnd(timer))
        f += std::clamp(kPointsPerSecond * timer.GetElapsedTime(), 0.0f, 1.0f) /
             static_cast<float>(m_nShownTotal);
    return std::min(f, 1.0f);
}

void CRankBar::PlaceLayers()
{
    if (!m_pBackLayer || !m_pFillLayer || !m_pIndicatorLayer)
        return;
    const float span = static_cast<float>(m_nFillRight - m_nFillLeft);
    const float xf = static_cast<float>(m_nFillLeft) + span * FillFraction();
    // A running animation gets a new target only after 0.1 s; restarting it every frame would keep
    // it at its beginning.
    if (!m_pIndicatorLayer->m_bAnimating || m_pIndicatorLayer->m_fAnimTime > 0.1f)
    {
        const float distance = std::fabs(PixelX(*m_pIndicatorLayer) - xf);
        // The factor grows with the distance still to go: 20 pixels give 1.6, and from 50 pixels
        // on it stays at 2.5.
        m_pIndicatorLayer->AnimateToPixelCentre(static_cast<int>(std::lround(xf)), m_nBarY + 1,
                                                1.0f + std::min(1.5f, 0.03f * distance), 0.5f);
    }
    m_pBackLayer->SetPixelCentre(m_nBarX, m_nBarY, kBarScale);
    m_pFillLayer->SetPixelCentre(m_nBarX, m_nBarY, kBarScale);
    // The fill follows the star's present position and not the target, so its edge stays with the
    // star. The clamp matters at the start, when the star stands at 366, left of the fill's
    // beginning.
    const float u =
        std::clamp((PixelX(*m_pIndicatorLayer) - static_cast<float>(m_nFillLeft)) / span, 0.0f, 1.0f);
    m_pFillLayer->SetHorizontalFill(u, kFillFrom, kFillTo);
    m_pBackLayer->Show();
    m_pFillLayer->Show();
    m_pIndicatorLayer->Show();
}

void CRankBar::UpdateAlpha()
{
    const GameMenu* pMenu = GetGameMenu();
    const float dt = GUIFrameTime();
    if (pMenu)
    {
        // During a transition the target state decides. If it doesn't want the bar, the fade-out
        // starts at once; if it does, the alpha holds still and rises only after the transition.
        // At 5 per second a full fade-out takes 0.2 s.
        const int state = pMenu->m_bTransition ? pMenu->m_eNextState : pMenu->m_eState;
        if (IsBarWanted(state) && !pMenu->m_bTransition)
            m_fAlpha += pMenu->GetMenuAlpha() * dt;
        else if (!IsBarWanted(state))
            m_fAlpha -= 5.0f * dt;
    }
    else
        m_fAlpha -= 5.0f * dt;
    m_fAlpha = std::clamp(m_fAlpha, 0.0f, 1.0f);
    const D3DCOLOR dwColor = WithAlphaFactor(GetGUIPaletteRGB(kGUIColorWhite), m_fAlpha);
    for (CGUILayer* pLayer : {m_pBackLayer, m_pFillLayer, m_pIndicatorLayer})
    {
        if (pLayer)
            pLayer->SetColor(dwColor);
    }
}

void CRankBar::UpdateIndicatorIdle()
{
    if (m_fAlpha <= kHiddenAlpha || !m_pIndicatorLayer)
        return;
    CGameTimer& timer = gGameTimers[kTimerIndicatorIdle];
    // The next wait is drawn only when no clip is playing; a random value of 0.5 gives 6.5
    // seconds.
    if (!timer.IsStarted() && !m_pIndicatorLayer->m_bPlaying)
        timer.Start(3.0f + 7.0f * DCR_GetRandomUnit(), 1);
    if (timer.IsStarted() && timer.IsExpired())
    {
        m_pIndicatorLayer->PlayVideo(0, 0);
        // Without the reset the expired timer would start the clip again every frame.
        timer.Reset();
    }
    m_pIndicatorLayer->Update();
}

void CRankBar::Render()
{
    const GameMenu* pMenu = GetGameMenu();
    if (m_fAlpha < kHiddenAlpha)
    {
        // The bar returns to layout 0 only while it is invisible and neither the current nor the
        // next state is Show Off, so it is never seen jumping between its two places.
        if (m_nLayout == 1 && pMenu && pMenu->m_eNextState != kShowOffState &&
            pMenu->m_eState != kShowOffState)
            SetLayout(0);
        return;
    }
    // In the top rank there is nothing left to fill, so the layers are left out and only the texts
    // are drawn.
    if (!m_bTopRank)
    {
        for (CGUILayer* pLayer : {m_pBackLayer, m_pFillLayer, m_pIndicatorLayer})
        {
            if (pLayer)
                pLayer->Render(1.0f);
        }
    }
    DrawTexts();
}
