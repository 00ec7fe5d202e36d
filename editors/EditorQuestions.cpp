/*
 * Puts the editor's save questions in blocking message boxes and turns the button pressed into an
 * answer.
 */
#include "editors/EditorQuestions.h"

#include "platform/win32/MessageBox.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"

namespace
{
constexpr UINT kQuestionStyle = MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND;

void ReleaseSaveKeys()
{
    if (!gGlobalGameManager)
        return;
    // Both key tables are cleared before the box opens, so the save shortcut does not still read
    // as held afterwards.
    for (int nKey : {VK_CONTROL, static_cast<int>('S')})
    {
        gGlobalGameManager->m_anKeys[nKey] = 0;
        gGlobalGameManager->m_anKeyboardKeys[nKey] = 0;
    }
}
} // namespace

int AskTutorialsChanged()
{
    const int nAnswer = MessageBoxA(nullptr, kTutorialsChangedText, kTutorialsChangedCaption,
                                    MB_YESNOCANCEL | kQuestionStyle);
    if (nAnswer == IDYES)
        return kEditorAnswerYes;
    // Anything but Yes or No cancels, including the 0 of a box that failed to open.
    return nAnswer == IDNO ? kEditorAnswerNo : kEditorAnswerCancel;
}

bool CEditorRoundSaveAsker::AskSaveChangedRound(const char* pszCaption, const char* pszText)
{
    ReleaseSaveKeys();
    return MessageBoxA(nullptr, pszText, pszCaption, MB_YESNO | kQuestionStyle) == IDYES;
}
