#pragma once

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/ZipIndexCache.h"
#include "platform/win32/ProcessExit.h"
#include "testkit/TempDir.h"
#include "testkit/ZipBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace fileio_test
{

// Thrown by the process-exit hook in place of ending the test run.
struct ProcessExitCalled
{
    UINT exitCode;
};

inline void ThrowOnProcessExit(UINT exitCode)
{
    throw ProcessExitCalled{exitCode};
}

// Runs each test in a fresh working folder with its own "debug.txt", and leaves no package open and
// no folder setting behind.
class FileIOTest : public ::testing::Test
{
protected:
    FileIOTest() { RestartDebugLogFile(); }
    ~FileIOTest() override
    {
        CloseGamePackages();
        SetBaseFolder("");
        SetZipIndexFolder("");
        RestartDebugLogFile();
    }

    const std::filesystem::path& Dir() const { return m_dir.Path(); }
    std::string Log() const { return testkit::ReadWholeFile(m_dir.Path() / "debug.txt"); }
    // Writes a package into the working folder.
    static bool WritePackage(const testkit::ZipBuilder& zip, const std::string& name)
    {
        return zip.WriteTo(std::filesystem::current_path() / name);
    }

private:
    testkit::TempDir m_dir;
    testkit::ScopedWorkingDir m_cwd{m_dir.Path()};
};

// Installs the throwing process-exit hook for a scope.
class ScopedExitHook
{
public:
    ScopedExitHook() : m_previous(SetProcessExitHook(&ThrowOnProcessExit)) {}
    ~ScopedExitHook() { SetProcessExitHook(m_previous); }
    ScopedExitHook(const ScopedExitHook&) = delete;
    ScopedExitHook& operator=(const ScopedExitHook&) = delete;

private:
    ProcessExitHook m_previous;
};

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Counts occurrences of a text in the log.
inline int CountOf(const std::string& text, const std::string& needle)
{
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

} // namespace fileio_test
