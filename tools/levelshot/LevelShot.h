#pragma once

#include <memory>
#include <string>

class CGameManager;
class CGameScene;
class CGameWiring;
class CGraphicsDevice;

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
    // The game's own answers to the hooks it serves are installed, as the game runs (text objects draw
    // their pictures, the stunts' lines draw); the frame benchmark compares the frame without them.
    bool bWired = true;
};

// Reads the command line; false with the reason in `error` on an unknown or malformed argument.
bool ParseLevelShotOptions(int argc, const char* const* argv, TLevelShotOptions& options, std::string& error);

// Loads the event through the game manager on an OpenGL device, adds the Drobbles, runs the updates,
// draws one frame of the scene and writes it as a PNG. 0 on success; otherwise the reason is printed.
int RunLevelShot(const TLevelShotOptions& options);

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
    // Game updates of the scene's physics.
    void RunUpdates(int nUpdates);
    // The frame's records, camera and every pass of the scene into the back buffer.
    void DrawFrame();
    // Presents the back buffer and waits until the device has drawn everything.
    void PresentAndWait();
    CGraphicsDevice& Device() { return *m_pDevice; }
    CGameScene* Scene() { return m_pScene.get(); }
    int BodyCount() const;
    const char* MapPath() const;

private:
    void ReleaseScene();

    std::string m_Cache;
    int m_nDrobbles = 0;
    bool m_bEventInstalled = false;
    std::unique_ptr<CGraphicsDevice> m_pDevice;
    std::unique_ptr<CGameManager> m_pManager;
    std::unique_ptr<CGameWiring> m_pWiring;
    std::unique_ptr<CGameScene> m_pScene;
    bool m_bPostProcess = false;
};
