#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// A fresh folder of this process under the system's temporary folder, removed with everything in it
// when the object goes away; the benchmarks write their content there.
class CBenchFolder
{
public:
    explicit CBenchFolder(const std::string& name)
    {
        static std::atomic<int> s_nCount{0};
        m_Path = std::filesystem::temp_directory_path() /
                 (name + "-" + std::to_string(getpid()) + "-" + std::to_string(s_nCount++));
        std::filesystem::create_directories(m_Path);
    }
    ~CBenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    CBenchFolder(const CBenchFolder&) = delete;
    CBenchFolder& operator=(const CBenchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

    // Writes the bytes to a file relative to the folder, making its sub-folders.
    void WriteFile(const std::filesystem::path& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = m_Path / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path m_Path;
};

// The working folder changed for the object's lifetime.
class CBenchWorkingDir
{
public:
    explicit CBenchWorkingDir(const std::filesystem::path& folder)
        : m_Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CBenchWorkingDir()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_Previous, ignored);
    }
    CBenchWorkingDir(const CBenchWorkingDir&) = delete;
    CBenchWorkingDir& operator=(const CBenchWorkingDir&) = delete;

private:
    std::filesystem::path m_Previous;
};
