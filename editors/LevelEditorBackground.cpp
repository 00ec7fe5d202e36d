// The background editor: where the LED back screens stand, their LED size, content speed and size,
// glow-only mode and the three tones of each screen for the current round; saved and loaded as the
// event's LED settings, with a question on leaving with changes.
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "coreengine/Graphics/Screen/ScreenTextures.h"
#include "coreengine/Graphics/Text/TextPrinter.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/math/ColourConversion.h"
#include "editors/LevelEditor.h"
#include "platform/win32/InputMessages.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/LEDScreen.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The overlay prints ten times the speed, so one key press moves the shown number by 0.025.
constexpr float kBaseSpeedStep = 0.0025f;
// Degrees of hue per world unit of sideways mouse travel: 100 units turn the hue by 72 degrees.
constexpr float kHuePerUnit = 0.72f;
// One wheel notch counts 120, which changes the lightness by 0.01.
constexpr float kLightnessPerWheel = 1.0f / 12000.0f;
// A vertical move of 500 world units crosses the whole saturation range from 0 to 1.
constexpr float kSaturationPerUnit = 0.002f;
constexpr float kSmallestToneChange = 1e-6f;
constexpr float kLEDSizeStep = 0.1f;
constexpr float kContentScaleStep = 0.05f;
// Keeps the content scale above zero however far the wheel is turned back.
constexpr float kSmallestContentScale = 0.05f;
constexpr float kDepthStep = 0.025f;
constexpr char kBackgroundCaption[] = "Background LED Screens settings have changed!";
constexpr char kBackgroundText[] = "Do you want to save these changes?";

// Tone index of the held key: F over G over H and T.
int HeldTone(const TEditorInput& input)
{
    if (input.Held('F'))
        return SCREEN_TONE_LOW;
    if (input.Held('G'))
        return SCREEN_TONE_MID;
    return SCREEN_TONE_HIGH;
}

void PrintLine(CTextPrinter& printer, int x, int y, std::uint32_t dwColor, const std::string& text)
{
    printer.m_nX = x;
    printer.m_nY = y;
    printer.m_dwColor = dwColor;
    printer.Printf("%s", text.c_str());
}

void FillRect(float fLeft, float fTop, float fRight, float fBottom, D3DCOLOR dwColor)
{
    CTextureHandle* pWhite =
        gGlobalGameManager ? gGlobalGameManager->m_apSharedTextures[kSharedWhiteTexture] : nullptr;
    CWGraphicsTexture* pTexture = pWhite ? pWhite->GetTexture() : nullptr;
    const TScreenRect rect{fLeft, fTop, fRight, fBottom};
    // Source times one plus destination times zero: the rectangle overwrites what is beneath it,
    // and the alpha of dwColor does not blend.
    DrawTexturePassThrough(pTexture, 0, &rect, dwColor, D3DBLEND_ONE, D3DBLEND_ZERO);
}
} // namespace

// The selection is settled before the tones are copied, pasted or edited, so a screen picked in
// this update is already the one they act on. The early return on an empty set matters further
// down too: with all screens selected EditTone reads screen 0.
void CLevelEditor::UpdateBackgroundEditor(CGameScene& scene)
{
    CBackScreens* pScreens = scene.m_pBackScreens;
    if (!scene.m_pCurrentRound || !pScreens || pScreens->Screens().IsEmpty())
        return;
    const DynArray<CLEDScreen*>& screens = pScreens->Screens();
    const auto nCount = static_cast<std::uint32_t>(screens.GetSize());
    // nCount itself is a legal value and means all screens, so the clamp stops there and not at
    // nCount - 1.
    m_nSelectedScreen = std::min(m_nSelectedScreen, nCount);
    const bool bCtrl = m_Input.Held(VK_CONTROL);
    if (bCtrl && m_Input.Pressed('S'))
        SaveBackground(*pScreens);
    if (bCtrl && m_Input.Pressed('L'))
    {
        pScreens->LoadSettings();
        m_bBackgroundChanged = 0;
    }
    if (m_Input.Pressed('W'))
    {
        pScreens->m_bGlowOnly = !pScreens->m_bGlowOnly;
        m_bBackgroundChanged = 1;
    }
    if (m_Input.Pressed(VK_ADD) || m_Input.Pressed(VK_SUBTRACT))
    {
        // With both keys pressed in one update, plus wins.
        pScreens->m_fBaseSpeed += m_Input.Pressed(VK_ADD) ? kBaseSpeedStep : -kBaseSpeedStep;
        m_bBackgroundChanged = 1;
    }
    SelectScreen(nCount);
    CopyAndPasteTones(*pScreens);
    // A held tone key gives the mouse and the wheel to the colours; without the else the same drag
    // would also move the screens.
    if (m_Input.Held('F') || m_Input.Held('G') || m_Input.Held('H') || m_Input.Held('T'))
        EditTone(*pScreens);
    else
        MoveScreens(*pScreens);
}

void CLevelEditor::SelectScreen(std::uint32_t nCount)
{
    if (m_Input.Pressed('0'))
        m_nSelectedScreen = nCount;
    else
    {
        // The digits reach the first nine screens only; later ones are selected with the arrow
        // keys.
        for (std::uint32_t i = 0; i < std::min(nCount, 9u); ++i)
            if (m_Input.Pressed('1' + static_cast<int>(i)))
            {
                m_nSelectedScreen = i;
                break;
            }
        // All screens sit one past the last in the round of choices.
        if (m_Input.Pressed(VK_RIGHT))
            m_nSelectedScreen = (m_nSelectedScreen + 1) % (nCount + 1);
        // Adding nCount is a step back by one modulo nCount + 1 that stays clear of unsigned
        // underflow. With 3 screens, 0 goes to 3 (all screens) and 3 goes to 6 % 4 = 2.
        if (m_Input.Pressed(VK_LEFT))
            m_nSelectedScreen = (m_nSelectedScreen + nCount) % (nCount + 1);
    }
    m_nSelectedScreen = std::min(m_nSelectedScreen, nCount);
}

// All screens together and a single screen have separate clipboards: what was copied with one
// screen selected is not what a paste with all selected uses, and the other way round.
void CLevelEditor::CopyAndPasteTones(CBackScreens& backScreens)
{
    const DynArray<CLEDScreen*>& screens = backScreens.Screens();
    const int nCount = screens.GetSize();
    const bool bCtrl = m_Input.Held(VK_CONTROL);
    if (m_nSelectedScreen >= static_cast<std::uint32_t>(nCount))
    {
        if (bCtrl && m_Input.Pressed('C'))
        {
            m_CopiedScreenTones.Resize(nCount);
            m_CopiedScreenFilled.assign(static_cast<std::size_t>(nCount), true);
            // Three tones of three values lie one after the other, hence the nine floats from the
            // first one on.
            for (int i = 0; i < nCount; ++i)
                std::copy(&screens[i]->m_afTones[0][0], &screens[i]->m_afTones[0][0] + 9,
                          &m_CopiedScreenTones[i].afTones[0][0]);
            m_bBackgroundChanged = 1;
        }
        if (bCtrl && m_Input.Pressed('V'))
        {
            // The number of screens may differ from that at the copy, so both lists are fitted to
            // the present count and added entries start as not filled. Tones copied from 2 screens
            // and pasted over 3 leave the third screen as it was.
            m_CopiedScreenTones.Resize(nCount);
            m_CopiedScreenFilled.resize(static_cast<std::size_t>(nCount), false);
            // Only what a copy filled is pasted: an entry no copy reached holds no tones.
            for (int i = 0; i < nCount; ++i)
                if (m_CopiedScreenFilled[static_cast<std::size_t>(i)])
                    for (int t = 0; t < SCREEN_TONE_COUNT; ++t)
                        screens[i]->SetRoundTone(t, m_CopiedScreenTones[i].afTones[t]);
            m_bBackgroundChanged = 1;
        }
        // The code below indexes the list with the selection, which would be past its end here.
        return;
    }
    CLEDScreen& screen = *screens[static_cast<int>(m_nSelectedScreen)];
    // Called in each update and not just on a key, so the outline marks the selected screen; with
    // all screens selected none is outlined.
    screen.DrawOutline();
    if (bCtrl && m_Input.Pressed('C'))
        std::copy(&screen.m_afTones[0][0], &screen.m_afTones[0][0] + 9, &m_CopiedScreenTone.afTones[0][0]);
    if (bCtrl && m_Input.Pressed('V'))
    {
        for (int t = 0; t < SCREEN_TONE_COUNT; ++t)
            screen.SetRoundTone(t, m_CopiedScreenTone.afTones[t]);
        m_bBackgroundChanged = 1;
    }
}

// One step changes all three values of the held tone: sideways travel the hue, the wheel the
// lightness, vertical travel the saturation.
void CLevelEditor::EditTone(CBackScreens& backScreens)
{
    const DynArray<CLEDScreen*>& screens = backScreens.Screens();
    const bool bAll = m_nSelectedScreen >= static_cast<std::uint32_t>(screens.GetSize());
    const int nTone = HeldTone(m_Input);
    const D3DXVECTOR2 vMove = m_vMouse - m_vPrevMouse;
    const float dH = kHuePerUnit * vMove.x;
    const float dL = kLightnessPerWheel * static_cast<float>(m_Input.nWheel);
    const float dS = kSaturationPerUnit * vMove.y;
    // A resting mouse and wheel must not mark the settings as changed, or leaving the mode would
    // ask about saving for nothing.
    if (std::fabs(dH) <= kSmallestToneChange && std::fabs(dL) <= kSmallestToneChange &&
        std::fabs(dS) <= kSmallestToneChange)
        return;
    m_bBackgroundChanged = 1;
    // With all screens selected the first one supplies the starting value, and the result goes to
    // SetToneAll. Differences between the screens in this tone are therefore not carried along.
    CLEDScreen& from = *screens[bAll ? 0 : static_cast<int>(m_nSelectedScreen)];
    float afHLS[3] = {from.m_afTones[nTone][0], from.m_afTones[nTone][1], from.m_afTones[nTone][2]};
    afHLS[0] += dH;
    // One correction is enough while a step stays under a full turn, which is 500 units of mouse
    // travel. A hue of 350 moved by 20 gives 370 and wraps to 10.
    if (afHLS[0] >= 360.0f)
        afHLS[0] -= 360.0f;
    else if (afHLS[0] < 0.0f)
        afHLS[0] += 360.0f;
    afHLS[1] = std::clamp(afHLS[1] + dL, 0.0f, 1.0f);
    afHLS[2] = std::clamp(afHLS[2] + dS, 0.0f, 1.0f);
    // The edited tone is stored before DeriveTones is called, since that call gets no values and
    // has only the screen's own to work from.
    const bool bDerive = m_Input.Held('T');
    if (bAll)
    {
        backScreens.SetToneAll(nTone, afHLS[0], afHLS[1], afHLS[2]);
        if (bDerive)
            for (CLEDScreen* pScreen : screens)
                pScreen->DeriveTones();
        return;
    }
    from.SetRoundTone(nTone, afHLS);
    if (bDerive)
        from.DeriveTones();
}

// Ctrl is tested before Alt, and both branches return even when the wheel did not turn. Holding
// either key therefore also stops the plain drag and the depth change below.
void CLevelEditor::MoveScreens(CBackScreens& backScreens)
{
    const int n = m_Input.WheelNotches();
    const D3DXVECTOR2 vMove = m_vMouse - m_vPrevMouse;
    if (m_Input.Held(VK_CONTROL))
    {
        if (n == 0)
            return;
        backScreens.SetLEDSize(backScreens.m_fLEDSize + kLEDSizeStep * static_cast<float>(n));
        m_bBackgroundChanged = 1;
        return;
    }
    if (m_Input.Held(VK_MENU))
    {
        if (n == 0)
            return;
        const DynArray<CLEDScreen*>& screens = backScreens.Screens();
        // One loop serves both cases: a selection past the end lets each index through, otherwise
        // only the selected one passes.
        for (int i = 0; i < screens.GetSize(); ++i)
            if (m_nSelectedScreen >= static_cast<std::uint32_t>(screens.GetSize()) ||
                static_cast<std::uint32_t>(i) == m_nSelectedScreen)
                screens[i]->m_fContentScale =
                    std::max(screens[i]->m_fContentScale + kContentScaleStep * static_cast<float>(n),
                             kSmallestContentScale);
        m_bBackgroundChanged = 1;
        return;
    }
    const bool bLeft = m_Input.ButtonHeld(kEditorLeftButton);
    const bool bRight = m_Input.ButtonHeld(kEditorRightButton);
    // Dragging and the wheel exclude each other: while the left button is held a turning wheel
    // changes no depth and pauses the drag, and a held right button blocks both.
    if (bLeft && m_Input.nWheel == 0 && !bRight)
    {
        backScreens.m_fCenterX += vMove.x;
        backScreens.m_fCenterY += vMove.y;
        m_bBackgroundChanged = 1;
    }
    else if (m_Input.nWheel != 0 && !bLeft && !bRight)
    {
        backScreens.m_fCenterZ += kDepthStep * static_cast<float>(n);
        m_bBackgroundChanged = 1;
    }
}

void CLevelEditor::SaveBackground(CBackScreens& screens)
{
    // Lines of an earlier file operation go first, so that the report tells about this save only.
    m_FileReport.clear();
    if (!screens.SaveSettings())
    {
        Refuse("the LED settings could not be written");
        return;
    }
    m_bBackgroundChanged = 0;
    ReportFile("wrote the LED settings");
}

// The callers lower m_bBackgroundEditorOn before they ask. Cancel raises it again and also sets
// the scene's edit mode, which takes back an exit that is under way.
void CLevelEditor::PromptSaveBackground(CGameScene& scene)
{
    // The modal box can swallow the release of B, so the key is cleared in this update's input and
    // in both of the game's tables; otherwise it could toggle the mode again.
    m_Input.ClearKey('B');
    if (gGlobalGameManager)
    {
        gGlobalGameManager->m_anKeys['B'] = 0;
        gGlobalGameManager->m_anPrevKeys['B'] = 0;
    }
    // ShowCursor keeps a display count, so this call needs exactly one matching FALSE after the
    // box. A return placed between the two would leave the count raised.
    ShowCursor(TRUE);
    const int nAnswer = MessageBoxA(nullptr, kBackgroundText, kBackgroundCaption,
                                    MB_YESNOCANCEL | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
    ShowCursor(FALSE);
    // m_bBackgroundChanged is left set on Cancel, so the next attempt to leave asks again.
    if (nAnswer == IDCANCEL)
    {
        m_bBackgroundEditorOn = 1;
        scene.m_bEditMode = 1;
        return;
    }
    if (scene.m_pBackScreens)
    {
        if (nAnswer == IDYES)
            SaveBackground(*scene.m_pBackScreens);
        else
            scene.m_pBackScreens->LoadSettings();
    }
    // A refused save is reported; its changes stay on the screens for another Ctrl+S.
    m_bBackgroundChanged = 0;
}

std::vector<TOverlayLine> CLevelEditor::BuildBackgroundOverlay(const CGameScene& scene, int nLineHeight) const
{
    const int W = static_cast<int>(m_Input.fWidth);
    std::vector<TOverlayLine> out;
    // Lines are printed in list order, so the dark copy of the title has to come before the bright
    // one that lies over it, 3 pixels higher.
    out.push_back({W / 2 - 100, 8, 0xFF000000u, "Background Editor"});
    out.push_back({W / 2 - 100, 5, 0xFFFFB050u, "Background Editor"});
    const CBackScreens* pScreens = scene.m_pBackScreens;
    // Without screens the title alone is shown.
    if (!pScreens || pScreens->Screens().IsEmpty())
        return out;
    const std::vector<std::string> help = {"Left Click & Drag - Move screens",
                                           "Mouse Wheel - Scale screens",
                                           "",
                                           "CTRL + Mouse Wheel - Screen Pixel Count",
                                           "ALT  + Mouse Wheel - Screen Content Size",
                                           "",
                                           "1-9 Select specific screens (for colors)",
                                           "0   Select all screens (default)",
                                           "",
                                           "CTRL-C/V Copy/Paste colors",
                                           "",
                                           std::string("W - Glow Only Mode (Currently ") +
                                               (pScreens->m_bGlowOnly ? "YES" : "NO") + ")",
                                           "",
                                           "CTRL-L Load background settings",
                                           "CTRL-S Save background settings"};
    // Pass 0 lays down all dark copies, pass 1 the bright ones one pixel further right and down.
    // With a line height of 16 the third entry stands at y 62 and then at y 63.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < help.size(); ++i)
            out.push_back({5 + pass, 30 + pass + static_cast<int>(i) * nLineHeight,
                           pass ? 0xFF70C0F0u : 0xFF202020u, help[i]});
    char szSpeed[96];
    std::snprintf(szSpeed, sizeof(szSpeed), " +/- Change content move speed ( = %.3f )",
                  static_cast<double>(pScreens->m_fBaseSpeed * 10.0f));
    out.push_back({10, 250, 0xFFFFFFFFu, szSpeed});
    return out;
}

void CLevelEditor::DrawBackgroundOverlay(CGameScene& scene, CTextPrinter& printer)
{
    const CBackScreens* pScreens = scene.m_pBackScreens;
    const bool bScreens = pScreens && !pScreens->Screens().IsEmpty();
    // Drawn before the text, because the bar overwrites what is under it. It spans y 240 to 280
    // and backs the speed line that BuildBackgroundOverlay puts at y 250, so the two have to be
    // moved together.
    if (bScreens)
        FillRect(0.0f, 240.0f, 300.0f, 280.0f, 0xFFFF0000u);
    for (const TOverlayLine& line : BuildBackgroundOverlay(scene, printer.m_nLineHeight))
        PrintLine(printer, line.nX, line.nY, line.dwColor, line.text);
    if (!bScreens)
        return;
    const DynArray<CLEDScreen*>& screens = pScreens->Screens();
    // With all screens selected the swatches show the first screen, the same one EditTone starts
    // from.
    const CLEDScreen& shown = *screens[m_nSelectedScreen >= static_cast<std::uint32_t>(screens.GetSize())
                                           ? 0
                                           : static_cast<int>(m_nSelectedScreen)];
    const float W = m_Input.fWidth;
    const float H = m_Input.fHeight;
    // The width is split into seven columns and the swatches take the middle three. With a width
    // of 1400 they start at 400, 600 and 800, each 200 wide.
    const float a = W / 7.0f;
    static const char* const kLabels[SCREEN_TONE_COUNT] = {"Low - HOLD 'F'", "Mid - HOLD 'G'",
                                                           "High - HOLD 'H'"};
    for (int i = 0; i < SCREEN_TONE_COUNT; ++i)
    {
        const float fLeft = 2.0f * a + static_cast<float>(i) * a;
        const float fTop = H - H / 5.0f;
        FloatColorARGB colour{1.0f, 0.0f, 0.0f, 0.0f};
        // Tones are stored as hue, lightness, saturation and are passed in that order; the alpha
        // of 1 comes from the initial value.
        HSLToRGB(&colour, shown.m_afTones[i][0], shown.m_afTones[i][1], shown.m_afTones[i][2]);
        FillRect(fLeft, fTop, fLeft + a, H, ColorToD3DCOLOR(colour));
        const int nMidX = static_cast<int>(fLeft + a / 2.0f);
        const int nMidY = static_cast<int>((fTop + H) / 2.0f);
        PrintLine(printer, nMidX - 40, nMidY - 10, 0xFFFFFFFFu, kLabels[i]);
        // The two help lines concern all tones, so they are printed once, placed from the high
        // tone's swatch. With columns of 200 that swatch starts at 800 and the first help line at
        // 466.
        if (i != SCREEN_TONE_HIGH)
            continue;
        const int nHelpX = static_cast<int>(fLeft - 5.0f * a / 3.0f);
        PrintLine(printer, nHelpX, nMidY + 30, 0xFFFFFFFFu,
                  "HOLD 'T' to set all three tones at once by manipulating the HighTone");
        PrintLine(printer, nHelpX + 20, nMidY - 50, 0xFFFFFFFFu,
                  "Left/Right HUE, Up/Down SATURATION, Wheel LUMINANCE");
    }
}
