#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Scoring/BoardMessage.h"

class CBaseEmitter;
class CTextObject;
class CTextureHandle;
class CVideoWrapper;

// The boards painted into a level: 0 total score (with its news ticker), 1 stars (three star videos
// and a progress bar), 2 stunts (the combo digits). Room for five.
inline constexpr int kBoardCount = 5;
inline constexpr int kBoardTotalScore = 0;
inline constexpr int kBoardStars = 1;
inline constexpr int kBoardStunts = 2;
inline constexpr int kBoardStarCount = 3;

// Where a board sits in the level picture, in the main layer's world units.
struct TBoardGeometry
{
    D3DXVECTOR2 vMin{0.0f, 0.0f};
    D3DXVECTOR2 vMax{0.0f, 0.0f};
    D3DXVECTOR2 vAxisX{0.0f, 0.0f};
    D3DXVECTOR2 vAxisY{0.0f, 0.0f};
    float fHalfWidth = 0.0f;
    float fHalfHeight = 0.0f;
    D3DXVECTOR2 vCentre{0.0f, 0.0f};
};

// The level's score boards: their places from the outline files of the map folder, their text
// objects on the scene's main layer, the ticker's priority queue of messages with its resting text
// (the score, or a clock in the timed modes), the three stars against the event's score targets with
// the progress bar, the celebration shows and the drawing. One per loaded level; the scene owns it.
class CScoreBoard
{
public:
    // Reads the outlines of the current map folder, makes the text objects and queues the resting
    // messages.
    CScoreBoard();
    // Deletes the text objects and the queued messages and releases the mask texture.
    virtual ~CScoreBoard();
    CScoreBoard(const CScoreBoard&) = delete;
    CScoreBoard& operator=(const CScoreBoard&) = delete;

    // A copy of the template joins queue nQueue after every message of its priority or above; the new
    // message.
    CBoardMessage* AddMessage(const CBoardMessage& message, int nQueue);
    // The next message of the queue scrolls in (expired waiting messages are dropped first).
    void NextMessage(int nQueue);
    // Once per scene update: stars and bar, the resting text, the ticker, the shows.
    void Update();
    // Board nBoard from the outline file (pixels of the 1920 x 1080 level picture); a missing or
    // damaged file leaves the board empty (logged).
    void LoadBoardOutline(const char* pszPath, int nBoard);

    // The stars against the event's targets: lights or puts out each star and returns the bar value
    // (thirds per star, above 1 past the last target).
    float UpdateStars();
    // The timed shows of game timers 4 (the third star) and 2; timer 2's elapsed frames, or 0.
    int UpdateShows();
    void StartAwesomeShow();
    // A spray of particles from a board towards the level's centre, x the show's time.
    void EmitShowSpray(float x, int nBoard);
    // The boards' texts, bar and stars; the glow pass draws them with the level intro's fade.
    void RenderComboBar(float fAlpha);
    void RenderGlowBar();

    const TBoardGeometry& GetBoard(int nBoard) const { return m_aBoards[nBoard]; }
    const DynArray<CBoardMessage*>& GetQueue(int nQueue) const { return m_aQueues[nQueue]; }
    const CBoardMessage* GetCurrentMessage(int nQueue) const { return m_apCurrent[nQueue]; }
    const CBoardMessage* GetShownMessage(int nQueue) const { return m_apShown[nQueue]; }
    int IsStarLit(int nStar) const;

    // Centre of the total-score board in level units, and its width (what stunts fly towards).
    D3DXVECTOR2 m_vPosition;
    float m_fWidth = 0.0f;

    int m_nFont = 0;
    DynArray<CBoardMessage*> m_aQueues[2];
    CBoardMessage* m_apShown[2] = {};
    CBoardMessage* m_apCurrent[2] = {};
    int m_abTransition[2] = {};
    float m_afTransitionTimer[2] = {};
    float m_afScrollDirection[2] = {1.0f, 1.0f};
    std::uint32_t m_nMessageCounter = 0;
    CTextObject* m_pTicker = nullptr;
    CTextObject* m_pTextOut = nullptr;
    CTextObject* m_pStarsBar = nullptr;
    CTextObject* m_apStars[kBoardStarCount] = {};
    CTextObject* m_pComboDigits = nullptr;
    CTextObject* m_pBoardStar = nullptr;
    // The game manager's star videos (not owned); null when it has none.
    CVideoWrapper* m_apStarVideos[kBoardStarCount] = {};
    CTextureHandle* m_pMaskTexture = nullptr;
    // The level has no board art of its own: plain overlays instead of the board shaders.
    int m_bPlainOverlay = 0;
    float m_fBarValue = 0.0f;
    // The bar's alpha of the last draw (0 while it blinks off).
    float m_fLastBarAlpha = 0.0f;
    CBaseEmitter* m_pShowEmitter = nullptr;
    TBoardGeometry m_aBoards[kBoardCount];
    DynArray<D3DXVECTOR2> m_OutlineScratch;
    int m_nOutlineCount = 0;

private:
    void MakeTextObjects();
    // "Boards_Alpha.DDS" for the board-star object's effect, over the main layer's quad.
    void LoadMaskTexture();
    void RewriteRestingText();
    void AdvanceTicker();
    void PlaceBoardTexts(int nBoard);
};

// The star thresholds of an event and what a count earns against them: the three earned flags and
// the bar value. Equal or zero neighbouring targets make a third that counts full once reached.
struct TStarProgress
{
    int abEarned[kBoardStarCount] = {};
    float fBar = 0.0f;
};
TStarProgress EvaluateStarProgress(unsigned a, unsigned s1, unsigned s2, unsigned s3);
