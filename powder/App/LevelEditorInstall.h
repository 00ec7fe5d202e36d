#pragma once

class ILevelEditorHook;
class IRoundSaveQuestion;

// The built-in level editor of a game started with "--edit". The program's start makes it once
// (MakeProgramLevelEditor) and installs it here; the game manager gives it to every scene it makes as
// the scene's editor hook and installs its asker for the round files' CRC question. Not owned; null
// (the default) leaves the game without an editor.
void InstallLevelEditor(ILevelEditorHook* pEditor, IRoundSaveQuestion* pAsker);
ILevelEditorHook* GetInstalledLevelEditor();
IRoundSaveQuestion* GetInstalledRoundSaveAsker();

// Defined by the editors library, which sits above the game: makes the program's one editor (it lives
// until the process ends) and installs it.
void MakeProgramLevelEditor();
