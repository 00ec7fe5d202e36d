/*
 * Answers XInput calls from SDL game controllers or, while a script is on, from pads that a test
 * has put in. A call with usable pointers takes gLock and then either looks at the scripted slot
 * or goes through ConnectedSlotLocked, which starts SDL when needed, refreshes the slots and
 * checks the one asked for. Pads are therefore noticed and dropped only while such a call runs.
 * The slot helpers take no lock themselves and count on their caller holding gLock.
 */
#include "platform/xinput/XInput.h"
#include "platform/xinput/XInputScript.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

namespace
{

// One real pad. A null controller marks the slot as free, and the other fields then hold their
// defaults. The id is SDL's instance id, which stays with the device while device indices shift as
// others come and go.
struct TPadSlot
{
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    // Counts readings that differ from `last`. A pad new to the slot starts at 0 against an
    // all-zero reading, so one found at rest still reports 0.
    DWORD packet = 0;
    XINPUT_GAMEPAD last{};
};

struct TButtonPair
{
    SDL_GameControllerButton button;
    WORD bit;
};

constexpr TButtonPair kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
    {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
    {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
    {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
};

// Rumble lasts until the next change; the display library wants a duration, so the longest it takes.
constexpr Uint32 kRumbleMilliseconds = 0xFFFF;

// Guards the variables below, scripted and real alike.
std::mutex gLock;
bool gStarted = false;
TPadSlot gSlots[XUSER_MAX_COUNT];

struct TScriptedPad
{
    bool plugged = false;
    XINPUT_GAMEPAD state{};
    std::string name;
    DWORD packet = 0;
    XINPUT_VIBRATION vibration{};
};

bool gScripted = false;
TScriptedPad gScript[XUSER_MAX_COUNT];
unsigned gScriptedGetStateCalls = 0;

// Gives an empty path when neither variable helps, which LoadUserMappings takes as nothing to
// load.
std::filesystem::path ConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config && std::filesystem::path(config).is_absolute())
        return std::filesystem::path(config);
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::filesystem::path(home) / ".config";
    return std::filesystem::path();
}

void LoadUserMappings()
{
    const std::filesystem::path folder = ConfigFolder();
    if (folder.empty())
        return;
    const std::filesystem::path file = folder / "RozarEzadeviz" / "gamecontrollerdb.txt";
    // With an error code passed in, a folder that is missing or cannot be read counts as no file
    // instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error))
        SDL_GameControllerAddMappingsFromFile(file.string().c_str());
}

// Does its work once, until XInputShutdown clears gStarted. A failed start leaves the flag false,
// so the next call tries again.
bool StartLocked()
{
    if (gStarted)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    // States are read on demand; the events would only pile up in the queue.
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
    // Comes before RefreshLocked first asks SDL_IsGameController, because a pad that only the
    // user's file describes counts as a controller once its mapping is known.
    LoadUserMappings();
    gStarted = true;
    return true;
}

void CloseSlot(TPadSlot& slot)
{
    if (slot.controller)
        SDL_GameControllerClose(slot.controller);
    // Resets the packet number and last reading too, so the next pad in this slot does not inherit
    // them.
    slot = TPadSlot{};
}

bool IsListed(SDL_JoystickID id)
{
    for (const TPadSlot& slot : gSlots)
    {
        if (slot.controller && slot.id == id)
            return true;
    }
    return false;
}

TPadSlot* FreeSlot()
{
    for (TPadSlot& slot : gSlots)
    {
        if (!slot.controller)
            return &slot;
    }
    return nullptr;
}

// Reads the devices: unplugged pads leave their slots, new ones take the lowest free slot.
void RefreshLocked()
{
    // Nothing here pumps SDL's events, so this call is what brings the readings and the device
    // list up to date.
    SDL_GameControllerUpdate();
    // Departures come before arrivals, so a slot freed here can be taken again in the same
    // refresh.
    for (TPadSlot& slot : gSlots)
    {
        if (slot.controller && !SDL_GameControllerGetAttached(slot.controller))
            CloseSlot(slot);
    }
    const int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device)
    {
        if (!SDL_IsGameController(device) || IsListed(SDL_JoystickGetDeviceInstanceID(device)))
            continue;
        TPadSlot* slot = FreeSlot();
        // With four pads in place a fifth stays unopened. It gets a slot in a later refresh, once
        // one is free.
        if (!slot)
            return;
        SDL_GameController* controller = SDL_GameControllerOpen(device);
        // The slot is still free, so the next device can have it.
        if (!controller)
            continue;
        slot->controller = controller;
        slot->id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    }
}

SHORT Stick(Sint16 value)
{
    return static_cast<SHORT>(value);
}

// The display library counts y downwards; pads report up as positive.
SHORT StickUp(Sint16 value)
{
    // Negating -32768 gives 32768, one more than a SHORT holds, so that end is held at 32767.
    // Other values just change sign: 12000 becomes -12000.
    return value == -32768 ? SHORT{32767} : static_cast<SHORT>(-value);
}

// Scales 0 to 32767 down to 0 to 255 and reads anything negative as released. Adding 16383, about
// half the divisor, rounds to the nearest step: 16384 gives (4177920 + 16383) / 32767 = 128, where
// plain division would give 127.
BYTE Trigger(Sint16 value)
{
    const int positive = value < 0 ? 0 : value;
    return static_cast<BYTE>((positive * 255 + 16383) / 32767);
}

XINPUT_GAMEPAD ReadPad(SDL_GameController* controller)
{
    XINPUT_GAMEPAD pad{};
    for (const TButtonPair& pair : kButtons)
    {
        if (SDL_GameControllerGetButton(controller, pair.button))
            pad.wButtons = static_cast<WORD>(pad.wButtons | pair.bit);
    }
    pad.bLeftTrigger = Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    pad.bRightTrigger = Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    pad.sThumbLX = Stick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    pad.sThumbLY = StickUp(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    pad.sThumbRX = Stick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX));
    pad.sThumbRY = StickUp(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    return pad;
}

bool SamePad(const XINPUT_GAMEPAD& a, const XINPUT_GAMEPAD& b)
{
    return a.wButtons == b.wButtons && a.bLeftTrigger == b.bLeftTrigger &&
           a.bRightTrigger == b.bRightTrigger && a.sThumbLX == b.sThumbLX && a.sThumbLY == b.sThumbLY &&
           a.sThumbRX == b.sThumbRX && a.sThumbRY == b.sThumbRY;
}

// The slot's pad after a refresh, or null with the error to report.
TPadSlot* ConnectedSlotLocked(DWORD userIndex, DWORD& error)
{
    if (userIndex >= XUSER_MAX_COUNT)
    {
        error = ERROR_BAD_ARGUMENTS;
        return nullptr;
    }
    // To the caller, SDL failing to start looks the same as an empty slot.
    if (!StartLocked())
    {
        error = ERROR_DEVICE_NOT_CONNECTED;
        return nullptr;
    }
    // Refreshes all the slots, so a call about slot 3 can also place new pads in slots 0 to 2. The
    // pointer returned below is good only while gLock is held, since a later refresh may close the
    // controller.
    RefreshLocked();
    TPadSlot& slot = gSlots[userIndex];
    if (!slot.controller)
    {
        error = ERROR_DEVICE_NOT_CONNECTED;
        return nullptr;
    }
    error = ERROR_SUCCESS;
    return &slot;
}

} // namespace

DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state)
{
    if (!state)
        return ERROR_BAD_ARGUMENTS;
    std::lock_guard<std::mutex> lock(gLock);
    if (gScripted)
    {
        // Counted before the slot is checked, so calls for empty or out-of-range slots count as
        // well. A call with a null state has already returned.
        ++gScriptedGetStateCalls;
        if (userIndex >= XUSER_MAX_COUNT)
            return ERROR_BAD_ARGUMENTS;
        if (!gScript[userIndex].plugged)
            return ERROR_DEVICE_NOT_CONNECTED;
        state->dwPacketNumber = gScript[userIndex].packet;
        state->Gamepad = gScript[userIndex].state;
        return ERROR_SUCCESS;
    }
    DWORD error = ERROR_SUCCESS;
    TPadSlot* slot = ConnectedSlotLocked(userIndex, error);
    if (!slot)
        return error;
    const XINPUT_GAMEPAD pad = ReadPad(slot->controller);
    // One step for each changed reading, however much happened since the last call. A button
    // pressed and released between two calls leaves no trace here.
    if (!SamePad(pad, slot->last))
        ++slot->packet;
    slot->last = pad;
    state->dwPacketNumber = slot->packet;
    state->Gamepad = pad;
    return ERROR_SUCCESS;
}

DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration)
{
    if (!vibration)
        return ERROR_BAD_ARGUMENTS;
    std::lock_guard<std::mutex> lock(gLock);
    if (gScripted)
    {
        if (userIndex >= XUSER_MAX_COUNT)
            return ERROR_BAD_ARGUMENTS;
        if (!gScript[userIndex].plugged)
            return ERROR_DEVICE_NOT_CONNECTED;
        // Just kept, for XInputScriptVibration to hand back.
        gScript[userIndex].vibration = *vibration;
        return ERROR_SUCCESS;
    }
    DWORD error = ERROR_SUCCESS;
    TPadSlot* slot = ConnectedSlotLocked(userIndex, error);
    if (!slot)
        return error;
    // The result is not looked at, so a pad that cannot rumble still answers ERROR_SUCCESS.
    SDL_GameControllerRumble(slot->controller, vibration->wLeftMotorSpeed, vibration->wRightMotorSpeed,
                             kRumbleMilliseconds);
    return ERROR_SUCCESS;
}

DWORD XInputGetPadName(DWORD userIndex, char* name, DWORD size)
{
    if (!name || size == 0)
        return ERROR_BAD_ARGUMENTS;
    std::lock_guard<std::mutex> lock(gLock);
    std::string text;
    if (gScripted)
    {
        if (userIndex >= XUSER_MAX_COUNT)
            return ERROR_BAD_ARGUMENTS;
        if (!gScript[userIndex].plugged)
            return ERROR_DEVICE_NOT_CONNECTED;
        text = gScript[userIndex].name;
    }
    else
    {
        DWORD error = ERROR_SUCCESS;
        TPadSlot* slot = ConnectedSlotLocked(userIndex, error);
        if (!slot)
            return error;
        const char* padName = SDL_GameControllerName(slot->controller);
        text = padName ? padName : "unnamed pad";
    }
    // One byte is kept for the terminator; size - 1 cannot wrap because 0 was refused above. A
    // 20-character name in a buffer of 8 keeps its first 7.
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
    return ERROR_SUCCESS;
}

// Closes the controllers before quitting the SDL support they belong to. Calling it twice does no
// harm, since the slots are then free and gStarted is false. The script is left as it is.
void XInputShutdown()
{
    std::lock_guard<std::mutex> lock(gLock);
    for (TPadSlot& slot : gSlots)
        CloseSlot(slot);
    if (gStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    gStarted = false;
}

void XInputUseScript(bool on)
{
    std::lock_guard<std::mutex> lock(gLock);
    gScripted = on;
    gScriptedGetStateCalls = 0;
    // Both switching on and switching off empty the scripted slots. Real pads already open stay
    // open in gSlots meanwhile.
    for (TScriptedPad& pad : gScript)
        pad = TScriptedPad{};
}

void XInputScriptPad(DWORD userIndex, const XINPUT_GAMEPAD* state, const char* name)
{
    std::lock_guard<std::mutex> lock(gLock);
    if (userIndex >= XUSER_MAX_COUNT)
        return;
    TScriptedPad& pad = gScript[userIndex];
    // Unplugging leaves the state, packet number and vibration in place, so a pad plugged in again
    // goes on from the old packet number.
    pad.plugged = state != nullptr;
    if (state)
    {
        pad.state = *state;
        // Moves each time a state is given, even one equal to the last, unlike a real pad's
        // number.
        ++pad.packet;
    }
    pad.name = name ? name : "";
}

unsigned XInputScriptGetStateCalls()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gScriptedGetStateCalls;
}

XINPUT_VIBRATION XInputScriptVibration(DWORD userIndex)
{
    std::lock_guard<std::mutex> lock(gLock);
    // Does not ask whether the slot is plugged: after an unplug the last setting can still be
    // read. A slot of 4 or more gives zero speeds.
    return userIndex < XUSER_MAX_COUNT ? gScript[userIndex].vibration : XINPUT_VIBRATION{};
}
