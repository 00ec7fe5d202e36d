// The yes/no questions of the message box: their buttons' answers, and the answer of a box nobody sees.

#include "editors/EditorQuestions.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageBoxScript.h"

#include <gtest/gtest.h>

namespace
{

// MB_ICONWARNING and MB_TOPMOST are mixed into two of the types to show that extra flags do not
// change which answer an unseen box gives.
TEST(EditorQuestions, AnUnansweredQuestionLosesNothing)
{
    EXPECT_EQ(IDOK, UnseenAnswerOf(MB_OK));
    EXPECT_EQ(IDOK, UnseenAnswerOf(MB_OKCANCEL));
    EXPECT_EQ(IDNO, UnseenAnswerOf(MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(IDCANCEL, UnseenAnswerOf(MB_YESNOCANCEL | MB_TOPMOST));
    // A script without queued answers leaves both questions unanswered, so the tutorials question
    // gives cancel and the round question gives false.
    MessageBoxScript script;
    EXPECT_EQ(kEditorAnswerCancel, AskTutorialsChanged());
    CEditorRoundSaveAsker asker;
    EXPECT_FALSE(asker.AskSaveChangedRound(kRoundCRCChangedCaption, kRoundCRCChangedText));
}

TEST(EditorQuestions, TheAnswersOfTheButtonsReachTheEditor)
{
    // Queued answers are used up in the order the questions are asked: IDYES goes to the round
    // question, IDNO and the second IDYES to the two tutorials questions.
    MessageBoxScript script;
    script.Answer(IDYES);
    script.Answer(IDNO);
    script.Answer(IDYES);
    CEditorRoundSaveAsker asker;
    EXPECT_TRUE(asker.AskSaveChangedRound(kRoundCRCChangedCaption, kRoundCRCChangedText));
    EXPECT_EQ(kEditorAnswerNo, AskTutorialsChanged());
    EXPECT_EQ(kEditorAnswerYes, AskTutorialsChanged());
    // An assertion, because the checks below index into the list.
    ASSERT_EQ(3u, script.Shown().size());
    EXPECT_EQ(static_cast<UINT>(MB_YESNO), script.Shown()[0].type & MB_TYPEMASK);
    EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL), script.Shown()[1].type & MB_TYPEMASK);
    EXPECT_EQ(L"Tutorials have changed", script.Shown()[1].caption);
}

} // namespace
