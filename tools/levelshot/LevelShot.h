#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <memory>
#include <string>
#include <vector>

class CGameManager;
class CGameScene;
class CGameWiring;
class CGraphicsDevice;
class CLevelShotSession;

// A camera move of the script: at the update, the camera follows the first Drobble, thrown upwards,
// or shoots the Drobble nearest the level's middle in slow motion.
struct TCameraCue
{
    enum EKind
    {
        kFollow,
        kAction
    };
    EKind eKind = kFollow;
    int nUpdate = 0;
};

// What re-levelshot is asked for: the event by its 1-based world, stage and event numbers in
// "Data/Worlds" (optionally on another map), the Drobbles dropped into it, the game updates run and
// the picture's file. The picture has the display mode's size (the back buffer's).
struct TLevelShotOptions
{
    int anEvent[3] = {1, 1, 1};
    int nDrobbles = 3;
    int nUpdates = 60;
    std::string outPath = "level.png";
    // A map of "Data/Maps" played in place of the event's own; empty keeps the event's.
    std::string mapName;
    // False leaves the level unloaded until LoadLevel is called (the level-load benchmark times it).
    bool bLoadLevel = true;
    // The frame goes through the game's final image pass (glow, corners, grade) as the game shows it.
    bool bPostProcess = false;
    // The null device in place of OpenGL (no display needed, nothing drawn, every draw logged).
    bool bNullDevice = false;
    // The window as the game makes it from its settings (gGameSettings: size, full screen, refresh rate,
    // vertical sync) in place of a 1280 x 720 window without vertical sync.
    bool bGameWindow = false;
    // A picture after each of these updates, "<out>-<n>.png" (ascending, no repeats).
    std::vector<int> frameUpdates;
    // The camera's script; until its first move the camera holds the fit of the main layer, as the
    // level intro does.
    std::vector<TCameraCue> cameraScript;
    // Each picture of the frames marks the Drobbles' centres where their pixels cast back onto the level.
    bool bPick = true;
    // Particles in motion: a burst of the named confetti shape timed to stand in the air in the last
    // frame, drops rained over the level through the updates, confetti pieces with streamers.
    std::string shapeName;
    int nDrops = 0;
    int nRibbons = 0;
    // Not empty: the image of every pass of the frame is written as well, to this prefix followed by
    // the pass's name and ".png" (see ReadPassPictures).
    std::string passesPrefix;
    // The game's own answers to the hooks it serves are installed, as the game runs (text objects draw
    // their pictures, the stunts' lines draw); the frame benchmark compares the frame without them.
    bool bWired = true;
    // The event's LED screens are built into the scene's slot (no stage makes them in play), and flash
    // as a performed stunt flashes them after this update (-1: never).
    bool bLed = false;
    int nFlashUpdate = -1;
    // The cannons fire this pattern at the first update (-1: they stay quiet).
    int nCannons = -1;
    // The Drobbles wear the game's faces; without, the frame holds the bodies alone (a picture of the
    // level's passes that a face's fitting and props do not move).
    bool bFaces = true;
};

// The options of the camera's moves and pictures (--frames, --script, --pick); false when the name is
// none of them, else bOk tells whether the value was good.
bool ParseCameraOption(const std::string& name, const char* pszValue, TLevelShotOptions& options, bool& bOk);

// Reads the command line; false with the reason in `error` on an unknown or malformed argument.
bool ParseLevelShotOptions(int argc, const char* const* argv, TLevelShotOptions& options, std::string& error);

// Loads the event through the game manager on an OpenGL device, adds the Drobbles, runs the updates,
// draws one frame of the scene and writes it as a PNG. 0 on success; otherwise the reason is printed.
int RunLevelShot(const TLevelShotOptions& options);
// The updates with the camera's script, a line per change of the camera's mode and the pictures of the
// listed updates; 0 on success.
int RunCameraScript(CLevelShotSession& session, const TLevelShotOptions& options);

// The event loaded on an OpenGL device with its Drobbles added: what re-levelshot and the frame
// benchmark run. Owns the device, the bare game manager (installed as the global one) and the scene.
class CLevelShotSession
{
public:
    explicit CLevelShotSession(const TLevelShotOptions& options);
    ~CLevelShotSession();
    CLevelShotSession(const CLevelShotSession&) = delete;
    CLevelShotSession& operator=(const CLevelShotSession&) = delete;

    // False when the device or the event could not be made (the reason was printed).
    bool IsReady() const { return m_pScene != nullptr; }
    // False when the device or the event could not be made.
    bool HasEvent() const { return m_bEventInstalled; }
    // A new scene loads the event's level and gets its Drobbles; the previous scene goes first.
    bool LoadLevel();
    // Game updates as the game manager runs them in a stage: the scene's whole update and its post-step
    // work (without the level intro, HUD and sprites, which a shot leaves out).
    void RunUpdates(int nUpdates);
    void RunUpdate();
    // A Drobble of the game's shape builder at the point, in the player colour of that number.
    bool AddDrobble(const D3DXVECTOR2& vAt, int nColour);
    // The frame's records, camera and every pass of the scene into the back buffer.
    void DrawFrame();
    // The frame as the game draws it in play: the game manager's own render (the scene into the main
    // scene target, the focus blur, the final image pass into the back buffer) with this session's
    // scene as its stage. The records and the camera are the last update's, as in the game.
    void DrawGameFrame();
    // Presents the back buffer and waits until the device has drawn everything.
    void PresentAndWait();
    // Waits until the device has finished everything handed to it so far (a load's uploads).
    void FinishDeviceWork();
    CGraphicsDevice& Device() { return *m_pDevice; }
    CGameScene* Scene() { return m_pScene.get(); }
    int BodyCount() const;
    const char* MapPath() const;

private:
    void ReleaseScene();

    std::string m_Cache;
    int m_nDrobbles = 0;
    int m_nCannons = -1;
    bool m_bEventInstalled = false;
    bool m_bOwnsFonts = false;
    bool m_bLed = false;
    bool m_bFaces = true;
    int m_nFlashUpdate = -1;
    int m_nUpdatesRun = 0;
    std::unique_ptr<CGraphicsDevice> m_pDevice;
    std::unique_ptr<CGameManager> m_pManager;
    std::unique_ptr<CGameWiring> m_pWiring;
    std::unique_ptr<CGameScene> m_pScene;
    bool m_bPostProcess = false;
    bool m_bPassedOverBefore = false;
};
