#pragma once

// The credits roll, drawn into a target of its own that the credits screen shows: first pages of
// texts that fade in, hold and fade out one after another, then a list of lines that scrolls up the
// screen, each line placed under the one before when it is first reached. The roll keeps its own
// clock, whose steps are at most 0.2 s, so a stall never makes the list jump. Main thread only.

#include "coreengine/Templates/DynArray.h"
#include "platform/d3d9/D3D9Color.h"
#include "platform/win32/WinTypes.h"

class CBaseRenderTarget;
class CTextObject;
class CTextureHandle;

// One scrolling line or page text.
struct TCreditsString
{
    static constexpr float kUnplaced = 256.0f;

    const char16_t* m_szText = nullptr;
    DWORD m_dwFlags = 0;
    float m_fScale = 0.0f;
    float m_fX = 0.0f;
    float m_fY = kUnplaced;
    D3DCOLOR m_Color = 0xFFFFFFFFu;
};

// One page: the page texts it shows and its fade in, hold and fade out.
struct TFadeSequence
{
    int m_nFirst = 0;
    int m_nLast = 0;
    float m_fFadeIn = 0.0f;
    float m_fHold = 0.0f;
    float m_fFadeOut = 0.0f;
    // Roll time the page started at; 0 = not started.
    float m_fStartTime = 0.0f;
    // 0 fading in, 1 holding, 2 fading out, 3 done.
    int m_nState = 0;
};

class CCreditsRoll
{
public:
    using FBuild = void (*)(CCreditsRoll&);

    static constexpr float kFirstLineY = -0.8f;
    static constexpr float kScrollSpeed = 0.1f;
    static constexpr float kLongestStep = 0.2f;
    // A line has left the screen once its y reaches this.
    static constexpr float kGoneY = 1.1f;

    CCreditsRoll() = default;
    ~CCreditsRoll();
    CCreditsRoll(const CCreditsRoll&) = delete;
    CCreditsRoll& operator=(const CCreditsRoll&) = delete;

    // Rebuilds the content (the game's credits unless told otherwise), puts the first line at the
    // bottom and makes a target of the back buffer's size.
    void Start(CTextObject* pText, FBuild pBuild = nullptr);
    void Clear();
    // The clock's step to the game's time.
    void Tick();
    // Every line but the last three has left the screen (at once for a list of three lines or fewer,
    // and however many lines left in one step).
    int IsFinished() const;
    CTextureHandle* GetTexture() const;
    // Draws into the target; with bAdvance set the pages run and the list moves on.
    void Draw(int bAdvance);

    void AddString(const char16_t* pszText, float fScale, D3DCOLOR dwColor, DWORD dwFlags, float x, float y,
                   int bPage);
    void AddFadeStep(int nFirst, int nLast, float fFadeIn, float fHold, float fFadeOut);

    const DynArray<TCreditsString>& GetScrollLines() const { return m_ScrollLines; }
    const DynArray<TCreditsString>& GetPageStrings() const { return m_PageStrings; }
    const DynArray<TFadeSequence>& GetFadeSteps() const { return m_FadeSteps; }
    int GetFirstLine() const { return m_nFirstLine; }
    float GetStep() const { return m_fDelta; }

private:
    // Runs the first page not done; false when every page is done.
    bool RunPages(float fMenuAlpha);
    void ScrollLines(int bAdvance, float fMenuAlpha);
    // Draws the string in the colour; returns its height in normalised units.
    float DrawString(const TCreditsString& string, D3DCOLOR dwColor);

    CTextObject* m_pText = nullptr;
    DynArray<TCreditsString> m_ScrollLines;
    DynArray<TCreditsString> m_PageStrings;
    DynArray<TFadeSequence> m_FadeSteps;
    int m_nFirstLine = 0;
    float m_fStartTime = 0.0f;
    float m_fLastTime = 0.0f;
    float m_fNow = 0.0f;
    float m_fDelta = 0.0f;
    CBaseRenderTarget* m_pTarget = nullptr;
};

extern CCreditsRoll gCreditsRoll;

// The game's credits: the project, the free software it stands on and their licences.
void BuildGameCredits(CCreditsRoll& roll);

// The credits screen's operations on the global roll.
void StartCreditsRoll(CTextObject* pText);
void TickCreditsRoll();
int IsCreditsRollFinished();
CTextureHandle* GetCreditsRollTexture();
void DrawCreditsRoll(int bAdvance);
void ClearCreditsRoll();
