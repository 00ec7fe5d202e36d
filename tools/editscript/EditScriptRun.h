#pragma once

// A script of the game's input commands worked on a headless level in edit mode: the commands drive
// the game manager's keys, pointer and wheel update by update, "mouse-at" names points of the level in
// world units and "answer" answers the editor's next question. re-editscript runs its scripts with it,
// and the editors' tests theirs.

#include <functional>
#include <string>

class CHeadlessLevel;
class CLevelEditor;

struct TEditScriptRun
{
    // Every line the editor reports about its files ("wrote <path>", "refused: ..."), in order.
    std::function<void(const std::string&)> onReport;
    // Set when the script could not be read or failed.
    std::string error;
};

// Runs the script text (named for its messages) until it ends; false when it failed. The level's scene
// must be in edit mode with the editor as its editor, and a round save asker installed.
bool RunEditScript(CHeadlessLevel& level, CLevelEditor& editor, const std::string& text,
                   const std::string& name, TEditScriptRun& run);
