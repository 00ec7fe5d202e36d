#pragma once

#include <filesystem>

namespace testkit
{

// A fresh, empty folder under the system's temporary folder, removed with everything in it
// when the object goes away.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Writes `bytes` to a file relative to the folder, creating sub-folders.
    std::filesystem::path WriteFile(const std::filesystem::path& relative, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

// Reads a whole file into a string; empty when the file cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// Changes the working folder for the lifetime of the object.
class ScopedWorkingDir
{
public:
    explicit ScopedWorkingDir(const std::filesystem::path& dir);
    ~ScopedWorkingDir();
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
    std::filesystem::path m_previous;
};

} // namespace testkit
