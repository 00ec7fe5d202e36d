/*
 * Feeds the manager scripted input and checks the key, mouse and pad state that comes out. Mouse
 * and keyboard go straight in through OnMouse and SetKey and count at once, while a plugged pad is
 * seen only when EndStep makes the manager poll it. A test therefore sets its input, checks the
 * edges, ends the step and checks again. The merge tests at the end skip the poll: they write the
 * pad records themselves and call MergePadStates.
 */
#include "platform/win32/VirtualKeys.h"
#include "powder/tests/App/AppFixture.h"

namespace
{

class InputTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        manager->m_nGameState = GAME_STATE_FRONT_END;
    }

    // The scripted state stays in slot 0 until the next call, so a button plugged once is held
    // over as many steps as the test runs.
    void Plug(const XINPUT_GAMEPAD& pad) { XInputScriptPad(0, &pad); }
    // The end of an update step: the tables are copied and the pad polled.
    void EndStep()
    {
        // The clock moves with every step, which lets the tests count time in steps: 120 of them
        // are two seconds.
        manager->m_fTotalTime += kGameFrameStep;
        manager->EndInputFrame();
    }
};

TEST_F(InputTest, WheelNotchesOfAFrameAddUpAndTheFrameEndClearsThem)
{
    manager->OnMouse(10, 10, 0, 0, 0, 120);
    // This event carries no wheel movement and must not wipe the first notch: 120 + 0 + 120 = 240.
    manager->OnMouse(12, 10, 0, 0, 0, 0);
    manager->OnMouse(12, 10, 0, 0, 0, 120);
    EXPECT_EQ(240, manager->m_nMouseWheel);
    EndStep();
    EXPECT_EQ(0, manager->m_nMouseWheel);
    EXPECT_EQ(0, manager->m_nMouseDX);
}

TEST_F(InputTest, AMouseMoveOfMoreThanFivePixelsEitherWayChoosesKeyboardAndMouse)
{
    // Each row is the move in x, the move in y and the pad mode expected afterwards. The axes are
    // tested apart: (-5, -5) is about 7 pixels long, yet neither axis passes 5, so pad mode stays.
    const int moves[][3] = {{5, 0, 1}, {6, 0, 0}, {-10, 0, 0}, {0, -6, 0}, {0, 5, 1}, {-5, -5, 1}};
    for (const auto& move : moves)
    {
        // Puts the pointer at a known place, since a move is measured from the last position. The
        // mode is set only after this call because the jump back to 100, 100 can itself choose the
        // mouse.
        manager->OnMouse(100, 100, 0, 0, 0, 0);
        manager->m_bPadInputMode = 1;
        manager->OnMouse(100 + move[0], 100 + move[1], 0, 0, 0, 0);
        EXPECT_EQ(move[2], manager->m_bPadInputMode) << move[0] << ", " << move[1];
    }
    manager->m_bPadInputMode = 1;
    // The position is unchanged, so only the button can switch the mode.
    manager->OnMouse(manager->m_nMouseX, manager->m_nMouseY, 0, 1, 0, 0);
    EXPECT_EQ(0, manager->m_bPadInputMode) << "a button counts as well";
}

TEST_F(InputTest, PressAndReleaseEdgesLastOneStep)
{
    manager->SetKey(VK_SPACE, 1);
    manager->OnMouse(0, 0, 1, 0, 0, 0);
    EXPECT_EQ(1, manager->IsKeyPressed(VK_SPACE));
    // 32 + 256 = 288 comes back to entry 32, the space bar.
    EXPECT_EQ(1, manager->IsKeyPressed(VK_SPACE + 256)) << "codes wrap into the table";
    EXPECT_EQ(1, manager->IsMouseButtonPressed(0));
    EndStep();
    EXPECT_EQ(0, manager->IsKeyPressed(VK_SPACE));
    EXPECT_EQ(0, manager->IsMouseButtonPressed(0));
    // The last step's copy still has the button down, so this event makes a release edge.
    manager->OnMouse(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(1, manager->IsMouseButtonReleased(0));
    // OnMouse reports three buttons; an index beyond them answers 0.
    EXPECT_EQ(0, manager->IsMouseButtonPressed(7));
}

TEST_F(InputTest, WithAPadInAKeyboardKeyHeldStaysHeld)
{
    Plug(XINPUT_GAMEPAD{});
    // The idle pad must be connected before the key goes down: what is tested is that later polls
    // of a pad holding nothing leave the keyboard's keys alone.
    EndStep();
    manager->SetKey(VK_RETURN, 1);
    EXPECT_EQ(1, manager->IsKeyPressed(VK_RETURN));
    for (int step = 0; step < 5; ++step)
    {
        EndStep();
        EXPECT_EQ(1, manager->IsKeyDown(VK_RETURN)) << "step " << step;
        EXPECT_EQ(0, manager->IsKeyPressed(VK_RETURN)) << "step " << step;
    }
    // The pad's A holds the same key: letting go of the keyboard's changes nothing.
    XINPUT_GAMEPAD a{};
    a.wButtons = XINPUT_GAMEPAD_A;
    Plug(a);
    EndStep();
    manager->SetKey(VK_RETURN, 0);
    EXPECT_EQ(1, manager->IsKeyDown(VK_RETURN));
    // The pad has held the key since before the keyboard let go, so the key never came up and no
    // new press edge may appear.
    EndStep();
    EXPECT_EQ(0, manager->IsKeyPressed(VK_RETURN));
    // Now neither source holds the key, and the next poll lets it go.
    Plug(XINPUT_GAMEPAD{});
    EndStep();
    EXPECT_EQ(0, manager->IsKeyDown(VK_RETURN));
}

TEST_F(InputTest, OnlyFaceButtonsStartBackOrTheLeftStickChoosePadMode)
{
    struct TCase
    {
        WORD buttons;
        SHORT leftX;
        SHORT rightX;
        BYTE trigger;
        int padMode;
    };
    const TCase cases[] = {
        {XINPUT_GAMEPAD_A, 0, 0, 0, 1},
        {XINPUT_GAMEPAD_B, 0, 0, 0, 1},
        {XINPUT_GAMEPAD_X, 0, 0, 0, 1},
        {XINPUT_GAMEPAD_Y, 0, 0, 0, 1},
        {XINPUT_GAMEPAD_START, 0, 0, 0, 1},
        {XINPUT_GAMEPAD_BACK, 0, 0, 0, 1},
        {0, 24576, 0, 0, 1}, // 0.75 squared is above 0.5
        {0, 22937, 0, 0, 0}, // 0.7 squared is below
        {XINPUT_GAMEPAD_LEFT_SHOULDER, 0, 0, 0, 0},
        {XINPUT_GAMEPAD_RIGHT_SHOULDER, 0, 0, 0, 0},
        {XINPUT_GAMEPAD_DPAD_UP, 0, 0, 0, 0},
        {XINPUT_GAMEPAD_LEFT_THUMB, 0, 0, 0, 0},
        {0, 0, 32767, 0, 0},
        {0, 0, 0, 255, 0},
    };
    for (const TCase& c : cases)
    {
        // Every row starts in keyboard mode, so a 1 can only come from this row's poll.
        manager->m_bPadInputMode = 0;
        XINPUT_GAMEPAD pad{};
        pad.wButtons = c.buttons;
        pad.sThumbLX = c.leftX;
        pad.sThumbRX = c.rightX;
        pad.bRightTrigger = c.trigger;
        Plug(pad);
        EndStep();
        EXPECT_EQ(c.padMode, manager->m_bPadInputMode) << std::hex << c.buttons << std::dec << " " << c.leftX;
    }
}

TEST_F(InputTest, AnAbsentPadIsAskedForOnceASecondAndNoticedWhenPlugged)
{
    EndStep();
    EXPECT_EQ(0, manager->m_bPadKnown);
    // Counted after the step that found no pad, so only the repeated attempts are measured. Two
    // seconds of steps hold one or two of them, depending on where the first falls.
    const unsigned callsAfterLoss = XInputScriptGetStateCalls();
    for (int step = 0; step < 120; ++step)
        EndStep();
    const unsigned polls = XInputScriptGetStateCalls() - callsAfterLoss;
    EXPECT_GE(polls, 1u);
    EXPECT_LE(polls, 2u);

    XINPUT_GAMEPAD start{};
    start.wButtons = XINPUT_GAMEPAD_START;
    Plug(start);
    // One second of steps and one to spare for rounding; the loop ends as soon as the pad is
    // noticed.
    for (int step = 0; step < 61 && !manager->m_bPadKnown; ++step)
        EndStep();
    EXPECT_EQ(1, manager->m_bPadKnown);
    EndStep();
    EXPECT_EQ(1, manager->IsKeyDown(VK_ESCAPE)) << "Start is Escape outside the menus";
    EXPECT_EQ(0, manager->m_MergedPad.bJustLost);
    XInputScriptPad(0, nullptr);
    EndStep();
    EXPECT_EQ(0, manager->m_bPadKnown);
    EXPECT_EQ(0, manager->IsKeyDown(VK_ESCAPE)) << "an unplugged pad holds no key";
    EXPECT_EQ(1, manager->m_MergedPad.bJustLost) << "the loss reaches the merged pad the menus read";
    EndStep();
    EXPECT_EQ(0, manager->m_MergedPad.bJustLost) << "for one step";
}

TEST_F(InputTest, InTheMenusOnlyBBacksOutWhereStartHasAUseOfItsOwn)
{
    menu->m_bMenuActive = 1;
    XINPUT_GAMEPAD start{};
    start.wButtons = XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_BACK;
    Plug(start);
    menu->m_nState = IGameMenu::kStateMainMenu;
    EndStep();
    EXPECT_EQ(0, manager->IsKeyDown(VK_ESCAPE));
    EXPECT_EQ(0, manager->IsKeyDown('R')) << "Back is R only outside the menus";
    // The pad is unchanged, only the menu state differs: keys are worked out from the held buttons
    // at each poll, so Start becomes Escape without a new press.
    menu->m_nState = IGameMenu::kStatePaused;
    EndStep();
    EXPECT_EQ(1, manager->IsKeyDown(VK_ESCAPE));
    XINPUT_GAMEPAD stick{};
    // Both axes are at about 0.79 of their range, so a diagonal gives two keys. The D-pad adds
    // Down to the stick's Up; opposite directions do not cancel out.
    stick.sThumbLX = -26000;
    stick.sThumbLY = 26000;
    stick.wButtons = XINPUT_GAMEPAD_DPAD_DOWN;
    Plug(stick);
    EndStep();
    EXPECT_EQ(1, manager->IsKeyDown(VK_LEFT));
    EXPECT_EQ(1, manager->IsKeyDown(VK_UP));
    EXPECT_EQ(1, manager->IsKeyDown(VK_DOWN));
    EXPECT_EQ(0, manager->IsKeyDown(VK_RIGHT));
}

TEST_F(InputTest, ThePollFillsPadZeroWithDeadZonesEdgesAndTriggers)
{
    XINPUT_GAMEPAD pad{};
    // Values at the edges of XInput's usual limits: 7849 is exactly the left dead zone, 8688 is
    // one below the right one, and 31 is one above the trigger threshold. The small left Y counts
    // because X has already brought the stick out.
    pad.sThumbLX = 7849;
    pad.sThumbLY = 100;
    pad.sThumbRX = 8688;
    pad.bLeftTrigger = 31;
    pad.wButtons = XINPUT_GAMEPAD_X;
    Plug(pad);
    EndStep();
    const PadRecord& record = manager->m_aPads[0];
    EXPECT_EQ(1, record.bConnected);
    EXPECT_EQ(1, record.bJustConnected);
    EXPECT_FLOAT_EQ(7849.0f * 3.0518509e-05f, record.fLeftX) << "at the dead zone the stick counts";
    EXPECT_FLOAT_EQ(100.0f * 3.0518509e-05f, record.fLeftY);
    EXPECT_EQ(0.0f, record.fRightX);
    EXPECT_EQ(XINPUT_GAMEPAD_X, record.wPressed);
    EXPECT_EQ(1, record.bLeftTriggerPressed);
    EXPECT_EQ(1, record.bLeftTriggerDown);
    // The same pad is polled again: everything is still held, so only the edges must go.
    EndStep();
    EXPECT_EQ(0, manager->m_aPads[0].wPressed);
    EXPECT_EQ(0, manager->m_aPads[0].bLeftTriggerPressed);
    EXPECT_EQ(0, manager->m_aPads[0].bJustConnected);
}

TEST_F(InputTest, StoppingVibrationReachesConnectedPads)
{
    Plug(XINPUT_GAMEPAD{});
    EndStep();
    XINPUT_VIBRATION rumble{1000, 2000};
    // Started past the manager, so the zero speeds below can come only from a state that
    // StopGamepadVibration sends itself.
    XInputSetState(0, &rumble);
    manager->StopGamepadVibration();
    EXPECT_EQ(0, XInputScriptVibration(0).wLeftMotorSpeed);
    EXPECT_EQ(0, XInputScriptVibration(0).wRightMotorSpeed);
}

class PadMergeTest : public AppFixture
{
protected:
    // Marks the pad as connected as a side effect, so calling it without using the result plugs in
    // an untouched pad.
    PadRecord& Pad(int index)
    {
        PadRecord& pad = manager->m_aPads[index];
        pad.bConnected = 1;
        return pad;
    }
};

TEST_F(PadMergeTest, SticksInsideTheirDeadZoneAddNothingJustOutsideBothAxesCount)
{
    // The merge reads the raw values and drops a stick lying exactly on its limit, whereas the
    // poll already counts 7849.
    Pad(0).Gamepad.sThumbLX = 7849;
    Pad(0).Gamepad.sThumbRY = -8689;
    manager->MergePadStates();
    EXPECT_EQ(0, manager->m_MergedPad.Gamepad.sThumbLX);
    EXPECT_EQ(0, manager->m_MergedPad.Gamepad.sThumbRY);
    Pad(0).Gamepad.sThumbLX = 7850;
    Pad(0).Gamepad.sThumbLY = 120;
    manager->MergePadStates();
    EXPECT_EQ(7850, manager->m_MergedPad.Gamepad.sThumbLX);
    EXPECT_EQ(120, manager->m_MergedPad.Gamepad.sThumbLY);
    EXPECT_EQ(1, manager->m_MergedPad.bConnected);
}

TEST_F(PadMergeTest, TwoFullSticksSaturateInsteadOfOverflowing)
{
    // During the search all connected pads are added together. 32767 + 32767 = 65534 does not fit
    // a SHORT and stops at 32767; the triggers give the larger value, 200, not the sum of 240.
    manager->m_bPadSearch = 1;
    Pad(0).Gamepad.sThumbLX = 32767;
    Pad(1).Gamepad.sThumbLX = 32767;
    Pad(0).Gamepad.sThumbRY = -32768;
    Pad(1).Gamepad.sThumbRY = -32768;
    Pad(0).Gamepad.bRightTrigger = 40;
    Pad(1).Gamepad.bRightTrigger = 200;
    manager->MergePadStates();
    EXPECT_EQ(32767, manager->m_MergedPad.Gamepad.sThumbLX);
    EXPECT_EQ(-32768, manager->m_MergedPad.Gamepad.sThumbRY);
    EXPECT_EQ(200, manager->m_MergedPad.Gamepad.bRightTrigger);
}

TEST_F(PadMergeTest, TheSearchTakesTheFirstTouchedPadAndThenIgnoresTheOthers)
{
    manager->m_bPadSearch = 1;
    // Connected but untouched, so the search has to pass over it; pad 1 is not connected, and pad
    // 2 comes before pad 3.
    Pad(0);
    Pad(2).Gamepad.wButtons = XINPUT_GAMEPAD_A;
    Pad(3).Gamepad.sThumbLX = 30000;
    manager->MergePadStates();
    EXPECT_EQ(2, manager->m_nActivePad);

    // With the search over only pad 2 is read, so pad 3's button and its stick, still at 30000,
    // leave no trace.
    manager->m_bPadSearch = 0;
    Pad(2).Gamepad.wButtons = 0;
    Pad(3).Gamepad.wButtons = XINPUT_GAMEPAD_B;
    manager->MergePadStates();
    EXPECT_EQ(0, manager->m_MergedPad.Gamepad.wButtons);
    EXPECT_EQ(0, manager->m_MergedPad.Gamepad.sThumbLX);
}

} // namespace
