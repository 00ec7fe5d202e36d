/*
 * Checks which mouse buttons, keys and pad controls the controller's input queries answer to, and
 * in which update of a hold. A table of cases runs one parameterised test, where two controllers
 * read the same scripted input and are expected to see different parts of it. The later tests
 * cover the flip's conditions and the three phases of a launch input. The queries are made between
 * BeginUpdate and EndUpdate, the same place where the fixture runs the controller.
 */
#include "ControllerFixture.h"

#include "powder/Player/ControllerInput.h"
#include "testkit/game/ScopedTalents.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace
{

using TScript = std::function<void(CScriptedInput&)>;

// An input given at update 1 and the tests that see it then, for the first player and another one.
struct TInputCase
{
    // The name labels the case in failure messages and becomes part of the test's name, so it must
    // be unique and made of letters and digits.
    const char* pszName;
    TScript script;
    int bContinue;
    int bKeyboardContinue;
    int bFlip;
    int bY;
    // Another player reads only the pad.
    int bOtherPlayerContinue;
    int bOtherPlayerY;
};

std::ostream& operator<<(std::ostream& out, const TInputCase& c)
{
    return out << c.pszName;
}

TScript Mouse(int nButton)
{
    // The button is captured by value because the script runs later, in SetUp, long after this
    // function has returned.
    return [nButton](CScriptedInput& input) { input.HoldMouse(nButton, 1, 2); };
}

TScript Key(int nKey)
{
    return [nKey](CScriptedInput& input) { input.HoldKey(nKey, 1, 2); };
}

TScript Pad(std::uint16_t wButtons)
{
    return [wButtons](CScriptedInput& input)
    {
        input.PlugPad(0, 3);
        input.HoldPad(wButtons, 1, 2);
    };
}

TScript Trigger()
{
    return [](CScriptedInput& input)
    {
        input.PlugPad(0, 3);
        input.HoldTrigger(1, 2);
    };
}

// The numbers follow the member order of TInputCase. Space gives 1, 1, 1, 0: continue, keyboard
// continue and flip, but not Y. The trigger counts as keyboard continue and flip but not as
// continue, while Enter and Escape are the other way round.
const TInputCase kInputCases[] = {
    {"LeftMouse", Mouse(0), 1, 0, 0, 0, 0, 0},    {"RightMouse", Mouse(1), 1, 0, 0, 0, 0, 0},
    {"Enter", Key(kKeyEnter), 1, 0, 0, 0, 0, 0},  {"Escape", Key(kKeyEscape), 1, 0, 0, 0, 0, 0},
    {"Space", Key(kKeySpace), 1, 1, 1, 0, 0, 0},  {"R", Key(kKeyR), 1, 1, 0, 0, 0, 0},
    {"Y", Key(kKeyY), 0, 0, 0, 1, 0, 0},          {"PadA", Pad(kPadButtonA), 1, 0, 0, 0, 1, 0},
    {"PadB", Pad(kPadButtonB), 1, 0, 0, 0, 1, 0}, {"PadY", Pad(kPadButtonY), 0, 0, 0, 1, 0, 1},
    {"Trigger", Trigger(), 0, 1, 1, 0, 0, 0},
};

class ControllerInputTest : public ControllerTest, public ::testing::WithParamInterface<TInputCase>
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        GetParam().script(input);
        // The base SetUp started the input before the case's script was added, so it is started
        // again with the script in place.
        input.Start(Manager());
        other = new CPlayerController(1, kAnyColor);
        Scene().m_apControllers[1] = other;
        Scene().m_nControllers = 2;
        // Update 0 holds nothing; update 1 gives the input.
        input.BeginUpdate(Manager(), 0);
        input.EndUpdate(Manager(), 0);
        // Update 1 is left open on purpose: the test body asks its questions while the press is
        // new and then ends the update itself.
        input.BeginUpdate(Manager(), 1);
    }

    CPlayerController* other = nullptr;
    // A flip needs talent 2. As a member it holds for the whole test, SetUp included.
    const CScopedTalents talents{2};
};

TEST_P(ControllerInputTest, EachTestSeesItsControls)
{
    const TInputCase& c = GetParam();
    EXPECT_EQ(c.bContinue, controller->IsContinuePressed());
    EXPECT_EQ(c.bKeyboardContinue, controller->IsKeyboardContinuePressed());
    EXPECT_EQ(c.bFlip, controller->IsFlipInput(kInputPressed));
    EXPECT_EQ(c.bY, controller->IsYInput(kInputPressed));
    EXPECT_EQ(c.bOtherPlayerContinue, other->IsContinuePressed());
    EXPECT_EQ(c.bOtherPlayerY, other->IsYInput(kInputPressed));

    // Held in the next update, the input is no press any more.
    input.EndUpdate(Manager(), 1);
    input.BeginUpdate(Manager(), 2);
    EXPECT_EQ(0, controller->IsContinuePressed());
    EXPECT_EQ(0, controller->IsFlipInput(kInputPressed));
}

INSTANTIATE_TEST_SUITE_P(Controls, ControllerInputTest, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<TInputCase>& test)
                         { return std::string(test.param.pszName); });

TEST_F(ControllerTest, TheFlipNeedsItsTalentAndAnOpenFrontEnd)
{
    input.HoldKey(kKeySpace, 1, 3);
    input.BeginUpdate(Manager(), 0);
    input.EndUpdate(Manager(), 0);
    input.BeginUpdate(Manager(), 1);
    EXPECT_EQ(0, controller->IsFlipInput(kInputPressed)) << "without talent 2";
    {
        // The talent lasts until the end of this block, so the check above runs without it and
        // those below with it, on the same key press.
        const CScopedTalents talents({2});
        EXPECT_EQ(1, controller->IsFlipInput(kInputPressed));
        EXPECT_EQ(1, controller->IsFlipInput(kInputHeld));
        // The key is still down and the talent still set, so the flip's 0 comes from the block
        // alone.
        frontEnd.m_bInputBlocked = 1;
        EXPECT_EQ(0, controller->IsFlipInput(kInputPressed));
        EXPECT_EQ(0, controller->IsYInput(kInputHeld));
        frontEnd.m_bInputBlocked = 0;
        input.EndUpdate(Manager(), 1);
        input.BeginUpdate(Manager(), 2);
        input.EndUpdate(Manager(), 2);
        // The key goes up at update 3, and the release shows in that update, so update 2 has to be
        // passed through first.
        input.BeginUpdate(Manager(), 3);
        EXPECT_EQ(1, controller->IsFlipInput(kInputReleased));
    }
}

TEST_F(ControllerTest, ALaunchIsPressedHeldAndReleasedWithTheMouseOrPadA)
{
    input.HoldMouse(0, 1, 3);
    // Indexed by update. A hold from 1 to 3 is down in updates 1 and 2: the update of the press
    // counts as held too, the update of the release does not.
    const int anPressed[] = {0, 1, 0, 0};
    const int anHeld[] = {0, 1, 1, 0};
    const int anReleased[] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
    {
        input.BeginUpdate(Manager(), i);
        EXPECT_EQ(anPressed[i], controller->IsLaunchInput(kInputPressed)) << "update " << i;
        EXPECT_EQ(anHeld[i], controller->IsLaunchInput(kInputHeld)) << "update " << i;
        EXPECT_EQ(anReleased[i], controller->IsLaunchInput(kInputReleased)) << "update " << i;
        input.EndUpdate(Manager(), i);
    }
}

} // namespace
