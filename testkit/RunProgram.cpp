/*
 * Starts a program, waits for it to end and returns its exit code and output. SpawnActions
 * describes the child's three standard streams, WaitForExit collects its status, and RunProgram
 * joins them around a temporary folder that must live until both capture files are read.
 */
#include "testkit/RunProgram.h"

#include "testkit/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace testkit
{

namespace
{

// The child's output goes to files, not pipes: a program that fills one pipe while the test waits on
// the other would never finish.
class SpawnActions
{
public:
    SpawnActions(const std::string& outPath, const std::string& errPath)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&m_actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&m_actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

int WaitForExit(pid_t child)
{
    int status = 0;
    // A signal can interrupt the wait while the child is still running, so EINTR means wait again.
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by a signal has no exit status and is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProgramRun RunProgram(const std::vector<std::string>& args)
{
    ProgramRun run;
    if (args.empty())
        return run;
    const TempDir capture;
    const std::string outPath = (capture.Path() / "out").string();
    const std::string errPath = (capture.Path() / "err").string();
    std::vector<char*> argv;
    // These pointers refer to the strings in args, which outlive the call.
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // The null marks the end of the argument list for posix_spawn.
    argv.push_back(nullptr);
    const SpawnActions actions(outPath, errPath);
    pid_t child = 0;
    // On failure there is no child to wait for, and run keeps its initial -1.
    if (posix_spawn(&child, argv[0], actions.Get(), nullptr, argv.data(), environ) != 0)
        return run;
    run.exitCode = WaitForExit(child);
    run.out = ReadWholeFile(outPath);
    run.err = ReadWholeFile(errPath);
    return run;
}

} // namespace testkit
