#pragma once

// Scripted answers for message boxes, for tests: while a MessageBoxScript is alive, MessageBoxW shows
// nothing, records the box and returns the next queued answer (once the queue is empty, the answer of a box
// nobody saw: UnseenAnswerOf). Only one script may be alive at a time.

#include "platform/win32/WinTypes.h"

#include <string>
#include <vector>

struct ShownMessageBox
{
    std::wstring text;
    std::wstring caption;
    UINT type;
};

class MessageBoxScript
{
public:
    MessageBoxScript();
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;

    // Queues the answer for the next box not yet answered.
    void Answer(int answer);
    // The boxes shown so far, oldest first.
    std::vector<ShownMessageBox> Shown() const;
};
