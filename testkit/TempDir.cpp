/*
 * Gives tests temporary folders, file helpers and a working folder that is switched back
 * afterwards. Both destructors use the error_code forms, because an exception leaving a destructor
 * would end the process.
 */
#include "testkit/TempDir.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace testkit
{

TempDir::TempDir()
{
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (;;)
    {
        std::ostringstream name;
        // The process id separates programs running at once, the counter separates folders within
        // one process, and the random number helps against leftovers from an earlier process with
        // the same id.
        name << "re-test-" << ::getpid() << "-" << counter++ << "-" << rd();
        m_path = std::filesystem::temp_directory_path() / name.str();
        // False means the name already exists, so another is tried rather than sharing the folder.
        if (std::filesystem::create_directory(m_path))
            break;
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempDir::WriteFile(const std::filesystem::path& relative,
                                         const std::string& bytes) const
{
    std::filesystem::path full = m_path / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // An empty or unopened file inserts nothing and sets only stream error flags; str() still
    // returns an empty string.
    content << in.rdbuf();
    return content.str();
}

ScopedWorkingDir::ScopedWorkingDir(const std::filesystem::path& dir)
    : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(dir);
}

ScopedWorkingDir::~ScopedWorkingDir()
{
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
}

} // namespace testkit
