/*
 * Edits the display settings in two layers: arrows and keys change the menu's own choices, and
 * FollowChoices copies a stepped size or window mode into gGameSettings, where a difference from
 * the snapshot m_OpenSettings marks open edits. Each update reads a request, lets Choose handle
 * back and apply or Change step a value, then handles message box answers, saves and leaves, in
 * that order. Apply switches the display at once and starts a countdown; a no or a timeout brings
 * Restore, which returns to the earlier settings. The resolution lists hold indices into the
 * display mode list, grouped by aspect ratio.
 */
#include "powder/GUI/VideoSettingsMenu.h"

#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/DisplayState.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/SettingsMenu.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kSoundValueClick = 191;
constexpr int kSoundApplied = 188;
constexpr int kSoundLeave = 186;
constexpr float kLinesLeft = -0.55f;
constexpr float kLinesTop = 0.1f;
constexpr float kLineTextScale = 0.325f;
constexpr float kLineGap = -0.0225f;

// The order is the row number: Open adds the lines from this array, and Change picks the value to
// step by the selected line.
constexpr const char16_t* kRowNames[CVideoSettingsMenu::kRowCount] = {
    u"Aspect Ratio", u"Screen Resolution", u"Full Screen Mode", u"Detail Level", u"VSync Enabled"};
constexpr char16_t kDiscardQuestion[] = u"Changes Have been made\r\nDo you want to Discard those changes?";
constexpr char16_t kKeepQuestion[] =
    u"Game display resolution has changed\r\nDo you want to keep the current setting?";

CGameManager* Manager()
{
    return gGlobalGameManager;
}

CGameTimer& KeepTimer()
{
    return gGameTimers[kTimerSettingsCountdown];
}

void PlaySound(int nSound)
{
    PlaySceneSound(nSound, 1.0f, 1.0f);
}

} // namespace

// Compares the ratio as a whole percentage: 1920x1080 gives 177 and is 16:9, 1920x1200 gives 160
// and is 16:10, 1280x1024 gives 125 and is 4:3. A height of zero gives 0 and also lands in 4:3.
int CVideoSettingsMenu::AspectGroupOf(unsigned nWidth, unsigned nHeight)
{
    const unsigned r = nHeight ? nWidth * 100u / nHeight : 0u;
    if (r >= 175)
        return GROUP_16_9;
    return r >= 150 ? GROUP_16_10 : GROUP_4_3;
}

void CVideoSettingsMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    KeepTimer().Reset();
    m_nModeIndex = 0;
    m_bChanged = 0;
    m_bDisplayChosen = 0;
    m_bCountdown = 0;
    std::fill(std::begin(m_aGroupPosition), std::end(m_aGroupPosition), 0);
    FindCurrentMode();
    // The window mode comes from its own flag: a windowed game may keep a refresh rate in its file.
    m_bFullScreen = gGameSettings.FullScreen ? 1 : 0;
    m_bVSync = gGameSettings.VSYNC ? 1 : 0;
    Initialize(u"Settings");
    for (const char16_t* pszName : kRowNames)
        AddLine(pszName);
    m_vLineOrigin[0] = kLinesLeft;
    m_vLineOrigin[1] = kLinesTop;
    m_fTextScale = kLineTextScale;
    m_fLineSpacing = kLineGap;
    m_dwFlags = MENUF_LIST_DOOR;
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;
    m_bFullList = 1;
    m_aArrows.RemoveAll();
    if (CGUILayer* pDoor = AddButton(640, 360))
        pDoor->m_bSkip = 1;
    for (int row = 0; row < kRowCount; ++row)
    {
        m_aArrows.Add(AddArrow(450, true));
        m_aArrows.Add(AddArrow(340, false));
    }
    CreateControlHintLayer(1);
    AddButton(540, 620);
    AddButton(740, 620);
    // Baseline for leaving: Choose compares with it to decide whether to ask, and a discard copies
    // it back.
    m_OpenSettings = gGameSettings;
    m_bInLineList = 1;
    m_nSelection = 0;
    Show();
}

int CVideoSettingsMenu::OnActivate()
{
    m_bInLineList = m_nSelection >= 0 && m_nSelection < m_Lines.GetSize() ? 1 : 0;
    return CBaseMenu::OnActivate();
}

CGUILayer* CVideoSettingsMenu::AddButton(int px, int py)
{
    return AddSettingsButton(*this, px, py, 2.0f);
}

CGUILayer* CVideoSettingsMenu::AddArrow(int px, bool bMirrored)
{
    return AddSettingsArrow(*this, px, bMirrored);
}

// Matches on size alone, so among modes of equal size with different refresh rates the first wins.
// Without a match m_nModeIndex keeps its earlier value, which is 0 when called from Open.
void CVideoSettingsMenu::FindCurrentMode()
{
    const TDisplayState display = CurrentDisplay();
    const int count = DisplayModeCount();
    for (int i = 0; i < count; ++i)
    {
        const TGraphicsResolution* pMode = DisplayMode(i);
        if (pMode->nWidth == display.nWidth && pMode->nHeight == display.nHeight)
        {
            m_nModeIndex = i;
            break;
        }
    }
    m_nAspectGroup = 0;
    BuildResolutionLists();
}

void CVideoSettingsMenu::BuildResolutionLists()
{
    for (DynArray<int>& list : m_aModeLists)
        list.RemoveAll();
    const int count = DisplayModeCount();
    for (int i = 0; i < count; ++i)
    {
        const TGraphicsResolution* pMode = DisplayMode(i);
        m_aModeLists[AspectGroupOf(pMode->nWidth, pMode->nHeight)].Add(i);
    }
    // Picks the group that holds the current mode. 4:3 comes last and is taken even when the mode
    // is not found, so a group is set in every case; its position may then be negative, which
    // ChosenMode clamps.
    for (int group : {GROUP_16_10, GROUP_16_9, GROUP_4_3})
    {
        const int position = m_aModeLists[group].Find(m_nModeIndex);
        if (position >= 0 || group == GROUP_4_3)
        {
            m_nAspectGroup = group;
            m_aGroupPosition[group] = position;
            return;
        }
    }
}

int CVideoSettingsMenu::NextAspectGroup()
{
    // Tries the other two groups in turn and skips empty ones, so the menu does not step into a
    // group without modes. Zero means nothing changed, and Change then leaves its flags alone.
    for (int step = 1; step <= 2; ++step)
    {
        const int group = (m_nAspectGroup + step) % kGroupCount;
        if (!m_aModeLists[group].IsEmpty())
        {
            m_nAspectGroup = group;
            return 1;
        }
    }
    return 0;
}

int CVideoSettingsMenu::PreviousAspectGroup()
{
    for (int step = 1; step <= 2; ++step)
    {
        // Adding kGroupCount first keeps the dividend from going negative, since % would then give
        // a negative index: with three groups, from 0 it tries 2, then 1.
        const int group = (m_nAspectGroup + kGroupCount - step) % kGroupCount;
        if (!m_aModeLists[group].IsEmpty())
        {
            m_nAspectGroup = group;
            return 1;
        }
    }
    return 0;
}

int CVideoSettingsMenu::ChosenMode() const
{
    const DynArray<int>& list = m_aModeLists[m_nAspectGroup];
    const int position = m_aGroupPosition[m_nAspectGroup];
    if (list.IsEmpty() || DisplayModeCount() == 0)
        return -1;
    const int mode = list[std::clamp(position, 0, list.GetSize() - 1)];
    return std::clamp(mode, 0, DisplayModeCount() - 1);
}

int CVideoSettingsMenu::Update()
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu)
        return 0;
    const int chosen = ChosenSettingsItem(*this, m_aArrows, pMenu->m_bCursorShown != 0);
    const TRequest request = ReadRequest(chosen);
    bool bSave = false;
    bool bLeave = false;
    if (!pMenu->m_bTransition)
    {
        if (!Choose(chosen, bSave, bLeave))
            Change(request);
        FollowChoices();
        if (request.nDirection != 0)
            PlaySound(kSoundValueClick);
    }
    // Answers are read during a transition too, and after Choose, because a discard must be able
    // to withdraw a save asked for above.
    AnswerQuestion(bSave, bLeave);
    if (bSave)
        SaveProfileThenSettings();
    if (bLeave)
        Leave();
    return 0;
}

// What the player asks of the values this step: an arrow clicked, or Left and Right on a row.
CVideoSettingsMenu::TRequest CVideoSettingsMenu::ReadRequest(int nChosen)
{
    TRequest request;
    const GameMenu* pMenu = GetGameMenu();
    const CGameManager* pManager = Manager();
    if (pMenu && pMenu->m_bCursorShown)
    {
        if (ReadSettingsArrow(nChosen, m_ItemLayers.GetSize() - 3, request.nRow, request.nDirection))
        {
            m_dwHighlightColor = 0;
            // Keeps the same click from counting as an accept in Choose.
            m_bAccepted = 0;
        }
        return request;
    }
    if (nChosen != -1)
        m_dwHighlightColor = 0;
    if (!pManager)
        return request;
    request.nDirection = SettingsKeyStep(*pManager);
    if (request.nDirection != 0 && m_bInLineList)
        request.nRow = std::clamp(m_nSelection, 0, kRowCount - 1);
    return request;
}

bool CVideoSettingsMenu::Choose(int nChosen, bool& bSave, bool& bLeave)
{
    GameMenu* pMenu = GetGameMenu();
    if (IsBackPressed() || (m_bAccepted && nChosen == BackItem()))
    {
        m_dwHighlightColor = 0;
        if (m_OpenSettings.Equals(gGameSettings))
        {
            m_bChanged = 0;
            bLeave = true;
        }
        else
        {
            pMenu->ShowMessageBox(kDiscardQuestion, MSGBTN_DISCARD | MSGBTN_BACK);
        }
        return true;
    }
    if (!m_bAccepted || nChosen != ApplyItem())
        return false;
    m_dwHighlightColor = 0;
    // Detail alone does not set m_bChanged: it is already in gGameSettings, so the other path just
    // takes a new baseline, saves and leaves without a display switch.
    if (m_bChanged)
    {
        Apply();
        // The first frame at the new display does not wait for the disk: the save comes next step.
        pMenu->SaveNextStep();
        return true;
    }
    m_OpenSettings = gGameSettings;
    PlaySound(kSoundApplied);
    bLeave = true;
    bSave = true;
    return true;
}

void CVideoSettingsMenu::Change(const TRequest& request)
{
    if (request.nRow < 0 || request.nDirection == 0)
        return;
    const bool left = request.nDirection < 0;
    switch (request.nRow)
    {
    case ROW_ASPECT:
        if (left ? PreviousAspectGroup() : NextAspectGroup())
            m_bChanged = m_bDisplayChosen = 1;
        return;
    case ROW_RESOLUTION:
    {
        int& position = m_aGroupPosition[m_nAspectGroup];
        const int last = m_aModeLists[m_nAspectGroup].GetSize() - 1;
        // The list does not wrap. With an empty list last is -1, and a position of 0 or -1 stays
        // put in both directions.
        if (left ? position <= 0 : position >= last)
            return;
        position += left ? -1 : 1;
        m_bChanged = m_bDisplayChosen = 1;
        return;
    }
    case ROW_FULL_SCREEN:
        m_bFullScreen = m_bFullScreen ? 0 : 1;
        m_bChanged = m_bDisplayChosen = 1;
        return;
    case ROW_DETAIL:
        // The range is 0 to 2 and the steps stop at both ends: 2 + 1 gives 3, cut to 2. The value
        // goes straight into gGameSettings, so leaving by back finds the difference and asks.
        gGameSettings.Detail = left ? (gGameSettings.Detail > 0 ? gGameSettings.Detail - 1 : 0)
                                    : std::min<std::uint32_t>(gGameSettings.Detail + 1, 2);
        return;
    case ROW_VSYNC:
        m_bVSync = m_bVSync ? 0 : 1;
        m_bChanged = 1;
        return;
    default:
        return;
    }
}

// Once the size or the window mode was stepped, the settings follow the choice before it is applied,
// so leaving asks whether to drop it. Until then they stay as they were, whatever the display list
// holds: merely looking at the screen changes nothing.
void CVideoSettingsMenu::FollowChoices()
{
    const int mode = ChosenMode();
    if (m_bDisplayChosen && mode >= 0)
    {
        m_nModeIndex = mode;
        const TGraphicsResolution* pMode = DisplayMode(mode);
        gGameSettings.ResX = pMode->nWidth;
        gGameSettings.ResY = pMode->nHeight;
        gGameSettings.Refresh = m_bFullScreen ? pMode->nRefreshRate : 0;
        gGameSettings.FullScreen = m_bFullScreen ? 1 : 0;
    }
    ApplySettingsVolumes();
}

void CVideoSettingsMenu::Apply()
{
    // Saved before m_OpenSettings is overwritten below; it is what Restore returns to if the new
    // display is not kept.
    m_RestoreSettings = m_OpenSettings;
    KeepTimer().Start(kKeepSeconds, 1);
    GetGameMenu()->ShowYesNoBox(kKeepQuestion);
    const int mode = ChosenMode();
    TDisplayState target = CurrentDisplay();
    if (mode >= 0)
    {
        m_nModeIndex = mode;
        target.nWidth = DisplayMode(mode)->nWidth;
        target.nHeight = DisplayMode(mode)->nHeight;
    }
    if (CGameManager* pManager = Manager())
        pManager->ChangeDisplayMode(static_cast<int>(target.nWidth), static_cast<int>(target.nHeight),
                                    m_bFullScreen, m_bVSync);
    // Looks up the size that really runs, which may differ from the one asked for, and rebuilds
    // the lists around it.
    FindCurrentMode();
    ReadBackDisplay();
    gGameSettings.VSYNC = m_bVSync ? 1 : 0;
    m_OpenSettings = gGameSettings;
    m_bCountdown = 1;
    // Stops FollowChoices from writing the choice over the values just read back.
    m_bDisplayChosen = 0;
}

// Undoes Apply: the settings and the baseline return to the state before it, and the display is
// switched to match. Both callers then ask for a save, as the tried settings may already be on
// disk.
void CVideoSettingsMenu::Restore()
{
    m_OpenSettings = m_RestoreSettings;
    gGameSettings = m_RestoreSettings;
    m_bChanged = 1;
    m_bDisplayChosen = 0;
    if (CGameManager* pManager = Manager())
        pManager->ChangeDisplayMode(
            static_cast<int>(gGameSettings.ResX), static_cast<int>(gGameSettings.ResY),
            static_cast<int>(gGameSettings.FullScreen), static_cast<int>(gGameSettings.VSYNC));
    FindCurrentMode();
    ReadBackDisplay();
}

// The settings describe the display that really runs, whatever the switch answered.
void CVideoSettingsMenu::ReadBackDisplay()
{
    const TDisplayState display = CurrentDisplay();
    gGameSettings.ResX = display.nWidth;
    gGameSettings.ResY = display.nHeight;
    gGameSettings.Refresh = m_bFullScreen ? display.nRefreshRate : 0;
    // A refresh rate of 0 stands for a window here, so this flag follows the running display and
    // not m_bFullScreen.
    gGameSettings.FullScreen = display.nRefreshRate != 0 ? 1 : 0;
}

// Whole seconds for the countdown, rounded down: 4.7 s left gives 4, and the last second gives 0.
// -1 means there is no open question to count for.
int CVideoSettingsMenu::SecondsLeft() const
{
    const GameMenu* pMenu = GetGameMenu();
    if (!m_bCountdown || !pMenu || !pMenu->m_bMessageBoxOpen || !KeepTimer().IsStarted())
        return -1;
    const float left = kKeepSeconds - KeepTimer().GetElapsedTime();
    return left <= 0.0f ? 0 : static_cast<int>(std::floor(left));
}

bool CVideoSettingsMenu::IsKeepTimeOver() const
{
    return KeepTimer().IsStarted() && KeepTimer().GetElapsedTime() >= kKeepSeconds;
}

void CVideoSettingsMenu::AnswerQuestion(bool& bSave, bool& bLeave)
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu->IsMessageBoxAnswered())
    {
        // An unanswered question counts as a no, but only once its box has closed and the time is
        // up.
        if (m_bCountdown && !pMenu->m_bMessageBoxOpen && IsKeepTimeOver())
        {
            KeepTimer().Reset();
            m_bCountdown = 0;
            Restore();
            bSave = true;
        }
        return;
    }
    const int answer = pMenu->TakeMessageBoxAnswer();
    // m_bCountdown tells the two questions apart: set, the answer is about keeping the new
    // display; clear, it is about discarding edits.
    if (m_bCountdown)
    {
        KeepTimer().Reset();
        m_bCountdown = 0;
        if (answer)
        {
            m_bChanged = 0;
            bLeave = true;
            return;
        }
        Restore();
        bSave = true;
        return;
    }
    if (!answer)
        return;
    // The volumes are applied again after the copy, because FollowChoices may already have applied
    // the edited ones in this update.
    gGameSettings = m_OpenSettings;
    ApplySettingsVolumes();
    m_bChanged = 0;
    m_bDisplayChosen = 0;
    bLeave = true;
    bSave = false;
}

void CVideoSettingsMenu::Leave()
{
    GetGameMenu()->SetState(GMS_SETTINGS, 1);
    PlaySound(kSoundLeave);
}
