/*
 * Runs small input scripts and compares what comes out, update by update, with what the text asked
 * for. TRun parses a script and connects it to a recording sink for keys, mouse, wheel and pad,
 * and to handlers that collect signals, failures and quits. Each Step advances the script by one
 * update, and the sink stamps every event with that update's number, so the expected strings check
 * timing as well as order. The last test goes through the global script instead, started from an
 * environment variable, and checks the answers it gives to message boxes.
 */
#include "platform/win32/InputScript.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageBoxScript.h"
#include "platform/win32/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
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
    // The position is written every time, so a press and a release show up as two mouse events at
    // the same point. Only the first two buttons get a letter.
    void Mouse(int x, int y, const bool abButtons[3]) override
    {
        Note("mouse " + std::to_string(x) + " " + std::to_string(y) + (abButtons[0] ? " L" : "") +
             (abButtons[1] ? " R" : ""));
    }
    // Stick values are scaled by 100 and cut to whole numbers to keep the text exact: 0.5 and -1
    // become 50 and -100.
    void Pad(const TScriptPad& pad) override
    {
        Note(pad.bPlugged ? "pad " + std::to_string(pad.nButtons) + " " +
                                std::to_string(static_cast<int>(pad.fStickX * 100)) + " " +
                                std::to_string(static_cast<int>(pad.fStickY * 100))
                          : std::string("unplugged"));
    }
    void Wheel(int nNotches) override { Note("wheel " + std::to_string(nNotches)); }
    std::vector<std::string> events;

private:
    void Note(const std::string& event)
    {
        // Numbers start at 1: events sent during the first Step carry "1: ".
        events.push_back(std::to_string(m_Script.GetUpdate()) + ": " + event);
    }
    const CInputScript& m_Script;
};

// The sink refers to the script, the script points back to the sink, and the handlers capture
// this, so a TRun has to stay where it was built.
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
        // A constructor cannot use ASSERT_TRUE, which returns from the function on failure, so a
        // parse error is reported here and construction goes on.
        EXPECT_TRUE(script.Parse(text, "test.txt", error)) << error;
        script.SetSink(&sink);
        TInputScriptHandlers handlers;
        handlers.signal = [this](const std::string& name)
        {
            signals.push_back(name);
            // Any other name is refused, which the script reports as a failure of the run.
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
        {"wheel\n", "\"wheel\" takes a number of notches"},
        {"wheel 0\n", "\"wheel\" takes a number of notches"},
        {"wheel 101\n", "\"wheel\" takes a number of notches"},
        {"wheel 1.5\n", "\"wheel\" takes a number of notches"},
        {"mouse-at 10\n", "\"mouse-at\" takes a point"},
        {"mouse-at 10 nan\n", "\"mouse-at\" takes a point"},
        {"mouse-at 1e9 0\n", "\"mouse-at\" takes a point"},
        {"answer\n", "\"answer\" takes yes, no, cancel or ok"},
        {"answer maybe\n", "\"answer\" takes yes, no, cancel or ok"},
        {"pad-only\nwheel -1\n", "test.txt:2: a pad-only script"},
        {"pad-only\nmouse-at 0 0\n", "test.txt:2: a pad-only script"},
        {"wait 1\nlimit 0\n", "test.txt:2: \"limit\" takes"},
    };
    for (const auto& c : cases)
    {
        CInputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, "test.txt", error)) << c.text;
        // The reason only has to occur somewhere in the message, so the rest of the wording may
        // change.
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.text << " gave " << error;
    }
}

// Commands run one after another within an update until a wait holds them back, while releases
// come due on their own. Escape goes down in update 1 and up in 2; "wait 2" resumes in 3, where A
// goes down for 3 updates and comes up in 6.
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
    // A click with a position moves the pointer first and presses second, hence two events in
    // update 3. In update 8 the pad reports plugging in, then the buttons, then the stick; the
    // stick centres after one update, while the buttons last two and clear in 10.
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
    // The left button goes down in update 1 and up in 4, which is 1 + 3. The wait resumes in 5,
    // and the right click, given no position, stays at 10 20 and ends in 7.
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
    // With no wait between them, all three keys go down in the same update, so they are held
    // together as a chord.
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
    // Postings are counted rather than kept as a flag; with a flag, the second wait would still be
    // pending after the next step.
    run.script.PostMark("ready");
    // In update 4 the first wait ends, Return goes down, the second wait uses up the other posting
    // and Space goes down, all in one step.
    run.Steps(1);
    ASSERT_EQ(2u, run.sink.events.size());
    EXPECT_EQ("4: down 13", run.sink.events[0]);
    EXPECT_EQ("4: down 32", run.sink.events[1]);
    run.Steps(2);
    EXPECT_TRUE(run.failures.empty());
    // The wait for "never" began in update 4, so its 3 updates run out in update 7; the two steps
    // before this one reached only 6.
    run.Steps(1);
    ASSERT_EQ(1u, run.failures.size()) << "three updates after the wait began";
    EXPECT_EQ("test.txt:5: the mark \"never\" did not come within 3 updates", run.failures[0]);
    EXPECT_TRUE(run.script.HasFailed());
    run.Steps(5);
    EXPECT_EQ(1u, run.failures.size()) << "a failed script does nothing more";
}

TEST(InputScript, AScriptStillRunningPastItsLimitFailsAndOneDoneInTimeDoesNot)
{
    // The limit applies although its line stands after a wait that never ends, so it does not
    // depend on the script reaching it. Update 5 is still allowed and update 6 fails, naming the
    // line of the limit.
    TRun late("wait 2\n"
              "until never within 100\n"
              "limit 5\n");
    late.Steps(5);
    EXPECT_TRUE(late.failures.empty());
    late.Steps(1);
    ASSERT_EQ(1u, late.failures.size());
    EXPECT_EQ("test.txt:3: the script did not finish within 5 updates", late.failures[0]);

    TRun done("limit 3\nwait 2\nkey Escape\n");
    // The key goes down in update 3, just inside the limit; its release in update 4 does not count
    // against it.
    done.Steps(10);
    EXPECT_TRUE(done.failures.empty()) << "every command ran by update 3; the key comes up in update 4";
    EXPECT_TRUE(done.script.IsFinished());
}

TEST(InputScript, SignalsGoToTheGameAndShotsWaitForTheFramesPicture)
{
    // A shot ends the commands of its update. "wait 1" therefore starts in update 2, the second
    // shot comes in update 3 and the unknown signal is tried only in update 4.
    TRun run("signal known\nshot first\nwait 1\nshot second\nsignal unknown\n");
    run.Steps(1);
    EXPECT_EQ(std::vector<std::string>{"known"}, run.signals);
    // Taking the shots also empties the list, so each name is handed out once.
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

TEST(InputScript, TheWheelTurnsAndWorldPointsAndAnswersGoThroughTheGame)
{
    TRun run("mouse 5 5\n"
             "wheel 3\n"
             "wheel -1\n"
             "mouse-at 12.5 -4\n"
             "answer yes\n"
             "answer No\n"
             "answer cancel\n"
             "answer ok\n");
    std::vector<std::pair<float, float>> points;
    std::vector<int> answers;
    TInputScriptHandlers handlers;
    handlers.fail = [&run](const std::string& message) { run.failures.push_back(message); };
    // Stands in for the game's camera with a simple scale and a flipped y axis: the point 12.5, -4
    // becomes pixel 125, 40, which the mouse event must then show.
    handlers.pixelOfWorldPoint = [&points](float x, float y, int& nPixelX, int& nPixelY)
    {
        points.emplace_back(x, y);
        nPixelX = static_cast<int>(x * 10.0f);
        nPixelY = static_cast<int>(-y * 10.0f);
        return true;
    };
    handlers.answer = [&answers](int answer) { answers.push_back(answer); };
    // This replaces the handlers TRun installed, which is why the failure handler is set again
    // above.
    run.script.SetHandlers(handlers);
    EXPECT_TRUE(run.script.AnswersQuestions());
    // None of these commands waits, so one step performs them all, and the answers arrive in
    // script order.
    run.Steps(1);
    const std::vector<std::string> expected = {"1: mouse 5 5", "1: wheel 3", "1: wheel -1",
                                               "1: mouse 125 40"};
    EXPECT_EQ(expected, run.sink.events);
    ASSERT_EQ(1u, points.size());
    EXPECT_FLOAT_EQ(12.5f, points[0].first);
    EXPECT_FLOAT_EQ(-4.0f, points[0].second);
    EXPECT_EQ((std::vector<int>{IDYES, IDNO, IDCANCEL, IDOK}), answers);
    EXPECT_TRUE(run.failures.empty());
}

TEST(InputScript, AWorldPointOrAnAnswerNobodyTakesFailsTheRun)
{
    // TRun sets no handler for world points, and the script treats that as a point that cannot be
    // shown. The wait puts the command in update 2, within the three steps.
    TRun noLevel("wait 1\nmouse-at 1 2\n");
    noLevel.Steps(3);
    ASSERT_EQ(1u, noLevel.failures.size());
    EXPECT_EQ("test.txt:2: no level in play shows the point", noLevel.failures[0]);
    EXPECT_TRUE(noLevel.sink.events.empty()) << "the pointer stays where it was";

    TRun refused("mouse-at 1 2\n");
    TInputScriptHandlers handlers;
    handlers.fail = [&refused](const std::string& message) { refused.failures.push_back(message); };
    // A handler that returns false fails the run just as a missing one does.
    handlers.pixelOfWorldPoint = [](float, float, int&, int&) { return false; };
    refused.script.SetHandlers(handlers);
    refused.Steps(1);
    EXPECT_EQ(1u, refused.failures.size());

    TRun noAnswers("key Escape\nanswer yes\n");
    noAnswers.Steps(1);
    ASSERT_EQ(1u, noAnswers.failures.size());
    EXPECT_EQ("test.txt:2: the game takes no answers", noAnswers.failures[0]);

    TRun plain("key Escape\n");
    EXPECT_FALSE(plain.script.AnswersQuestions());
}

TEST(InputScript, TheGamesScriptAnswersTheGamesQuestionsInItsOrder)
{
    // The process id in the name keeps test programs running at the same time from sharing the
    // file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("answers-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(path) << "answer yes\nwait 1\nanswer cancel\n";
    // The variable has to be set before the start call, which finds the script through it.
    ASSERT_EQ(0, setenv("RE_INPUT_SCRIPT", path.string().c_str(), 1));
    std::vector<std::string> failures;
    TInputScriptHandlers handlers;
    handlers.fail = [&failures](const std::string& message) { failures.push_back(message); };
    ASSERT_TRUE(StartInputScriptFromEnvironment(nullptr, handlers));
    // One step runs the script up to its wait, so only the "yes" is available to the boxes that
    // follow.
    StepInputScript();
    EXPECT_EQ(IDYES, MessageBoxW(nullptr, L"Save?", L"Question", MB_YESNOCANCEL));
    // Not answered yet: the answer of a box nobody saw, and still nothing on the screen.
    EXPECT_EQ(IDCANCEL, MessageBoxW(nullptr, L"Save?", L"Question", MB_YESNOCANCEL));
    // With no answer waiting, the result depends on the buttons: a box with Cancel gives IDCANCEL,
    // while a yes/no box gives IDNO.
    EXPECT_EQ(IDNO, MessageBoxW(nullptr, L"Keep?", L"Question", MB_YESNO));
    StepInputScript();
    StepInputScript();
    // The steps above took the script past its wait, so this IDCANCEL is the scripted answer; the
    // empty failure list shows that the unanswered boxes did not fail the run.
    EXPECT_EQ(IDCANCEL, MessageBoxW(nullptr, L"Save?", L"Question", MB_YESNOCANCEL));
    EXPECT_TRUE(failures.empty());
    // Stopping has to come before the MessageBoxScript below, which takes over answering the
    // boxes.
    StopInputScript();
    unsetenv("RE_INPUT_SCRIPT");
    std::filesystem::remove(path);
    // The game's script gave the boxes back: a test may script them again.
    MessageBoxScript boxes;
    boxes.Answer(IDNO);
    EXPECT_EQ(IDNO, MessageBoxW(nullptr, L"Save?", L"Question", MB_YESNO));
}
