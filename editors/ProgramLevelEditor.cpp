// The program's one level editor, made under --edit.
#include "editors/EditorQuestions.h"
#include "editors/LevelEditor.h"
#include "powder/App/LevelEditorInstall.h"

void MakeProgramLevelEditor()
{
    // Lives until the process ends: every scene of the game may hold it.
    static CLevelEditor editor;
    static CEditorRoundSaveAsker asker;
    InstallLevelEditor(&editor, &asker);
}
