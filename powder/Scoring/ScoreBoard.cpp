// The score boards: their places, text objects and message queues.
#include "powder/Scoring/ScoreBoard.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Lines/LineLoader.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr int kTimersResetAtStart[] = {kTimerScoreBoardText3, kTimerScoreBoardText4, kTimerScoreBoardText1,
                                       kTimerScoreBoard, kTimerScoreBoardText2};
constexpr const char* kBoardNames[] = {"BoardTotalScore", "BoardStars", "BoardStunts"};
constexpr char kBoardEffect[] = "ScoreBoardText.fx";
constexpr char kPlainEffect[] = "BasicTextOverlay.fx";
constexpr char kMaskTexture[] = "Boards_Alpha.DDS";
constexpr std::uint32_t kTickerColor = 0xBEFFAA32;
constexpr std::uint32_t kPlainTickerColor = 0xFF006E6E;
constexpr std::uint32_t kBarColor = 0xBE56B1FE;
constexpr std::uint32_t kDigitsColor = 0xFF2E7DCD;
constexpr float kTextDepth = -4.0f;
constexpr float kInitialScale = 0.2f;
constexpr float kTransitionSeconds = 0.2f;
constexpr int kSoundScrollRight = 58;
constexpr int kSoundScrollLeft = 59;
constexpr float kScrollVolume = 0.6f;
// The last pixel's coordinates in a 1920 by 1080 picture: dividing by them sends pixel 0 to one
// edge of the layer and pixel 1919 to the other.
constexpr float kPictureWidth = 1919.0f;
constexpr float kPictureHeight = 1079.0f;
constexpr float kBoardZeroMargin = 20.0f;
constexpr float kBoardZeroDrop = 2.0f;
constexpr float kProQualificationSeconds = 30.0f;
constexpr int kNoOutline = 0;
// A board outline only has to mark a place: a stroke of two points gives a board too.
constexpr int kBoardOutlineMinPoints = 2;

CGameScene* Scene()
{
    return gGlobalPointerToScene;
}

String MapFolder()
{
    return gGlobalGameManager ? gGlobalGameManager->m_strMapFolder : String();
}

// The main layer's quad; without one, the play area it would cover.
void MainLayerFrame(D3DXVECTOR2& vCentre, D3DXVECTOR2& vHalf)
{
    const CGameScene* pScene = Scene();
    if (const CGraphicsLayer* pLayer = pScene ? pScene->GetMainLayer() : nullptr)
    {
        vCentre = D3DXVECTOR2(pLayer->GetCenter().x, pLayer->GetCenter().y);
        vHalf = D3DXVECTOR2(pLayer->GetHalfSize().x, pLayer->GetHalfSize().y);
        return;
    }
    if (!pScene)
    {
        vCentre = D3DXVECTOR2(960.0f, 540.0f);
        vHalf = D3DXVECTOR2(960.0f, 540.0f);
        return;
    }
    vCentre =
        D3DXVECTOR2((pScene->m_fLeft + pScene->m_fRight) * 0.5f, (pScene->m_fBottom + pScene->m_fTop) * 0.5f);
    vHalf = D3DXVECTOR2(std::fabs(pScene->m_fRight - pScene->m_fLeft) * 0.5f,
                        std::fabs(pScene->m_fTop - pScene->m_fBottom) * 0.5f);
}

D3DXVECTOR2 Normalised(const D3DXVECTOR2& v)
{
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y);
    return fLength > 0.0f ? D3DXVECTOR2(v.x / fLength, v.y / fLength) : D3DXVECTOR2(0.0f, 0.0f);
}

float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

CTextObject* MakeTextObject(const char* pszEffect, std::uint32_t dwColor)
{
    CTextObject* pObject = new CTextObject();
    if (!pObject)
        return nullptr;
    pObject->SetEffectByName(String(pszEffect));
    pObject->SetColor(dwColor);
    pObject->m_fScale = kInitialScale;
    const D3DXVECTOR3 vStart(500.0f, 400.0f, kTextDepth);
    pObject->SetPosition(vStart, nullptr);
    return pObject;
}

// Once the object shows its picture (its text's target, an image): over the main layer, which gives
// its corners texture coordinates in the order SetPosition lays them out.
void PlaceOnMainLayer(CTextObject* pObject)
{
    CGameScene* pScene = Scene();
    CGraphicsLayer* pMain = pScene ? pScene->GetMainLayer() : nullptr;
    if (!pObject || !pMain)
        return;
    // PlaceOnLayer is given the origin, so the position is saved before the call and set again
    // after it to keep the object where it was.
    const D3DXVECTOR3 vAt = pObject->m_vPosition;
    pObject->PlaceOnLayer(pMain, D3DXVECTOR2(0.0f, 0.0f));
    pObject->SetPosition(vAt, nullptr);
}

void DeleteTextObject(CTextObject*& pObject)
{
    delete pObject;
    pObject = nullptr;
}

// Remove and delete the queue's entry at the index, keeping the order.
void DropMessage(DynArray<CBoardMessage*>& queue, int nIndex)
{
    // Deletes the message, then closes the gap. m_apCurrent and m_apShown are not touched here, so
    // a caller that drops the current message must repoint it.
    delete queue[nIndex];
    for (int i = nIndex; i + 1 < queue.GetSize(); ++i)
        queue[i] = queue[i + 1];
    queue.Resize(queue.GetSize() - 1);
}

// Writes seconds and hundredths without minutes: 7.5 becomes "07:50" and 65.25 becomes "65:25".
// The loop copies the whole message buffer, so pszOut must have room for kBoardMessageChars
// characters.
void FormatClock(char16_t* pszOut, float fSeconds)
{
    const int nWhole = static_cast<int>(fSeconds);
    const int nHundredths = static_cast<int>((fSeconds - static_cast<float>(nWhole)) * 100.0f);
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%02d:%02d", nWhole, nHundredths);
    CBoardMessage message;
    message.SetTextA(szText);
    for (int i = 0; i < kBoardMessageChars; ++i)
        pszOut[i] = message.m_szText[i];
}
} // namespace

// Text objects come first because later steps work on them: LoadMaskTexture takes its effect from
// m_pBoardStar, and loading an outline moves and clips the texts of its board. The resting
// messages go in last, when m_pTicker exists to take the first one's text.
CScoreBoard::CScoreBoard()
{
    for (int nTimer : kTimersResetAtStart)
        gGameTimers[nTimer].Reset();
    if (gGlobalGameManager)
        for (int i = 0; i < kBoardStarCount; ++i)
            m_apStarVideos[i] = gGlobalGameManager->m_apStarBoardVideos[i];
    MakeTextObjects();
    LoadMaskTexture();
    const String folder = MapFolder();
    for (int b = 0; b < 3; ++b)
    {
        const String path = folder + kBoardNames[b] + "0.XML";
        LoadBoardOutline(path.c_str(), b);
    }
    const String box = folder + kBoardNames[kBoardTotalScore] + "_Box.JPG";
    // The total-score board's box picture decides for all the boards: without it the text objects
    // created above change to the plain effect, and m_pTicker and m_pTextOut change colour too.
    m_bPlainOverlay = FileExists(box) ? 0 : 1;
    m_abTransition[0] = m_abTransition[1] = 0;
    // Set before the first AddMessage, so the ticker's resting message gets id 0 and the stunt
    // board's id 1.
    m_nMessageCounter = 0;
    if (m_bPlainOverlay)
    {
        CTextObject* apObjects[] = {m_pTicker,    m_pTextOut,   m_pStarsBar,  m_pComboDigits,
                                    m_pBoardStar, m_apStars[0], m_apStars[1], m_apStars[2]};
        for (CTextObject* pObject : apObjects)
            if (pObject)
                pObject->SetEffectByName(String(kPlainEffect));
        if (m_pTicker)
            m_pTicker->SetColor(kPlainTickerColor);
        if (m_pTextOut)
            m_pTextOut->SetColor(kPlainTickerColor);
    }
    // Priority 0 keeps the resting message behind everything of priority 1 or more, and FLT_MAX is
    // so large that taking a frame time off it changes nothing, so it does not expire. AddMessage
    // stores a copy, which lets the same local serve both queues.
    CBoardMessage resting;
    resting.m_nPriority = 0;
    resting.m_fDisplayTime = FLT_MAX;
    resting.m_fLife = FLT_MAX;
    resting.SetTextA("Score Board");
    AddMessage(resting, kTickerQueue);
    resting.SetTextA("Stunt Board");
    AddMessage(resting, kStuntQueue);
    m_pShowEmitter = nullptr;
    m_fBarValue = 0.0f;
}

CScoreBoard::~CScoreBoard()
{
    DeleteTextObject(m_pTicker);
    DeleteTextObject(m_pTextOut);
    DeleteTextObject(m_pStarsBar);
    for (CTextObject*& pStar : m_apStars)
        DeleteTextObject(pStar);
    DeleteTextObject(m_pComboDigits);
    DeleteTextObject(m_pBoardStar);
    for (DynArray<CBoardMessage*>& queue : m_aQueues)
        queue.DeleteAll();
    ReleaseTextureHandle(&m_pMaskTexture);
}

void CScoreBoard::MakeTextObjects()
{
    m_pTicker = MakeTextObject(kBoardEffect, kTickerColor);
    if (m_pTicker)
    {
        m_pTicker->SetFontWithSharedTarget(32, 1, m_nFont);
        m_pTicker->SetText(String("Breaking News"));
        m_pTicker->SetFlags(kTextCentreX | kTextCentreY);
    }
    m_pTextOut = MakeTextObject(kBoardEffect, kTickerColor);
    if (m_pTextOut)
    {
        m_pTextOut->SetFontWithSharedTarget(32, 1, m_nFont);
        m_pTextOut->SetText(String("Text-Out"));
        m_pTextOut->SetPosition(D3DXVECTOR3(900.0f, 300.0f, kTextDepth), nullptr);
    }
    m_pStarsBar = MakeTextObject(kBoardEffect, kBarColor);
    if (m_pStarsBar)
    {
        if (gGlobalGameManager)
            m_pStarsBar->SetImage(gGlobalGameManager->m_apSharedTextures[kSharedWhiteTexture]);
        // The image comes with the video effect; the bar fills by the board effect's bar value, so it
        // draws with the effect the other board objects share.
        m_pStarsBar->SetEffectByName(String(kBoardEffect));
        m_pStarsBar->SetText(String("STARS BOARD"));
    }
    for (CTextObject*& pStar : m_apStars)
    {
        pStar = MakeTextObject(kBoardEffect, 0xFFFFFFFF);
        if (pStar)
        {
            pStar->m_bActivated = 0;
            pStar->SetText(String("STARS BOARD"));
        }
    }
    m_pComboDigits = MakeTextObject(kBoardEffect, kDigitsColor);
    if (m_pComboDigits)
    {
        m_pComboDigits->SetFontWithSharedTarget(6, 1, m_nFont);
        m_pComboDigits->SetText(String("0"));
    }
    m_pBoardStar = MakeTextObject(kBoardEffect, 0xFFFFFFFF);
    if (m_pBoardStar)
        m_pBoardStar->m_bActivated = 0;
    for (CTextObject* pObject : {m_pTicker, m_pTextOut, m_pStarsBar, m_apStars[0], m_apStars[1], m_apStars[2],
                                 m_pComboDigits, m_pBoardStar})
        PlaceOnMainLayer(pObject);
    // The bar fills along u: its white picture spans the quad exactly, whatever its size in texels.
    if (m_pStarsBar)
        m_pStarsBar->MapWholeTexture();
}

// Runs after MakeTextObjects, because the mask parameters are set through the effect of
// m_pBoardStar. A missing texture is logged, and the corner and size are still set.
void CScoreBoard::LoadMaskTexture()
{
    if (gGlobalGameManager)
        gGlobalGameManager->LoadTexture(String(kMaskTexture), &m_pMaskTexture, 1);
    if (!m_pMaskTexture)
        DebugLog("score boards: \"%s\" not found; the boards are drawn unmasked\n", kMaskTexture);
    CBaseEffect* pEffect = m_pBoardStar ? m_pBoardStar->GetEffect() : nullptr;
    if (!pEffect)
        return;
    // The mask covers the main layer's quad: where that quad lies in the world.
    D3DXVECTOR2 vCentre;
    D3DXVECTOR2 vHalf;
    MainLayerFrame(vCentre, vHalf);
    const float afCorner[3] = {vCentre.x - vHalf.x, vCentre.y - vHalf.y, 0.0f};
    const float afSize[3] = {2.0f * vHalf.x, 2.0f * vHalf.y, 0.0f};
    pEffect->SetFloat3(pEffect->GetParameterByName("FrontLayerCorner"), afCorner);
    pEffect->SetFloat3(pEffect->GetParameterByName("FrontLayerSize"), afSize);
    pEffect->SetTextureHandle(pEffect->GetParameterByName("MaskTexture"), m_pMaskTexture);
}

int CScoreBoard::IsStarLit(int nStar) const
{
    return nStar >= 0 && nStar < kBoardStarCount && m_apStars[nStar] ? m_apStars[nStar]->m_bActivated : 0;
}

// Turns the outline drawn on the board's picture into world geometry: a centre, half sizes, two
// axes and a bounding box. PlaceBoardTexts then fits the board's objects to it. A failed load
// returns before that and leaves the objects where they were.
void CScoreBoard::LoadBoardOutline(const char* pszPath, int nBoard)
{
    if (nBoard < 0 || nBoard >= kBoardCount)
        return;
    m_OutlineScratch.Resize(0);
    TBoardGeometry& board = m_aBoards[nBoard];
    // Reset before loading, so a failed load leaves an empty board and no values from an earlier
    // outline.
    board = TBoardGeometry();
    CLineLoader loader;
    if (!loader.LoadOutline(pszPath, kBoardOutlineMinPoints))
    {
        DebugLog("score boards: no outline for board %d from \"%s\"; the board stays empty\n", nBoard,
                 pszPath);
        m_nOutlineCount = kNoOutline;
        return;
    }
    m_nOutlineCount = loader.GetCount();
    D3DXVECTOR2 vCentre;
    D3DXVECTOR2 vHalf;
    MainLayerFrame(vCentre, vHalf);
    for (const D3DXVECTOR2& p : loader.GetPoints())
    {
        // Picture to world: x = 1919 becomes 0.5 * 2 * vHalf.x from the centre, the right edge of
        // the layer. The y term is subtracted because picture rows run downwards while world y
        // grows upwards, so row 0 lands on the top edge.
        const float x = (p.x / kPictureWidth - 0.5f) * 2.0f * vHalf.x + vCentre.x;
        const float y = vCentre.y - (p.y / kPictureHeight - 0.5f) * 2.0f * vHalf.y;
        m_OutlineScratch.Add(D3DXVECTOR2(x, y));
    }
    const int n = m_OutlineScratch.GetSize();
    if (n < 2)
        return;
    D3DXVECTOR2 vHorizontal(0.0f, 0.0f);
    D3DXVECTOR2 vVertical(0.0f, 0.0f);
    D3DXVECTOR2 vMin = m_OutlineScratch[0];
    D3DXVECTOR2 vMax = m_OutlineScratch[0];
    for (int i = 1; i < n; ++i)
    {
        const D3DXVECTOR2& p = m_OutlineScratch[i];
        const D3DXVECTOR2 d = p - m_OutlineScratch[i - 1];
        // A step counts as horizontal or vertical by its larger part and is turned to point right
        // or up before it is summed. Without that, strokes drawn in opposite directions would
        // cancel: (50, 2) and (-50, -2) add up to (100, 4) here instead of zero.
        if (std::fabs(d.x) > std::fabs(d.y))
            vHorizontal += d.x > 0.0f ? d : -d;
        else
            vVertical += d.y > 0.0f ? d : -d;
        vMin = D3DXVECTOR2(std::fmin(vMin.x, p.x), std::fmin(vMin.y, p.y));
        vMax = D3DXVECTOR2(std::fmax(vMax.x, p.x), std::fmax(vMax.y, p.y));
    }
    board.vCentre = (vMin + vMax) * 0.5f;
    board.fHalfWidth = Length(vHorizontal) * 0.5f;
    board.fHalfHeight = Length(vVertical) * 0.5f;
    board.vAxisX = Normalised(vHorizontal);
    board.vAxisY = Normalised(vVertical);
    board.vMin = vMin;
    board.vMax = vMax;
    PlaceBoardTexts(nBoard);
}

void CScoreBoard::PlaceBoardTexts(int nBoard)
{
    TBoardGeometry& board = m_aBoards[nBoard];
    const D3DXVECTOR3 vAxis(board.vAxisX.x, board.vAxisX.y, 0.0f);
    if (nBoard == kBoardTotalScore)
    {
        // The clip rectangle grows by 20 on each side, which lets the text reach a little past the
        // outline. The centre moves down by 2, and the position and the texts below use the
        // lowered value.
        board.vMin -= D3DXVECTOR2(kBoardZeroMargin, kBoardZeroMargin);
        board.vMax += D3DXVECTOR2(kBoardZeroMargin, kBoardZeroMargin);
        board.vCentre.y -= kBoardZeroDrop;
        m_vPosition = board.vCentre;
        m_fWidth = board.fHalfWidth * 2.0f;
        const float fScale = board.fHalfHeight * 0.0125f * 1.2f;
        for (CTextObject* pText : {m_pTicker, m_pTextOut})
        {
            if (!pText)
                continue;
            pText->m_fScale = fScale;
            pText->SetPosition(D3DXVECTOR3(board.vCentre.x, board.vCentre.y, kTextDepth), &vAxis);
            pText->SetClipRect(board.vMin, board.vMax);
        }
        return;
    }
    if (nBoard != kBoardStars)
        return;
    if (m_pStarsBar)
    {
        m_pStarsBar->m_fScale = 0.5f;
        m_pStarsBar->SetClipRect(board.vMin, board.vMax);
        m_pStarsBar->SetPosition(D3DXVECTOR3(board.vCentre.x, board.vCentre.y, kTextDepth), &vAxis);
    }
    // Fractions of the half width along the board's own axis, so a tilted board tilts its row of
    // stars: with fHalfWidth 300 they sit at -100, 0 and 100 from the centre.
    const float afOffset[kBoardStarCount] = {-1.0f / 3.0f, 0.0f, 1.0f / 3.0f};
    for (int i = 0; i < kBoardStarCount; ++i)
    {
        if (!m_apStars[i])
            continue;
        m_apStars[i]->m_fScale = board.fHalfHeight * (1.0f / 350.0f);
        m_apStars[i]->SetClipRect(board.vMin, board.vMax);
        const D3DXVECTOR2 vAt = board.vCentre + board.vAxisX * (afOffset[i] * board.fHalfWidth);
        m_apStars[i]->SetPosition(D3DXVECTOR3(vAt.x, vAt.y, kTextDepth), &vAxis);
    }
}

// The queue gets its own copy under a fresh id. The returned pointer still belongs to the queue
// and dangles once the message is dropped; an unknown queue number gives null.
CBoardMessage* CScoreBoard::AddMessage(const CBoardMessage& message, int nQueue)
{
    if (nQueue < 0 || nQueue > 1)
        return nullptr;
    CBoardMessage* pMessage = new CBoardMessage(message);
    pMessage->m_nId = m_nMessageCounter++;
    DynArray<CBoardMessage*>& queue = m_aQueues[nQueue];
    int nAt = queue.GetSize();
    for (int i = 0; i < queue.GetSize(); ++i)
    {
        // Strictly lower, so a newcomer goes behind its equals: in a queue of priorities 5, 3, 0 a
        // new 3 goes to index 2, giving 5, 3, 3, 0.
        if (queue[i]->m_nPriority < pMessage->m_nPriority)
        {
            nAt = i;
            break;
        }
    }
    queue.Add(pMessage);
    for (int i = queue.GetSize() - 1; i > nAt; --i)
        queue[i] = queue[i - 1];
    queue[nAt] = pMessage;
    // A message added to an empty queue becomes its resting message at once, without a scroll.
    if (queue.GetSize() == 1)
    {
        m_apCurrent[nQueue] = pMessage;
        m_apShown[nQueue] = pMessage;
        if (nQueue == kTickerQueue && m_pTicker)
            m_pTicker->SetTextW(pMessage->m_szText);
    }
    return pMessage;
}

// Starts the scroll to the message at the head of the queue. AdvanceTicker calls it when the
// current message has used up its display time, or when something has moved ahead of the resting
// message.
void CScoreBoard::NextMessage(int nQueue)
{
    m_abTransition[nQueue] = 1;
    m_afTransitionTimer[nQueue] = kTransitionSeconds;
    m_afScrollDirection[nQueue] = DCR_GetRandomUnit() < 0.5f ? 1.0f : -1.0f;
    DynArray<CBoardMessage*>& queue = m_aQueues[nQueue];
    // Waiting messages whose life has run out are dropped here, at the head of the queue only;
    // expired ones further back stay until they reach it. The resting message is exempt, because
    // m_apShown must keep pointing at it.
    while (!queue.IsEmpty() && queue[0]->m_fLife < 0.0f && queue[0] != m_apShown[nQueue])
        DropMessage(queue, 0);
    m_apCurrent[nQueue] = queue.IsEmpty() ? nullptr : queue[0];
    if (nQueue != kTickerQueue || !m_pTicker || !m_apCurrent[nQueue])
        return;
    // The outgoing text has to be copied before m_pTicker takes the new one.
    if (m_pTextOut)
        m_pTextOut->SetText(m_pTicker->GetText());
    m_pTicker->SetTextW(m_apCurrent[nQueue]->m_szText);
    const int nSound = m_afScrollDirection[nQueue] > 0.0f ? kSoundScrollRight : kSoundScrollLeft;
    PlaySceneSound(nSound, kScrollVolume, 0.9f + 0.2f * DCR_GetRandomUnit());
}

// RewriteRestingText comes before AdvanceTicker, which passes the resting text on to m_pTicker, so
// a new score or clock value reaches the ticker in the same update.
void CScoreBoard::Update()
{
    m_fBarValue = UpdateStars();
    RewriteRestingText();
    if (m_apShown[kStuntQueue])
        m_apShown[kStuntQueue]->SetTextA("Show Time!");
    AdvanceTicker();
    if (m_pStarsBar)
        m_pStarsBar->SetText(String("STARS BOARD"));
    UpdateShows();
}

// Overwrites the text of the ticker's resting message even while another message is current, so it
// is up to date when the ticker returns to it.
void CScoreBoard::RewriteRestingText()
{
    CBoardMessage* pShown = m_apShown[kTickerQueue];
    const CGameScene* pScene = Scene();
    if (!pShown || !pScene)
        return;
    if (pScene->m_nGameMode == GAME_MODE_PRO_QUALIFICATION)
    {
        // Counts down from 30 after m_fTargetShowTime: with a show time of 20, a scene time of
        // 42.5 leaves 7.5. At zero or below the last text stays.
        const float t = kProQualificationSeconds - (pScene->m_fSceneTime - pScene->m_fTargetShowTime);
        if (t > 0.0f)
            FormatClock(pShown->m_szText, t);
        return;
    }
    if (pScene->m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
    {
        // FLT_MAX marks that no control has happened yet, which holds the clock at 0. After that
        // it counts real time up to m_fAirStrikeTimeLimit and stops there.
        float e =
            pScene->m_fFirstControlTime == FLT_MAX ? 0.0f : pScene->m_fRealTime - pScene->m_fFirstControlTime;
        e = std::fmin(e, pScene->m_fAirStrikeTimeLimit);
        FormatClock(pShown->m_szText, e);
        return;
    }
    String views;
    views.SetNumberWithCommas(static_cast<std::uint64_t>(pScene->m_nScore < 0 ? 0 : pScene->m_nScore));
    const String text = views + " Views";
    pShown->SetTextA(text.c_str());
}

void CScoreBoard::AdvanceTicker()
{
    const CGameScene* pScene = Scene();
    const float fFrame = pScene ? pScene->m_fFrameTime : 0.0f;
    DynArray<CBoardMessage*>& queue = m_aQueues[kTickerQueue];
    for (CBoardMessage* pMessage : queue)
        pMessage->m_fLife -= fFrame;
    CBoardMessage*& pCurrent = m_apCurrent[kTickerQueue];
    // The resting text can change with every update, so it is handed to the ticker again; other
    // messages have theirs set in NextMessage.
    if (pCurrent && pCurrent == m_apShown[kTickerQueue] && m_pTicker)
        m_pTicker->SetTextW(pCurrent->m_szText);
    // Display time stands still during a scroll. With updates of 0.1 seconds the timer goes from
    // 0.2 to 0.1 to 0, the third update clears the flag, and the fourth takes the first display
    // time off.
    if (m_abTransition[kTickerQueue])
    {
        if (m_afTransitionTimer[kTickerQueue] <= 0.0f)
            m_abTransition[kTickerQueue] = 0;
        else
            m_afTransitionTimer[kTickerQueue] -= fFrame;
    }
    else if (pCurrent)
    {
        pCurrent->m_fDisplayTime -= fFrame;
    }
    if (pCurrent && pCurrent->m_fDisplayTime < 0.0f)
    {
        // Searched by pointer, because a message of higher priority may have been queued in front
        // of the current one.
        const int nAt = queue.Find(pCurrent);
        if (nAt >= 0)
            DropMessage(queue, nAt);
        pCurrent = nullptr;
        NextMessage(kTickerQueue);
    }
    // The resting message gives way as soon as something stands ahead of it, while a timed message
    // is left to finish. If the block above has just run, pCurrent is already the head, so no
    // second scroll starts.
    if (pCurrent && pCurrent == m_apShown[kTickerQueue] && !queue.IsEmpty() && queue[0] != pCurrent)
        NextMessage(kTickerQueue);
}
