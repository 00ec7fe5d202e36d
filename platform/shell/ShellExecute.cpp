/*
 * Hands an address to the desktop's opener, or only records it when the environment asks for that.
 * An open call checks its arguments, then either appends to the shared list or looks the opener up
 * on the PATH and starts it in a detached process. The list is guarded by one mutex, which the
 * functions that read and clear it take too.
 */
#include "platform/shell/ShellExecute.h"

#include "platform/win32/DebugOutput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr char kOpener[] = "xdg-open";

std::mutex gRecordLock;
std::vector<std::string> gRecords;

// Widened to pointer size first, because the shell's convention returns a small number in a
// handle.
HINSTANCE Result(int code)
{
    return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code));
}

// The variable is read on each call, so the mode can change while the program runs.
bool RecordOnly()
{
    const char* mode = std::getenv("RE_SHELL_EXECUTE");
    return mode && std::strcmp(mode, "log") == 0;
}

void Report(const std::string& text)
{
    OutputDebugStringA((text + "\n").c_str());
}

// The opener's full path on the PATH, or empty.
std::string FindOpener()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size())
    {
        // The last entry has no colon after it and ends at the string's end; start then becomes
        // size + 1 and the loop stops. For "/a:/b" the entries are 0 to 2 and 3 to 5.
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + kOpener;
        struct stat info
        {
        };
        // Empty entries are skipped, and a directory or a file without execute permission does not
        // count.
        if (end > start && ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Starts the opener in a grandchild of its own session: the child exits at once and is reaped here,
// so the opener is nobody's zombie and outlives nothing it should not.
bool StartDetached(const std::string& opener, const std::string& address)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        ::setsid();
        if (::fork() == 0)
        {
            // The address is a single argument and no shell reads it, so spaces and special
            // characters arrive unchanged.
            const char* argv[] = {opener.c_str(), address.c_str(), nullptr};
            ::execv(opener.c_str(), const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    // A signal can interrupt the wait, and giving up then would leave the child unreaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int)
{
    if ((verb && std::strcmp(verb, "open") != 0) || !file || !*file)
        return Result(SE_ERR_NOASSOC);
    const std::string address = file;
    if (RecordOnly())
    {
        {
            // The inner block ends the lock before the report is written.
            std::lock_guard<std::mutex> lock(gRecordLock);
            gRecords.push_back(address);
        }
        Report("ShellExecuteA: open " + address + " (recorded, not opened)");
        return Result(kShellExecuteSuccess);
    }
    const std::string opener = FindOpener();
    if (opener.empty())
    {
        Report(std::string("ShellExecuteA: no ") + kOpener + " on the PATH to open " + address);
        return Result(SE_ERR_FNF);
    }
    if (!StartDetached(opener, address))
    {
        Report("ShellExecuteA: " + opener + " could not be started for " + address);
        return Result(SE_ERR_FNF);
    }
    return Result(kShellExecuteSuccess);
}

std::vector<std::string> ShellExecuteRecords()
{
    // The copy is made under the lock, so the caller can read it while other calls add records.
    std::lock_guard<std::mutex> lock(gRecordLock);
    return gRecords;
}

void ClearShellExecuteRecords()
{
    std::lock_guard<std::mutex> lock(gRecordLock);
    gRecords.clear();
}
