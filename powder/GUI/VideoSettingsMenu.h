#pragma once

// The video settings screen (state 21), reached from the options screen and always returning to it:
// aspect ratio, resolution, full screen, detail and vertical sync, each chosen between two arrows. A
// new display takes effect only through Apply, which switches at once and asks whether to keep it;
// No, or no answer within ten seconds, brings the previous display back. Whatever is applied is read
// back from the back buffer, so the saved settings describe the display that really runs.

#include "powder/App/GameSettings.h"
#include "powder/GUI/BaseMenu.h"

class CGUILayer;

class CVideoSettingsMenu final : public CBaseMenu
{
public:
    enum ERow
    {
        ROW_ASPECT,
        ROW_RESOLUTION,
        ROW_FULL_SCREEN,
        ROW_DETAIL,
        ROW_VSYNC,
        kRowCount
    };
    // The aspect groups, by width x 100 / height.
    enum EAspectGroup
    {
        GROUP_16_10,
        GROUP_16_9,
        GROUP_4_3,
        kGroupCount
    };
    static constexpr float kKeepSeconds = 10.0f;

    void Open() override;
    int Update() override;
    void Render(float fAlpha) override;
    int OnActivate() override;

    // The group a display of that size belongs to.
    static int AspectGroupOf(unsigned nWidth, unsigned nHeight);
    // Rebuilds the groups and shows the group of the mode whose size the back buffer has.
    void FindCurrentMode();
    void BuildResolutionLists();
    // 1 when the group changed; groups without modes are skipped.
    int NextAspectGroup();
    int PreviousAspectGroup();

    // Item indices: the list's door, two arrows per row, then Apply and Back.
    static int PreviousArrowItem(int nRow) { return 1 + 2 * nRow; }
    static int NextArrowItem(int nRow) { return 2 + 2 * nRow; }
    int ApplyItem() const { return m_ItemLayers.GetSize() - 2; }
    int BackItem() const { return m_ItemLayers.GetSize() - 1; }

    // The state the screen shows and the tests read.
    int AspectGroup() const { return m_nAspectGroup; }
    int GroupPosition(int nGroup) const { return m_aGroupPosition[nGroup]; }
    const DynArray<int>& ModeList(int nGroup) const { return m_aModeLists[nGroup]; }
    int ModeIndex() const { return m_nModeIndex; }
    bool IsFullScreenChosen() const { return m_bFullScreen != 0; }
    bool IsVSyncChosen() const { return m_bVSync != 0; }
    bool HasChanges() const { return m_bChanged != 0; }
    bool IsCountingDown() const { return m_bCountdown != 0; }
    // The whole seconds left to keep the new display, or -1 when no question runs.
    int SecondsLeft() const;
    // The ten seconds to keep the new display have run out.
    bool IsKeepTimeOver() const;
    // The resolution row's text: the chosen mode's size, or the back buffer's without modes.
    String ResolutionText() const;

private:
    struct TRequest
    {
        int nRow = -1;
        int nDirection = 0;
    };
    CGUILayer* AddButton(int px, int py);
    CGUILayer* AddArrow(int px, bool bMirrored);
    TRequest ReadRequest(int nChosen);
    // Back or Apply; true when the screen is left or a question opened, so no value changes this step.
    bool Choose(int nChosen, bool& bSave, bool& bLeave);
    void Change(const TRequest& request);
    void FollowChoices();
    void AnswerQuestion(bool& bSave, bool& bLeave);
    void Apply();
    void Restore();
    void ReadBackDisplay();
    // The mode chosen in the shown group, clamped to the list; -1 without modes.
    int ChosenMode() const;
    void Leave();
    int HighlightedRow() const;
    void DrawValues(class CTextObject& text, float fScale, int nAlpha);
    void DrawButtonLabels(class CTextObject& text, float fScale, float fAlpha);
    void DrawCountdown(class CTextObject& text);

    int m_nModeIndex = 0;
    int m_bFullScreen = 0;
    int m_bVSync = 0;
    int m_bChanged = 0;
    // The size or the window mode was stepped since the last apply: the settings follow the choice.
    int m_bDisplayChosen = 0;
    int m_bCountdown = 0;
    CGameSettings m_OpenSettings;
    CGameSettings m_RestoreSettings;
    int m_nAspectGroup = 0;
    int m_aGroupPosition[kGroupCount] = {};
    DynArray<int> m_aModeLists[kGroupCount];
    DynArray<CGUILayer*> m_aArrows;
};
