#pragma once

#include <cstdint>

struct zlib_filefunc64_def_s;

// The file functions the unzip reader reads a package through: positioned reads on one file
// descriptor, opened by path through the engine's path resolver or borrowed from the caller. Read
// failures set the thread's last system error, so the package code can tell a removed device from
// damaged data.
struct ZipFileSource
{
    int borrowedHandle = -1;  // >= 0: read this descriptor and never close it
    int openHandle = -1;      // the descriptor of the stream currently open, or -1
    std::uint64_t length = 0; // the file's length and last write time when it was opened
    std::int64_t modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;
};

// Fills `functions` so that the reader opens `source`'s file: by the name it is given (resolved like
// every engine path) when borrowedHandle < 0, else over the borrowed descriptor.
void MakeZipFileFunctions(ZipFileSource& source, zlib_filefunc64_def_s& functions);
