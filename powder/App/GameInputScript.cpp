/*
 * Connects the input script to the game: it chooses where scripted input goes, gives the script
 * its handlers for ending the game, signals and world points, and saves the pictures it asks for.
 * With a main window the input goes through a window sink; otherwise a sink defined here calls the
 * game manager and the scripted pad directly. Starting comes once, while saving belongs to each
 * frame, after the draw and before the present.
 */
#include "powder/App/GameInputScript.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Screen/BackBufferPicture.h"
#include "platform/win32/InputMessages.h"
#include "platform/win32/InputScript.h"
#include "platform/xinput/XInputScript.h"
#include "powder/App/DeveloperKeys.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/ProgramGlobals.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneViewPixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
constexpr char kLogSource[] = "App\\GameInputScript.cpp";

struct TPadBit
{
    unsigned nScriptBit;
    WORD wPadBit;
};

// Pairs the script's own button bits with XInput's. A script button missing from this table would
// be dropped silently by Pad.
constexpr TPadBit kPadBits[] = {
    {SCRIPT_PAD_A, XINPUT_GAMEPAD_A},
    {SCRIPT_PAD_B, XINPUT_GAMEPAD_B},
    {SCRIPT_PAD_X, XINPUT_GAMEPAD_X},
    {SCRIPT_PAD_Y, XINPUT_GAMEPAD_Y},
    {SCRIPT_PAD_START, XINPUT_GAMEPAD_START},
    {SCRIPT_PAD_BACK, XINPUT_GAMEPAD_BACK},
    {SCRIPT_PAD_UP, XINPUT_GAMEPAD_DPAD_UP},
    {SCRIPT_PAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
    {SCRIPT_PAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
    {SCRIPT_PAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
    {SCRIPT_PAD_LB, XINPUT_GAMEPAD_LEFT_SHOULDER},
    {SCRIPT_PAD_RB, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {SCRIPT_PAD_LS, XINPUT_GAMEPAD_LEFT_THUMB},
    {SCRIPT_PAD_RS, XINPUT_GAMEPAD_RIGHT_THUMB},
};

SHORT StickValue(float f)
{
    // Clamping comes before the scaling so that the result fits a SHORT: 1.5 gives 32767, 0.5
    // gives 16384 and -1 gives -32767.
    return static_cast<SHORT>(std::lround((f < -1.0f ? -1.0f : (f > 1.0f ? 1.0f : f)) * 32767.0f));
}

// Without a window the input goes into the game manager's tables as the window procedure and the pad
// poll would put it there.
class CGameTablesInputSink final : public IInputScriptSink
{
public:
    ~CGameTablesInputSink() override
    {
        // Undone only if Pad switched it on; a script that never used a pad leaves the setting
        // alone.
        if (m_bScriptedPads)
            XInputUseScript(false);
    }

    void Key(int nVirtualKey, bool bDown) override
    {
        if (gGlobalGameManager)
            gGlobalGameManager->SetKey(nVirtualKey, bDown ? 1 : 0);
    }

    void Mouse(int x, int y, const bool abButtons[3]) override
    {
        // Remembered for Wheel, which gets no position or buttons of its own. They are kept even
        // while there is no game manager.
        m_nX = x;
        m_nY = y;
        std::copy_n(abButtons, 3, m_abButtons);
        if (gGlobalGameManager)
            gGlobalGameManager->OnMouse(x, y, abButtons[0], abButtons[1], abButtons[2], 0);
    }

    void Wheel(int nNotches) override
    {
        // OnMouse takes the whole mouse state, so the last position and buttons are sent again;
        // zeros would look like a jump to the corner and a release. Two notches give 240, as
        // WHEEL_DELTA is 120.
        if (gGlobalGameManager)
            gGlobalGameManager->OnMouse(m_nX, m_nY, m_abButtons[0], m_abButtons[1], m_abButtons[2],
                                        nNotches * WHEEL_DELTA);
    }

    void Pad(const TScriptPad& pad) override
    {
        if (!m_bScriptedPads)
        {
            // Scripted pads are switched on by the first pad input, whether it plugs the pad in or
            // out, and stay on until the sink is destroyed.
            XInputUseScript(true);
            m_bScriptedPads = true;
        }
        if (!pad.bPlugged)
        {
            // A null state stands for an unplugged pad, unlike a zeroed state, which is a plugged
            // pad at rest.
            XInputScriptPad(0, nullptr);
            return;
        }
        // Zeroed first, so the triggers and the right stick, which the script's pad does not set
        // here, stay at rest.
        XINPUT_GAMEPAD state{};
        for (const TPadBit& bit : kPadBits)
        {
            if (pad.nButtons & bit.nScriptBit)
                state.wButtons = static_cast<WORD>(state.wButtons | bit.wPadBit);
        }
        state.sThumbLX = StickValue(pad.fStickX);
        state.sThumbLY = StickValue(pad.fStickY);
        XInputScriptPad(0, &state);
    }

private:
    bool m_bScriptedPads = false;
    int m_nX = 0;
    int m_nY = 0;
    bool m_abButtons[3] = {};
};

std::filesystem::path ShotFolder()
{
    // An empty value counts as unset; both give an empty path, which SaveGameInputScriptShots
    // takes as no folder.
    const char* folder = std::getenv("RE_TEST_SCREENSHOTS");
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path();
}
} // namespace

void StartGameInputScript(CGameManager& manager)
{
    std::unique_ptr<IInputScriptSink> pSink;
    if (gMainWindow)
        pSink = CreateWindowInputSink(gMainWindow);
    // The window's events are pumped once a frame: at 30 frames a second two updates share a frame,
    // and a scripted press released in the next update would come and go in one pump, unseen by the
    // game. A scripted run keeps one update a frame, as "/no_30fps_drops" does.
    const bool bThroughWindow = pSink != nullptr;
    // bThroughWindow has to be settled before this fallback, since pSink is set in both cases
    // afterwards.
    if (!pSink)
        pSink = std::make_unique<CGameTablesInputSink>();
    TInputScriptHandlers handlers;
    handlers.quit = []
    {
        DebugLogAt("StartGameInputScript", kLogSource, __LINE__, "the input script ends the game");
        // This only raises a flag, so the handler returns normally. A failed script raises the
        // same flag and also prints its message to stderr.
        gQuitRequested.store(1);
    };
    handlers.fail = [](const std::string& message)
    {
        DebugLogAt("StartGameInputScript", kLogSource, __LINE__, "%s", message.c_str());
        std::fprintf(stderr, "%s\n", message.c_str());
        gQuitRequested.store(1);
    };
    // "end-event" (developers' keys only) ends the event in play as if its last round had ended.
    handlers.signal = [&manager](const std::string& name)
    {
        // The scene is looked up at each signal, so the handler follows scene changes. The manager
        // is captured by reference and must outlive the script that holds these handlers.
        CGameScene* pScene = manager.GetCurrentScene();
        if (name != "end-event" || !AreDeveloperKeysOn() || !pScene)
            return false;
        pScene->EndRound();
        return true;
    };
    // "mouse-at" names a point of the level in play: the pixel of the viewport that shows it.
    handlers.pixelOfWorldPoint = [&manager](float x, float y, int& nPixelX, int& nPixelY)
    {
        const CGameScene* pScene = manager.GetCurrentScene();
        // Without a scene or with an empty viewport no pixel can show the point, so the request is
        // refused and the outputs stay untouched.
        if (!pScene || manager.m_Viewport.Width == 0 || manager.m_Viewport.Height == 0)
            return false;
        PixelOfWorldPoint(*pScene, x, y, static_cast<float>(manager.m_Viewport.Width),
                          static_cast<float>(manager.m_Viewport.Height), nPixelX, nPixelY);
        return true;
    };
    if (!StartInputScriptFromEnvironment(std::move(pSink), std::move(handlers)))
        return;
    DebugLogAt("StartGameInputScript", kLogSource, __LINE__, "input script %s",
               std::getenv("RE_INPUT_SCRIPT"));
    // Changed only once a script has really started, so an ordinary run keeps its setting. Input
    // put straight into the tables does not wait for a message pump and needs no such change.
    if (bThroughWindow)
        gAllow30FpsDrops = 0;
}

void SaveGameInputScriptShots()
{
    const std::vector<std::string> shots = TakeInputScriptShots();
    // A frame without a request ends here, before any folder is made or log opened.
    if (shots.empty())
        return;
    const std::filesystem::path folder = ShotFolder();
    CGraphicsDevice* pDevice = GetGraphicsDevice();
    if (folder.empty() || !pDevice)
    {
        DebugLogAt("SaveGameInputScriptShots", kLogSource, __LINE__,
                   "no picture saved: RE_TEST_SCREENSHOTS names no folder");
        return;
    }
    std::error_code error;
    // The error_code form does not throw. If the folder cannot be made, the pictures fail to save
    // and the run goes on.
    std::filesystem::create_directories(folder, error);
    // "walk.log" beside the pictures: a line per picture with the menu state it shows.
    std::ofstream log(folder / "walk.log", std::ios::app);
    const IGameMenu* pMenu = gGlobalGameManager ? gGlobalGameManager->m_pGameMenu : nullptr;
    for (const std::string& name : shots)
    {
        const std::string path = (folder / (name + ".png")).string();
        // The picture is read from the back buffer, whose contents may be undefined once it has
        // been presented.
        const bool bSaved = WriteBackBufferPng(*pDevice, path);
        if (bSaved)
            DebugLogAt("SaveGameInputScriptShots", kLogSource, __LINE__, "saved %s", path.c_str());
        // The line is written for failed pictures too, and -1 stands for no menu. A shot named
        // title in menu state 3 gives "title state 3 saved". The log is opened for appending, so
        // lines from earlier frames and runs remain.
        log << name << " state " << (pMenu ? pMenu->GetState() : -1) << (bSaved ? " saved" : " not saved")
            << '\n';
    }
}
