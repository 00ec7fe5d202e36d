/*
 * Keeps two file-local pointers, null until InstallLevelEditor sets both together; the getters
 * return them unchanged, and a later install replaces both.
 */
#include "powder/App/LevelEditorInstall.h"

namespace
{
ILevelEditorHook* gpInstalledEditor = nullptr;
IRoundSaveQuestion* gpInstalledAsker = nullptr;
} // namespace

void InstallLevelEditor(ILevelEditorHook* pEditor, IRoundSaveQuestion* pAsker)
{
    gpInstalledEditor = pEditor;
    gpInstalledAsker = pAsker;
}

ILevelEditorHook* GetInstalledLevelEditor()
{
    return gpInstalledEditor;
}

IRoundSaveQuestion* GetInstalledRoundSaveAsker()
{
    return gpInstalledAsker;
}
