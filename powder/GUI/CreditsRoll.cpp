/*
 * Builds the credits content, keeps its clock and draws it as a picture into a render target.
 * Start empties the roll and has a builder callback fill two separate lists, page texts and
 * scrolling lines. After that each frame needs Tick before Draw, because the page fades and the
 * scrolling both use the time that Tick stores. Draw shows the pages until the last is done and
 * only then the list. The text object passed to Start is borrowed and has to outlive the drawing,
 * while the target belongs to the roll.
 */
#include "powder/GUI/CreditsRoll.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"

#include <algorithm>

CCreditsRoll gCreditsRoll;

namespace
{

constexpr DWORD kTargetFlags = 8;
constexpr float kTargetAspectLimit = 1.6f;

float MenuAlpha()
{
    const GameMenu* pMenu = GetGameMenu();
    return pMenu ? pMenu->GetMenuAlpha() : 1.0f;
}

D3DCOLOR WithAlpha(D3DCOLOR dwColor, float fAlpha)
{
    // The clamp keeps the value within one byte before the shift: 0.5 becomes 127, and 1.2 becomes
    // 255 instead of spilling over.
    const auto a = static_cast<D3DCOLOR>(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f);
    return (dwColor & 0x00FFFFFFu) | (a << 24);
}

CWGraphicsDevice* Device()
{
    CGraphicsDevice* pGraphics = GetGraphicsDevice();
    return pGraphics ? pGraphics->GetDeviceWrapper() : nullptr;
}

} // namespace

CCreditsRoll::~CCreditsRoll()
{
    Clear();
}

void CCreditsRoll::Start(CTextObject* pText, FBuild pBuild)
{
    m_pText = pText;
    m_nFirstLine = 0;
    m_fStartTime = GameClockNow();
    // A last time of 0 tells Tick that no step has been taken since the start.
    m_fLastTime = m_fNow = m_fDelta = 0.0f;
    // The builder only appends, so the old content has to go first; this also frees the previous
    // target.
    Clear();
    (pBuild ? pBuild : &BuildGameCredits)(*this);
    // Only the first line gets a position here. The others stay at kUnplaced until ScrollLines
    // reaches them.
    if (!m_ScrollLines.IsEmpty())
        m_ScrollLines[0].m_fY = kFirstLineY;
    CGraphicsDevice* pGraphics = GetGraphicsDevice();
    if (!pGraphics)
        return;
    m_pTarget = new CBaseRenderTarget();
    m_pTarget->Create(pGraphics->GetBackBufferDesc().Width, pGraphics->GetBackBufferDesc().Height,
                      D3DFMT_A8R8G8B8, 0, kTargetFlags, 1, kTargetAspectLimit);
}

void CCreditsRoll::Clear()
{
    m_ScrollLines.RemoveAll();
    m_PageStrings.RemoveAll();
    m_FadeSteps.RemoveAll();
    delete m_pTarget;
    // The null lets Clear run again, from Start or the destructor, without deleting the target
    // twice.
    m_pTarget = nullptr;
}

void CCreditsRoll::Tick()
{
    m_fNow = GameClockNow();
    // The first tick after a start measures from the start, so it too stays within the longest step.
    const float last = m_fLastTime > 0.0f ? m_fLastTime : m_fStartTime;
    // A stall from 10.0 to 10.5 counts as 0.2 s, and a clock that went backwards counts as 0.
    m_fDelta = std::clamp(m_fNow - last, 0.0f, kLongestStep);
    m_fLastTime = m_fNow;
}

int CCreditsRoll::IsFinished() const
{
    return m_nFirstLine + 3 >= m_ScrollLines.GetSize() ? 1 : 0;
}

CTextureHandle* CCreditsRoll::GetTexture() const
{
    return m_pTarget ? m_pTarget->GetTexture() : nullptr;
}

void CCreditsRoll::AddString(const char16_t* pszText, float fScale, D3DCOLOR dwColor, DWORD dwFlags, float x,
                             float y, int bPage)
{
    TCreditsString string;
    // Only the pointer is kept, so the text has to stay valid until the roll is cleared.
    string.m_szText = pszText;
    string.m_fScale = fScale;
    string.m_Color = dwColor;
    string.m_dwFlags = dwFlags;
    string.m_fX = x;
    string.m_fY = y;
    (bPage ? m_PageStrings : m_ScrollLines).Add(string);
}

void CCreditsRoll::AddFadeStep(int nFirst, int nLast, float fFadeIn, float fHold, float fFadeOut)
{
    TFadeSequence step;
    step.m_nFirst = nFirst;
    // The end is exclusive: steps 1 to 3 show texts 1 and 2.
    step.m_nLast = nLast;
    step.m_fFadeIn = fFadeIn;
    step.m_fHold = fHold;
    step.m_fFadeOut = fFadeOut;
    m_FadeSteps.Add(step);
}

void CCreditsRoll::Draw(int bAdvance)
{
    if (gGlobalGameManager && gGlobalGameManager->m_bOffscreenPass)
        return;
    if (m_pTarget)
    {
        m_pTarget->Begin(0);
        if (CWGraphicsDevice* pDevice = Device())
            pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    }
    const float alpha = MenuAlpha();
    // The list stands still while a page is left. The draw that finishes the last page still
    // returns true, so scrolling starts with the next one.
    if (!RunPages(alpha))
        ScrollLines(bAdvance, alpha);
    if (m_pTarget)
        m_pTarget->End();
}

bool CCreditsRoll::RunPages(float fMenuAlpha)
{
    TFadeSequence* pStep = nullptr;
    for (TFadeSequence& step : m_FadeSteps)
    {
        if (step.m_nState != 3)
        {
            pStep = &step;
            break;
        }
    }
    if (!pStep)
        return false;
    TFadeSequence& s = *pStep;
    // Stamped on the page's first draw, so a page's time begins when the one before it is done.
    if (s.m_fStartTime == 0.0f)
        s.m_fStartTime = m_fNow;
    // Pages run on the unclamped time, so unlike the list they do skip ahead after a stall.
    const float t = m_fNow - s.m_fStartTime;
    float alpha = 1.0f;
    // The tests follow one another without else, so one late draw can pass through several states.
    // With 1 s in, 5 s hold and 1 s out, alpha is 0.5 at 0.5 s, 1 from 1 s to 6 s, 0.75 at 6.25 s
    // and 0 at 7 s.
    if (s.m_nState == 0)
    {
        alpha = s.m_fFadeIn > 0.0f ? t / s.m_fFadeIn : 1.0f;
        if (alpha >= 1.0f)
        {
            s.m_nState = 1;
            alpha = 1.0f;
        }
    }
    if (s.m_nState == 1 && t >= s.m_fHold + s.m_fFadeIn)
        s.m_nState = 2;
    if (s.m_nState == 2)
    {
        alpha = s.m_fFadeOut > 0.0f ? 1.0f - (t - (s.m_fHold + s.m_fFadeIn)) / s.m_fFadeOut : 0.0f;
        if (alpha <= 0.0f)
        {
            s.m_nState = 3;
            alpha = 0.0f;
        }
    }
    const int last = std::min(s.m_nLast, m_PageStrings.GetSize());
    for (int i = std::max(s.m_nFirst, 0); i < last; ++i)
    {
        const TCreditsString& string = m_PageStrings[i];
        // WithAlpha replaces the colour's alpha, so it is read first and multiplied back in.
        const float own = static_cast<float>(string.m_Color >> 24) / 255.0f;
        DrawString(string, WithAlpha(string.m_Color, fMenuAlpha * own * alpha));
    }
    return true;
}

void CCreditsRoll::ScrollLines(int bAdvance, float fMenuAlpha)
{
    float d = 0.0f;
    for (int i = m_nFirstLine; i < m_ScrollLines.GetSize(); ++i)
    {
        TCreditsString& line = m_ScrollLines[i];
        if (line.m_fY == TCreditsString::kUnplaced)
            line.m_fY = d;
        const float height = DrawString(line, WithAlpha(line.m_Color, fMenuAlpha));
        // At 0.1 units a second the first line needs about 19 s from -0.8 to kGoneY.
        if (bAdvance)
            line.m_fY += m_fDelta * kScrollSpeed;
        d = line.m_fY;
        // Lines leave in order: only the first line still counted can go.
        if (d >= kGoneY && i == m_nFirstLine)
            ++m_nFirstLine;
        // The next line's place: y grows upwards, so a line at -0.80 with height 0.05 puts its
        // successor at -0.85. Below the bottom edge the loop stops and later lines stay unplaced.
        d -= height;
        if (d < -1.0f)
            break;
    }
}

float CCreditsRoll::DrawString(const TCreditsString& string, D3DCOLOR dwColor)
{
    // A height of 0 makes the following line land on the same spot.
    if (!m_pText || !string.m_szText)
        return 0.0f;
    // One text object draws every string, so each property is set again for each of them.
    m_pText->SetFlags(string.m_dwFlags);
    m_pText->m_fStretchX = 1.0f;
    m_pText->m_fScale = string.m_fScale;
    m_pText->SetColor(dwColor);
    m_pText->SetTextW(string.m_szText);
    m_pText->SetPosition(D3DXVECTOR3(string.m_fX, string.m_fY, 1.0f), nullptr);
    m_pText->Draw();
    // The text's height in the normalised units of the screen's height (2 from bottom to top).
    return DrawnMenuTextSize(*m_pText).y;
}

void StartCreditsRoll(CTextObject* pText)
{
    gCreditsRoll.Start(pText);
}

void TickCreditsRoll()
{
    gCreditsRoll.Tick();
}

int IsCreditsRollFinished()
{
    return gCreditsRoll.IsFinished();
}

CTextureHandle* GetCreditsRollTexture()
{
    return gCreditsRoll.GetTexture();
}

void DrawCreditsRoll(int bAdvance)
{
    gCreditsRoll.Draw(bAdvance);
}

void ClearCreditsRoll()
{
    gCreditsRoll.Clear();
}
