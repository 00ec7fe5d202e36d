#pragma once

#include "powder/Round/RoundSaveQuestion.h"

// The editor's own questions, asked with the modal message box while the game waits. Without a
// display (or in a test run without scripted answers) the answer is the one that loses nothing:
// Cancel, else No; the box's text is logged.
inline constexpr int kEditorAnswerYes = 0;
inline constexpr int kEditorAnswerNo = 1;
inline constexpr int kEditorAnswerCancel = 2;

inline constexpr char kTutorialsChangedCaption[] = "Tutorials have changed";
inline constexpr char kTutorialsChangedText[] = "Do you want to save these changes?";

// Yes, No or Cancel to saving changed round targets and tutorial elements.
int AskTutorialsChanged();

// The asker the game installs under --edit: the CRC question of a changed round, Yes or No. The held
// Ctrl and S keys are released first: the modal box would leave them held in the key table.
class CEditorRoundSaveAsker final : public IRoundSaveQuestion
{
public:
    bool AskSaveChangedRound(const char* pszCaption, const char* pszText) override;
};
