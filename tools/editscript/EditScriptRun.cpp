#include "tools/editscript/EditScriptRun.h"

#include "editors/EditorInput.h"
#include "editors/LevelEditor.h"
#include "platform/win32/InputScript.h"
#include "platform/win32/MessageBoxScript.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneViewPixels.h"
#include "powder/scenes/HeadlessLevel.h"
#include "testkit/game/ScriptedInput.h"

#include <set>

namespace
{
// Updates after the script's last command, so that its last keys are released and seen.
constexpr int kTrailingUpdates = 2;
constexpr int kMaxUpdates = 60 * 60 * 10;

// The script's keys and pointer as one update's frame of the scripted input.
class CFrameSink final : public IInputScriptSink
{
public:
    void Key(int nVirtualKey, bool bDown) override
    {
        if (bDown)
            m_Keys.insert(nVirtualKey);
        else
            m_Keys.erase(nVirtualKey);
    }
    void Mouse(int x, int y, const bool abButtons[3]) override
    {
        m_nX = x;
        m_nY = y;
        for (int i = 0; i < 3; ++i)
            m_abButtons[i] = abButtons[i];
    }
    void Pad(const TScriptPad&) override {}
    void Wheel(int nNotches) override { m_nWheelNotches += nNotches; }

    void FillFrame(TScriptedFrame& frame)
    {
        frame.nWheelNotches = m_nWheelNotches;
        m_nWheelNotches = 0;
        frame.keys.assign(m_Keys.begin(), m_Keys.end());
        frame.nMouseDX = m_nX - m_nSentX;
        frame.nMouseDY = m_nY - m_nSentY;
        m_nSentX = m_nX;
        m_nSentY = m_nY;
        for (int i = 0; i < 3; ++i)
            frame.abMouse[i] = m_abButtons[i] ? 1 : 0;
    }

private:
    std::set<int> m_Keys;
    int m_nX = 0;
    int m_nY = 0;
    int m_nSentX = 0;
    int m_nSentY = 0;
    bool m_abButtons[3] = {};
    int m_nWheelNotches = 0;
};
} // namespace

bool RunEditScript(CHeadlessLevel& level, CLevelEditor& editor, const std::string& text,
                   const std::string& name, TEditScriptRun& run)
{
    CGameScene& scene = level.Scene();
    MessageBoxScript boxes;
    CInputScript script;
    if (!script.Parse(text, name, run.error))
        return false;
    // The headless level has no intro and its round has begun before the script starts.
    script.PostMark("intro-ready");
    script.PostMark("round-start");
    CFrameSink sink;
    script.SetSink(&sink);
    bool bQuit = false;
    TInputScriptHandlers handlers;
    handlers.signal = [](const std::string&) { return false; };
    handlers.quit = [&bQuit] { bQuit = true; };
    handlers.fail = [&run](const std::string& message) { run.error = message; };
    // A headless level has no viewport: the pointer's pixels are the editor's standard back buffer's.
    handlers.pixelOfWorldPoint = [&scene](float x, float y, int& nPixelX, int& nPixelY)
    {
        const TEditorInput screen;
        PixelOfWorldPoint(scene, x, y, screen.fWidth, screen.fHeight, nPixelX, nPixelY);
        return true;
    };
    handlers.answer = [&boxes](int answer) { boxes.Answer(answer); };
    script.SetHandlers(handlers);

    CScriptedInput input;
    input.Start(level.Manager());
    int nTrailing = 0;
    for (int n = 0; n < kMaxUpdates && nTrailing < kTrailingUpdates; ++n)
    {
        script.Step();
        if (script.HasFailed())
            return false;
        // No pictures are taken headless.
        script.TakeShots();
        sink.FillFrame(input.At(n));
        level.Update(input, n);
        // A headless run draws no frames: the single step a drag asked for ends as the render would end it.
        scene.m_bSingleStep = 0;
        for (const std::string& report : editor.m_FileReport)
            if (run.onReport)
                run.onReport(report);
        editor.m_FileReport.clear();
        if (bQuit || script.IsFinished())
            ++nTrailing;
    }
    return true;
}
