#include "powder/App/CrashReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace
{

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMostFrames = 64;

void WriteText(int fd, const char* text)
{
    const ssize_t ignored = write(fd, text, std::strlen(text));
    static_cast<void>(ignored);
}

// Only async-signal-safe calls: open, write, backtrace_symbols_fd, close, then the default action.
extern "C" void OnCrash(int signalNumber)
{
    const int fd = open("debug.txt", O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd >= 0)
    {
        WriteText(fd, "\nCRASH: the game stopped on a fatal signal; backtrace:\n");
        void* frames[kMostFrames];
        const int count = backtrace(frames, kMostFrames);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

void InstallCrashReport()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return;
#else
    // The first backtrace loads its library; doing that now keeps the handler free of allocation.
    void* frame[1];
    backtrace(frame, 1);
    struct sigaction action
    {
    };
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    for (int signalNumber : kCrashSignals)
        sigaction(signalNumber, &action, nullptr);
#endif
}
