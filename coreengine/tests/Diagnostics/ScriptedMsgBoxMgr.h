/*
 * Replaces only the two platform calls of the message-box manager; queueing, states and waiting
 * remain those of the base class. Tests set up the script first, then pump the manager, and
 * finally read the record of shown boxes. Script and record share one lock, because several
 * threads may pump at once.
 */
#pragma once

// A message-box manager whose platform layer is a script: each box stays open for a set number of
// polls and then closes with the next scripted outcome (closed with answer 0 unless told otherwise).

#include "coreengine/Diagnostics/MessageBoxManager.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace diagnostics_test
{

class ScriptedMsgBoxMgr : public CMessageBoxMgr
{
public:
    struct Shown
    {
        // Kept as the pointer itself, so tests can compare ids by address.
        const char* id;
        unsigned flags;
        std::wstring text;
        std::wstring caption;
        std::vector<std::wstring> labels;
    };
    struct Outcome
    {
        int pollResult;
        // Button index from zero; the manager's state stores it plus one.
        int answer;
    };

    ~ScriptedMsgBoxMgr() override = default;

    void SetOpenPolls(int polls)
    {
        std::lock_guard<std::mutex> lock(m_ScriptLock);
        m_nOpenPollsPerBox = polls;
    }
    void QueueOutcome(Outcome outcome)
    {
        std::lock_guard<std::mutex> lock(m_ScriptLock);
        m_Outcomes.push_back(outcome);
    }
    void FailNextShow()
    {
        std::lock_guard<std::mutex> lock(m_ScriptLock);
        m_bFailNextShow = true;
    }
    // Returns a copy made under the lock, so the caller can look through it while other threads go
    // on.
    std::vector<Shown> ShownBoxes()
    {
        std::lock_guard<std::mutex> lock(m_ScriptLock);
        return m_Shown;
    }

protected:
    int PlatformShow(const TMessage& message) override
    {
        std::lock_guard<std::mutex> lock(m_ScriptLock);
        // Recorded before the failure is decided, so a box that fails to show is listed too.
        m_Shown.push_back({message.id, message.flags, message.text, message.caption, message.buttonLabels});
        m_nOpenPollsLeft = m_nOpenPollsPerBox;
        const bool fail = m_bFailNextShow;
        // The failure applies to one show only.
        m_bFailNextShow = false;
        return fail ? 1 : 0;
    }
    int PlatformPoll(int* answer) override
    {
        std::lock_guard<std::mutex> lock(m_ScriptLock);
        // A setting of n gives n "still open" answers, and poll n + 1 closes the box. With 0 the
        // first poll closes it.
        if (m_nOpenPollsLeft > 0)
        {
            --m_nOpenPollsLeft;
            return kPollStillOpen;
        }
        Outcome outcome{0, 0};
        if (!m_Outcomes.empty())
        {
            outcome = m_Outcomes.front();
            m_Outcomes.pop_front();
        }
        *answer = outcome.answer;
        return outcome.pollResult;
    }

private:
    std::mutex m_ScriptLock;
    int m_nOpenPollsPerBox = 0;
    // One counter is enough, since the manager has just one box on screen at a time.
    int m_nOpenPollsLeft = 0;
    bool m_bFailNextShow = false;
    std::deque<Outcome> m_Outcomes;
    std::vector<Shown> m_Shown;
};

} // namespace diagnostics_test
