#pragma once

// Scripted input for runs without a player (not of the vendor's interface): a text file of commands
// timed in game updates that presses keys, moves and clicks the mouse, plugs a gamepad and works it,
// waits for marks the game posts, sends the game signals, asks for pictures of the presented frame
// and ends the run. The environment variable RE_INPUT_SCRIPT names the file the game runs.
//
// One command a line; '#' starts a comment; words are separated by blanks:
//   pad-only                  the script may not use the keyboard or the mouse (any line)
//   limit N                   every command must have run within N game updates (any line)
//   wait N                    N game updates pass
//   key NAME [for N]          the key goes down now and up N updates later (1 by default)
//   mouse X Y                 the pointer moves to pixel (X, Y) of the window
//   mouse-at X Y              the pointer moves to the pixel that shows point (X, Y) of the level in play
//                             (world units; the game maps it)
//   wheel N                   the mouse wheel turns N notches (positive away from the player)
//   click [left|right|middle] [X Y]
//                             the button goes down now (after moving there) and up at the next update
//   plug / unplug             gamepad 0 is plugged in (at rest) or pulled out
//   pad BUTTON[+BUTTON...] [for N]
//                             the buttons go down now and up N updates later (1 by default); buttons:
//                             A B X Y START BACK UP DOWN LEFT RIGHT LB RB LS RS
//   stick X Y [for N]         the left stick at (X, Y) in -1 .. 1 (y up), back to rest N updates later
//   until MARK [within N]     waits until the game has posted the mark (again), at most N updates
//                             (3600 by default)
//   signal NAME               the game is sent the signal
//   answer yes|no|cancel|ok   the next question the game asks (a message box) gets this answer; a script
//                             with answers keeps every box of the run off the screen (one it did not
//                             answer gets the answer of a box nobody saw)
//   shot NAME                 the frame presented in this update is saved as NAME.png in the folder
//                             RE_TEST_SCREENSHOTS names (nothing without it); the commands after it
//                             run from the next update on
//   quit                      the game ends
// Key names: Escape, Return, Space, Tab, Backspace, Insert, Delete, Left, Right, Up, Down, Shift,
// Control, Alt, F1 .. F12, a letter or a digit. A line that does not parse, a pad command while no pad is
// plugged, keys or mouse in a pad-only script, a signal nobody takes, a world point nobody maps, an answer
// nobody takes, a mark that does not come in time and a script still running past its limit fail the run:
// the game ends with exit code 3 and says which line.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The gamepad buttons a script names, as bits of TScriptPad::nButtons.
enum EScriptPadButton : unsigned
{
    SCRIPT_PAD_A = 1u << 0,
    SCRIPT_PAD_B = 1u << 1,
    SCRIPT_PAD_X = 1u << 2,
    SCRIPT_PAD_Y = 1u << 3,
    SCRIPT_PAD_START = 1u << 4,
    SCRIPT_PAD_BACK = 1u << 5,
    SCRIPT_PAD_UP = 1u << 6,
    SCRIPT_PAD_DOWN = 1u << 7,
    SCRIPT_PAD_LEFT = 1u << 8,
    SCRIPT_PAD_RIGHT = 1u << 9,
    SCRIPT_PAD_LB = 1u << 10,
    SCRIPT_PAD_RB = 1u << 11,
    SCRIPT_PAD_LS = 1u << 12,
    SCRIPT_PAD_RS = 1u << 13,
};

struct TScriptPad
{
    bool bPlugged = false;
    unsigned nButtons = 0;
    float fStickX = 0.0f;
    float fStickY = 0.0f;
};

// Where a script's input goes: the window's event queue and a virtual gamepad, or the game's input
// tables directly (runs without a window).
class IInputScriptSink
{
public:
    virtual ~IInputScriptSink() = default;
    // A virtual-key code goes down or up.
    virtual void Key(int nVirtualKey, bool bDown) = 0;
    // The pointer at pixel (x, y) of the window, with the three buttons (left, right, middle).
    virtual void Mouse(int x, int y, const bool abButtons[3]) = 0;
    // The gamepad's whole state (unplugged when bPlugged is clear).
    virtual void Pad(const TScriptPad& pad) = 0;
    // The wheel turns nNotches notches (positive away from the player) with the pointer where it is.
    virtual void Wheel(int nNotches) = 0;
};

struct HWND__;

// A sink that pushes the display library's events for the window (keys, pointer) and works a virtual
// gamepad of the display library; null when the window is unknown.
std::unique_ptr<IInputScriptSink> CreateWindowInputSink(HWND__* pWindow);

// What the game does for a script.
struct TInputScriptHandlers
{
    // Takes a signal; false when the game knows no such signal.
    std::function<bool(const std::string&)> signal;
    // Ends the game.
    std::function<void()> quit;
    // The run failed (the message names the file and the line); without a handler the process ends
    // with exit code 3 after printing it.
    std::function<void(const std::string&)> fail;
    // The window pixel that shows the level's point (x, y); false when no level is in play.
    std::function<bool(float x, float y, int& nPixelX, int& nPixelY)> pixelOfWorldPoint;
    // Queues the answer (IDYES, IDNO, IDCANCEL or IDOK) of the next question the game asks.
    std::function<void(int)> answer;
};

class CInputScript
{
public:
    static constexpr int kFailedExitCode = 3;
    static constexpr int kDefaultMarkWait = 3600;

    struct TCommand;

    CInputScript();
    ~CInputScript();
    CInputScript(const CInputScript&) = delete;
    CInputScript& operator=(const CInputScript&) = delete;

    // Reads the commands; false (with "FILE:LINE: reason" in the error) when a line is bad.
    bool Parse(const std::string& text, const std::string& fileName, std::string& error);
    bool Load(const std::string& path, std::string& error);

    void SetSink(IInputScriptSink* pSink) { m_pSink = pSink; }
    void SetHandlers(TInputScriptHandlers handlers) { m_Handlers = std::move(handlers); }

    // One game update: due releases, then the commands until one waits.
    void Step();
    void PostMark(const std::string& mark);
    // The pictures asked for in this update (taken once).
    std::vector<std::string> TakeShots();

    bool IsPadOnly() const { return m_bPadOnly; }
    // Whether a line answers a question (the game then keeps its message boxes off the screen).
    bool AnswersQuestions() const;
    bool IsFinished() const;
    bool HasFailed() const { return m_bFailed; }
    const std::string& GetFailure() const { return m_Failure; }
    int GetUpdate() const { return m_nUpdate; }

private:
    struct TRelease
    {
        int nUpdate;
        int nKey;             // a key to release, or 0
        int nMouseButton;     // a mouse button to release, or -1
        unsigned nPadButtons; // pad buttons to release
        bool bStick;          // the stick goes back to rest
    };

    bool Execute(const TCommand& command);
    void ApplyReleases();
    void SendMouse();
    void SendPad();
    void Fail(const TCommand& command, const std::string& reason);

    std::vector<TCommand> m_Commands;
    std::string m_FileName;
    bool m_bPadOnly = false;
    // The updates the whole script may take (0: no limit) and the line that set it.
    int m_nLimit = 0;
    int m_nLimitLine = 0;
    std::size_t m_nNext = 0;
    int m_nUpdate = 0;
    int m_nWaitUntil = 0;
    // The mark waited for and the update at which waiting fails.
    std::string m_Awaited;
    int m_nMarkDeadline = 0;
    std::map<std::string, int> m_Posted;
    std::map<std::string, int> m_Taken;
    std::vector<TRelease> m_Releases;
    std::vector<std::string> m_Shots;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    bool m_abMouse[3] = {};
    TScriptPad m_Pad;
    bool m_bFailed = false;
    std::string m_Failure;
    IInputScriptSink* m_pSink = nullptr;
    TInputScriptHandlers m_Handlers;
};

// The game's one script, run from RE_INPUT_SCRIPT; every call does nothing while none runs.
// Starts it with the sink (the script keeps it); false when the variable is unset. A bad file fails
// the run at once.
// Without an answer handler, a script that answers questions answers the game's message boxes.
bool StartInputScriptFromEnvironment(std::unique_ptr<IInputScriptSink> pSink, TInputScriptHandlers handlers);
// The script of the game, or null.
CInputScript* GetInputScript();
void StopInputScript();
void StepInputScript();
void PostInputScriptMark(const char* pszMark);
std::vector<std::string> TakeInputScriptShots();
// 3 once a script has failed, else 0.
int GetInputScriptExitCode();
