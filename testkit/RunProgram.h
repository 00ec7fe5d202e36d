#pragma once

#include <string>
#include <vector>

namespace testkit
{

// What a finished program left behind.
struct ProgramRun
{
    // The exit status, or -1 when the program could not be started or did not exit normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program (args[0] is its path) in the current working folder with no standard input, and
// waits for it; its standard output and error are collected in full.
ProgramRun RunProgram(const std::vector<std::string>& args);

} // namespace testkit
