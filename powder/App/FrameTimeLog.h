#pragma once

#include <chrono>
#include <string>
#include <vector>

// How long the game's frames took (the updates, the draw and the present; not the pacing's wait),
// for the playthrough's median and 99th percentile. Kept only when RE_FRAME_TIMES names a file.
class CFrameTimeLog
{
public:
    void Add(std::chrono::steady_clock::duration frame);
    // Milliseconds, one frame a line, in the order the frames were drawn. False when the file
    // cannot be written.
    bool WriteTo(const std::string& path) const;
    std::size_t GetCount() const { return m_Milliseconds.size(); }

private:
    std::vector<float> m_Milliseconds;
};

// The program's log: a frame's time is kept when RE_FRAME_TIMES named a file at the first frame.
void NoteFrameTime(std::chrono::steady_clock::duration frame);
// Writes the kept times to the file RE_FRAME_TIMES names (nothing without it); says so in the log.
void SaveFrameTimes();
