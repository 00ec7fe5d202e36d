/*
 * Keeps frame durations in memory as milliseconds and writes them as text only when asked, so
 * adding a frame does no file work. Whether a log exists is settled once, on the first call that
 * asks for it; without a log, noting a frame and saving both do nothing.
 */
#include "powder/App/FrameTimeLog.h"

#include "coreengine/Diagnostics/DebugLog.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
constexpr char kSource[] = "App\\FrameTimeLog.cpp";
constexpr char kVariable[] = "RE_FRAME_TIMES";

std::string NamedFile()
{
    const char* pszPath = std::getenv(kVariable);
    return pszPath ? std::string(pszPath) : std::string();
}

// Made at the first frame when the variable names a file; the main thread alone uses it.
CFrameTimeLog* ProgramLog()
{
    // A function static is initialised on the first call alone, so a variable set later starts no
    // log. An empty value counts as unset.
    static const std::unique_ptr<CFrameTimeLog> pLog =
        NamedFile().empty() ? nullptr : std::make_unique<CFrameTimeLog>();
    return pLog.get();
}
} // namespace

void CFrameTimeLog::Add(std::chrono::steady_clock::duration frame)
{
    m_Milliseconds.push_back(std::chrono::duration<float, std::milli>(frame).count());
}

bool CFrameTimeLog::WriteTo(const std::string& path) const
{
    std::FILE* pFile = std::fopen(path.c_str(), "w");
    if (!pFile)
        return false;
    bool bWritten = true;
    for (float fMilliseconds : m_Milliseconds)
        bWritten = std::fprintf(pFile, "%.3f\n", static_cast<double>(fMilliseconds)) > 0 && bWritten;
    // Closing flushes what is still buffered, so a full disk may show only here. fclose stands
    // first in the condition so that the file is closed even after a failed line.
    return std::fclose(pFile) == 0 && bWritten;
}

void NoteFrameTime(std::chrono::steady_clock::duration frame)
{
    if (CFrameTimeLog* pLog = ProgramLog())
        pLog->Add(frame);
}

void SaveFrameTimes()
{
    const CFrameTimeLog* pLog = ProgramLog();
    if (!pLog)
        return;
    const std::string path = NamedFile();
    if (pLog->WriteTo(path))
        DebugLogAt("SaveFrameTimes", kSource, __LINE__, "%zu frame times written to %s", pLog->GetCount(),
                   path.c_str());
    else
        DebugLogAt("SaveFrameTimes", kSource, __LINE__, "the frame times could not be written to %s",
                   path.c_str());
}
