/*
 * Drives the XInput calls with SDL virtual joysticks, so that SDL's own detection and mapping take
 * part in the tests. A test plugs a pad or moves its controls, and the next Poll makes
 * XInputGetState refresh its slots and see the change. Pad numbers in VirtualPads are not slot
 * numbers: when a pad leaves, the later pad numbers move down by one, while the other pads keep
 * their slots.
 */
#include "platform/xinput/XInput.h"
#include "testkit/TempDir.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Pads plugged in through the display library's virtual joysticks, as a player plugs real ones.
class VirtualPads
{
public:
    // SDL counts the starts of a subsystem, so this one keeps joysticks running on its own
    // account: pads can be attached before the first XInput call, and an XInputShutdown within a
    // test does not end joystick support.
    VirtualPads() { m_bStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0; }
    ~VirtualPads()
    {
        // Unplug shortens the list, so taking number 0 again and again empties it.
        while (!m_Plugged.empty())
            Unplug(0);
        // The slots outlive a test, so they are emptied here, while SDL's joystick support is
        // still up.
        XInputShutdown();
        if (m_bStarted)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualPads(const VirtualPads&) = delete;
    VirtualPads& operator=(const VirtualPads&) = delete;

    bool Started() const { return m_bStarted; }

    // Plugs a pad in; its number among the plugged pads.
    int Plug(const char* name)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // Room for every controller axis and button, so SetAxis and SetButton can pass SDL's
        // controller enums straight on as joystick indices.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(device, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(device);
        EXPECT_NE(nullptr, joystick) << SDL_GetError();
        m_Plugged.push_back(joystick);
        return static_cast<int>(m_Plugged.size()) - 1;
    }

    void Unplug(int pad)
    {
        SDL_Joystick* joystick = m_Plugged[static_cast<std::size_t>(pad)];
        // Read before the joystick is closed, as it is the key to finding the device below; the
        // pad number says nothing about the device index.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        for (int device = 0; device < SDL_NumJoysticks(); ++device)
        {
            if (SDL_JoystickGetDeviceInstanceID(device) == id)
                SDL_JoystickDetachVirtual(device);
        }
        m_Plugged.erase(m_Plugged.begin() + pad);
    }

    void SetButton(int pad, SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(m_Plugged[static_cast<std::size_t>(pad)], button, down ? 1 : 0);
    }
    void SetAxis(int pad, SDL_GameControllerAxis axis, Sint16 value)
    {
        SDL_JoystickSetVirtualAxis(m_Plugged[static_cast<std::size_t>(pad)], axis, value);
    }

private:
    bool m_bStarted = false;
    std::vector<SDL_Joystick*> m_Plugged;
};

class XInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running.
        if (!pads.Started())
            GTEST_SKIP() << "no joystick support: " << SDL_GetError();
    }
    VirtualPads pads;
};

// Often called just for its refresh, which gives a newly plugged pad its slot. When an error is
// expected, the state comes back all zero.
XINPUT_STATE Poll(DWORD slot, DWORD expected = ERROR_SUCCESS)
{
    XINPUT_STATE state{};
    EXPECT_EQ(expected, XInputGetState(slot, &state)) << "slot " << slot;
    return state;
}

// Empty when the call fails, so comparing it with a pad's name fails too.
std::string NameOf(DWORD slot)
{
    char name[64] = {};
    if (XInputGetPadName(slot, name, sizeof(name)) != ERROR_SUCCESS)
        return std::string();
    return name;
}

TEST_F(XInputTest, EmptySlotsAreNotConnectedAndFifthSlotIsRefused)
{
    for (DWORD slot = 0; slot < XUSER_MAX_COUNT; ++slot)
        Poll(slot, ERROR_DEVICE_NOT_CONNECTED);
    XINPUT_STATE state{};
    EXPECT_EQ(ERROR_BAD_ARGUMENTS, XInputGetState(4, &state));
    XINPUT_VIBRATION stop{};
    // Even zero speeds, a plain stop, are an error on an empty slot.
    EXPECT_EQ(ERROR_DEVICE_NOT_CONNECTED, XInputSetState(0, &stop));
}

TEST_F(XInputTest, ButtonsSticksAndTriggersReadAsThePadShowsThem)
{
    const int pad = pads.Plug("Test Pad");
    // The first reading finds the pad at rest, as a pad is when it is plugged in; its triggers are
    // axes that rest at their low end.
    pads.SetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    pads.SetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    EXPECT_EQ(0, Poll(0).Gamepad.bLeftTrigger);
    pads.SetButton(pad, SDL_CONTROLLER_BUTTON_A, true);
    pads.SetButton(pad, SDL_CONTROLLER_BUTTON_START, true);
    pads.SetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pads.SetButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    pads.SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    pads.SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed up
    pads.SetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 12000); // pulled down
    pads.SetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pads.SetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0); // half way

    const XINPUT_STATE state = Poll(0);
    EXPECT_EQ(XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_DPAD_LEFT |
                  XINPUT_GAMEPAD_RIGHT_SHOULDER,
              state.Gamepad.wButtons);
    EXPECT_EQ(20000, state.Gamepad.sThumbLX);
    // Up is SDL's -32768, whose negation would not fit, so 32767 is expected.
    EXPECT_EQ(32767, state.Gamepad.sThumbLY);
    EXPECT_EQ(-12000, state.Gamepad.sThumbRY);
    EXPECT_EQ(255, state.Gamepad.bLeftTrigger);
    // SDL spreads the joystick's whole range over the trigger's 0 to 32767, so an axis at 0
    // arrives near 16384. That value reads as 128 and 16383 as 127, hence the margin of 1.
    EXPECT_NEAR(128, state.Gamepad.bRightTrigger, 1);
    EXPECT_EQ("Test Pad", NameOf(0));

    // The packet number moves only when the state does.
    EXPECT_EQ(state.dwPacketNumber, Poll(0).dwPacketNumber);
    pads.SetButton(pad, SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_NE(state.dwPacketNumber, Poll(0).dwPacketNumber);

    // The descriptor names no rumble callback, so this also covers a pad without motors.
    XINPUT_VIBRATION rumble{40000, 20000};
    EXPECT_EQ(ERROR_SUCCESS, XInputSetState(0, &rumble));
}

TEST_F(XInputTest, PadsTakeTheLowestFreeSlotAsTheyComeAndGo)
{
    pads.Plug("First");
    // Polling between the two plugs settles the order: First has slot 0 before Second exists.
    Poll(0);
    pads.Plug("Second");
    Poll(1);
    EXPECT_EQ("First", NameOf(0));
    EXPECT_EQ("Second", NameOf(1));

    pads.Unplug(0);
    // This poll is what frees slot 0; Second stays in slot 1 and does not move down.
    Poll(0, ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ("Second", NameOf(1));

    pads.Plug("Third");
    Poll(0);
    EXPECT_EQ("Third", NameOf(0));
    EXPECT_EQ("Second", NameOf(1));
}

TEST_F(XInputTest, MappingsFromTheUserConfigFolderAreLoaded)
{
    // The mapping file is read when controller support starts, so it is shut down first to make
    // the Poll below start it with the new folder.
    XInputShutdown();
    const char* guid = "0300000034120000cdab000000000000";
    testkit::TempDir config;
    config.WriteFile("RozarEzadeviz/gamecontrollerdb.txt",
                     std::string(guid) + ",Test Mapped Pad,a:b1,b:b0,platform:Linux,\n");
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // Copied, because changing the variable may invalidate the text getenv returned.
    const std::string saved = previous ? previous : "";
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);

    Poll(0, ERROR_DEVICE_NOT_CONNECTED); // starts the pads
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    ASSERT_NE(nullptr, mapping);
    EXPECT_NE(std::string::npos, std::string(mapping).find("Test Mapped Pad"));
    SDL_free(mapping);

    if (previous)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
