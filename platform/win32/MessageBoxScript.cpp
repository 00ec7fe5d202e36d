/*
 * Holds the process's single script state, through which a test's MessageBoxScript reaches the
 * boxes the program raises. The constructor switches scripting on, Answer queues replies, and
 * AnswerFromScript uses them up while recording each box; the destructor switches it off and
 * discards both lists. One mutex guards it all, so boxes may come from other threads.
 */
#include "platform/win32/MessageBoxScript.h"

#include "platform/win32/AssertReport.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageBoxScriptState.h"

#include <deque>
#include <mutex>

namespace
{
struct ScriptState
{
    std::mutex lock;
    bool active = false;
    std::deque<int> answers;
    std::vector<ShownMessageBox> shown;
};

ScriptState& State()
{
    static ScriptState state;
    return state;
}
} // namespace

std::optional<int> AnswerFromScript(LPCWSTR text, LPCWSTR caption, UINT type)
{
    ScriptState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.active)
        return std::nullopt;
    // Recorded before the answer is chosen, so a box that finds the queue empty still appears in
    // Shown(). Null strings are stored as empty ones.
    state.shown.push_back({text ? text : L"", caption ? caption : L"", type});
    if (state.answers.empty())
        return UnseenAnswerOf(type);
    const int answer = state.answers.front();
    state.answers.pop_front();
    return answer;
}

MessageBoxScript::MessageBoxScript()
{
    ScriptState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    RUNTIME_ASSERT_AT(!state.active, "!state.active", "platform/win32");
    state.active = true;
    state.answers.clear();
    state.shown.clear();
}

MessageBoxScript::~MessageBoxScript()
{
    ScriptState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    state.active = false;
    state.answers.clear();
    state.shown.clear();
}

void MessageBoxScript::Answer(int answer)
{
    ScriptState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    state.answers.push_back(answer);
}

std::vector<ShownMessageBox> MessageBoxScript::Shown() const
{
    ScriptState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.shown;
}
