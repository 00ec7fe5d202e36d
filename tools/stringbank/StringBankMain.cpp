// re-stringbank: turns a hand-edited UTF-8 string bank into the UTF-16 file the game reads.
//
//   re-stringbank INPUT OUTPUT
//
// The output is written beside its final name and renamed over it, so a failed run never leaves a
// half-written bank in the data folder.
#include "tools/stringbank/XmlToUtf16.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace
{

bool ReadFile(const std::filesystem::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Empty when the bank was written, else why not. The temporary file never outlives a failure, and
// the old bank is only ever replaced by the rename.
std::string WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes)
{
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::error_code ignored;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
        {
            const int savedErrno = errno;
            std::filesystem::remove(temporary, ignored);
            return savedErrno != 0 ? std::generic_category().message(savedErrno) : "write failed";
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (!ec)
        return std::string();
    // Removing the temporary file must not clear the rename's error.
    std::filesystem::remove(temporary, ignored);
    return ec.message();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: re-stringbank INPUT OUTPUT\n");
        return 2;
    }
    std::string source;
    if (!ReadFile(argv[1], source))
    {
        std::fprintf(stderr, "re-stringbank: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string converted;
    std::string error;
    if (!stringbank::ConvertXmlToUtf16(source, converted, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string writeError = WriteFileAtomically(argv[2], converted);
    if (!writeError.empty())
    {
        std::fprintf(stderr, "re-stringbank: cannot write %s: %s\n", argv[2], writeError.c_str());
        return 1;
    }
    return 0;
}
