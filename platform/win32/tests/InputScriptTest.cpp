#include "platform/win32/InputScript.h"
#include "platform/win32/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Notes every event a script sends, with the update it came in.
class CRecordingSink final : public IInputScriptSink
{
public:
    explicit CRecordingSink(const CInputScript& script) : m_Script(script) {}
    void Key(int nVirtualKey, bool bDown) override
    {
        Note((bDown ? "down " : "up ") + std::to_string(nVirtualKey));
    }
    void Mouse(int x, int y, const bool abButtons[3]) override
    {
        Note("mouse " + std::to_string(x) + " " + std::to_string(y) + (abButtons[0] ? " L" : "") +
             (abButtons[1] ? " R" : ""));
    }
    void Pad(const TScriptPad& pad) override
    {
        Note(pad.bPlugged ? "pad " + std::to_string(pad.nButtons) + " " +
                                std::to_string(static_cast<int>(pad.fStickX * 100)) + " " +
                                std::to_string(static_cast<int>(pad.fStickY * 100))
                          : std::string("unplugged"));
    }
    std::vector<std::string> events;

private:
    void Note(const std::string& event)
    {
        events.push_back(std::to_string(m_Script.GetUpdate()) + ": " + event);
    }
    const CInputScript& m_Script;
};

struct TRun
{
    CInputScript script;
    CRecordingSink sink{script};
    std::vector<std::string> signals;
    std::vector<std::string> failures;
    int quits = 0;

    explicit TRun(const std::string& text)
    {
        std::string error;
        EXPECT_TRUE(script.Parse(text, "test.txt", error)) << error;
        script.SetSink(&sink);
        TInputScriptHandlers handlers;
        handlers.signal = [this](const std::string& name)
        {
            signals.push_back(name);
            return name == "known";
        };
        handlers.quit = [this] { ++quits; };
        handlers.fail = [this](const std::string& message) { failures.push_back(message); };
        script.SetHandlers(handlers);
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            script.Step();
    }
};

TEST(InputScript, BadLinesAreRefusedNamingTheirLine)
{
    const struct
    {
        const char* text;
        const char* reason;
    } cases[] = {
        {"wait\n", "test.txt:1: \"wait\" takes"},
        {"wait -3\n", "\"wait\" takes"},
        {"\n# comment\nkey Hyper\n", "test.txt:3: \"key\" takes a key name"},
        {"key A for\n", "for N"},
        {"key A twice\n", "for N"},
        {"mouse 10\n", "pixel position"},
        {"click sideways\n", "left, right or middle"},
        {"click left 10 20 for\n", "for N"},
        {"click left 10\n", "pixel position"},
        {"pad A\n", "no pad is plugged in"},
        {"plug\npad Z\n", "test.txt:2: \"pad\" takes buttons"},
        {"plug\nstick 2 0\n", "between -1 and 1"},
        {"plug\nunplug\nstick 0 1\n", "test.txt:3: no pad"},
        {"until\n", "\"until\" takes a mark"},
        {"until mark within\n", "\"until\" takes a mark"},
        {"shot\n", "one name"},
        {"quit now\n", "nothing more"},
        {"jump\n", "\"jump\" is not a command"},
        {"pad-only\nplug\npad A\nkey Escape\n", "test.txt:4: a pad-only script"},
        {"click left\npad-only\n", "test.txt:1: a pad-only script"},
        {"limit\n", "test.txt:1: \"limit\" takes a number of updates"},
        {"wait 1\nlimit 0\n", "test.txt:2: \"limit\" takes"},
    };
    for (const auto& c : cases)
    {
        CInputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, "test.txt", error)) << c.text;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.text << " gave " << error;
    }
}

TEST(InputScript, CommandsHappenInTheUpdatesTheyAreTimedIn)
{
    TRun run("key Escape\n"
             "wait 2\n"
             "key a for 3\n"
             "mouse 100 50\n"
             "click left 120 60\n"
             "wait 5\n"
             "plug\n"
             "pad A+DOWN for 2\n"
             "stick 0.5 -1\n"
             "wait 3\n"
             "unplug\n"
             "quit\n");
    run.Steps(20);
    const std::vector<std::string> expected = {
        "1: down 27",         "2: up 27",        "3: down 65",    "3: mouse 100 50", "3: mouse 120 60",
        "3: mouse 120 60 L",  "4: mouse 120 60", "6: up 65",      "8: pad 0 0 0",    "8: pad 129 0 0",
        "8: pad 129 50 -100", "9: pad 129 0 0",  "10: pad 0 0 0", "11: unplugged",
    };
    EXPECT_EQ(expected, run.sink.events);
    EXPECT_EQ(1, run.quits);
    EXPECT_TRUE(run.script.IsFinished());
}

// A frame of the game can take in two updates (at 30 frames a second): a click held for one update
// would go down and up unseen, so a click can be held longer.
TEST(InputScript, AClickHeldForSomeUpdatesComesUpAfterThem)
{
    TRun run("click left 10 20 for 3\n"
             "wait 4\n"
             "click right for 2\n");
    run.Steps(10);
    const std::vector<std::string> expected = {"1: mouse 10 20", "1: mouse 10 20 L", "4: mouse 10 20",
                                               "5: mouse 10 20 R", "7: mouse 10 20"};
    EXPECT_EQ(expected, run.sink.events);
}

TEST(InputScript, TheModifierKeysHaveNames)
{
    TRun run("key Shift\nkey Control\nkey Alt\n");
    run.Steps(2);
    const std::vector<std::string> expected = {"1: down 16", "1: down 17", "1: down 18",
                                               "2: up 16",   "2: up 17",   "2: up 18"};
    EXPECT_EQ(expected, run.sink.events);
}

TEST(InputScript, AMarkIsWaitedForOnceForEachTimeItIsPostedAndAMissedOneFails)
{
    TRun run("until ready\n"
             "key Return\n"
             "until ready within 5\n"
             "key Space\n"
             "until never within 3\n"
             "key Tab\n");
    run.Steps(3);
    EXPECT_TRUE(run.sink.events.empty());
    // Posted twice before the second wait: both waits are met, one posting each.
    run.script.PostMark("ready");
    run.script.PostMark("ready");
    run.Steps(1);
    ASSERT_EQ(2u, run.sink.events.size());
    EXPECT_EQ("4: down 13", run.sink.events[0]);
    EXPECT_EQ("4: down 32", run.sink.events[1]);
    run.Steps(2);
    EXPECT_TRUE(run.failures.empty());
    run.Steps(1);
    ASSERT_EQ(1u, run.failures.size()) << "three updates after the wait began";
    EXPECT_EQ("test.txt:5: the mark \"never\" did not come within 3 updates", run.failures[0]);
    EXPECT_TRUE(run.script.HasFailed());
    run.Steps(5);
    EXPECT_EQ(1u, run.failures.size()) << "a failed script does nothing more";
}

TEST(InputScript, AScriptStillRunningPastItsLimitFailsAndOneDoneInTimeDoesNot)
{
    TRun late("wait 2\n"
              "until never within 100\n"
              "limit 5\n");
    late.Steps(5);
    EXPECT_TRUE(late.failures.empty());
    late.Steps(1);
    ASSERT_EQ(1u, late.failures.size());
    EXPECT_EQ("test.txt:3: the script did not finish within 5 updates", late.failures[0]);

    TRun done("limit 3\nwait 2\nkey Escape\n");
    done.Steps(10);
    EXPECT_TRUE(done.failures.empty()) << "every command ran by update 3; the key comes up in update 4";
    EXPECT_TRUE(done.script.IsFinished());
}

TEST(InputScript, SignalsGoToTheGameAndShotsWaitForTheFramesPicture)
{
    TRun run("signal known\nshot first\nwait 1\nshot second\nsignal unknown\n");
    run.Steps(1);
    EXPECT_EQ(std::vector<std::string>{"known"}, run.signals);
    EXPECT_EQ(std::vector<std::string>{"first"}, run.script.TakeShots());
    EXPECT_TRUE(run.script.TakeShots().empty()) << "taken once";
    run.Steps(2);
    EXPECT_EQ(std::vector<std::string>{"second"}, run.script.TakeShots()) << "the wait began after the shot";
    EXPECT_TRUE(run.failures.empty()) << "what follows a shot waits for the next update";
    run.Steps(1);
    ASSERT_EQ(1u, run.failures.size());
    EXPECT_EQ("test.txt:5: the game takes no signal \"unknown\"", run.failures[0]);
}

} // namespace
