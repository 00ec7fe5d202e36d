#pragma once

#include <cstdint>
#include <cstdio>

// The engine's minimal binary file on disk. Every operation reports 1 for success and 0 for
// failure, and does nothing (0) while no file is open. Paths go through the engine's path resolver,
// so either separator and any letter case reach the real file.
class CDiskFile
{
public:
    // Open flags.
    static constexpr unsigned kRead = 1;
    static constexpr unsigned kWrite = 2;

    CDiskFile() = default;
    CDiskFile(const char* path, unsigned flags);
    ~CDiskFile();
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;

    // Closes an open file first. kRead opens for binary reading; otherwise kWrite creates or
    // truncates for binary writing. Returns whether a file is open afterwards.
    int Open(const char* path, unsigned flags);
    // Reads up to n bytes; 1 when something was read or the file is at its end (so reading at the
    // end succeeds with a count of 0), 0 on a read error.
    int Read(void* buffer, unsigned n, unsigned* count = nullptr);
    // 1 only when all n bytes were written.
    int Write(const void* data, unsigned n, unsigned* count = nullptr);
    // origin is SEEK_SET, SEEK_CUR or SEEK_END.
    int Seek(std::int32_t offset, int origin);
    // The file's length; the position is unchanged. Fails for files of 4 GB or more, whose length
    // a 32-bit size cannot hold.
    int GetSize(std::uint32_t* size);
    // 0 when no file is open, or when closing fails (buffered writes may then be lost).
    int Close();
    int IsOpen() const { return m_pFile != nullptr; }

private:
    std::FILE* m_pFile = nullptr;
};
