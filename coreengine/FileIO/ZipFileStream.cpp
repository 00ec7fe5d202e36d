#include "coreengine/FileIO/ZipFileStream.h"

#include "coreengine/FileIO/PathResolver.h"
#include "platform/win32/WinErrors.h"

#include <minizip/ioapi.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// The reader fetches directory records and entry headers a few bytes at a time: reads are served
// from a window of the file so that such fetches cost no system call each.
constexpr std::size_t kWindowSize = 64 * 1024;

struct OpenStream
{
    ZipFileSource* source;
    int handle;
    bool owned;
    std::unique_ptr<char[]> window;
    std::uint64_t position = 0;
    std::uint64_t windowStart = 0;
    std::size_t windowLength = 0;
    int error = 0;
};

void SetErrorFromErrno(int errnoValue)
{
    SetLastError(errnoValue == EIO ? ERROR_READ_FAULT : Win32ErrorFromErrno(errnoValue));
}

voidpf ZCALLBACK OpenFile(voidpf opaque, const void* filename, int mode)
{
    auto* source = static_cast<ZipFileSource*>(opaque);
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    int handle = source->borrowedHandle;
    const bool owned = handle < 0;
    if (owned)
    {
        if (filename == nullptr)
            return nullptr;
        handle = open(ResolveDiskPath(static_cast<const char*>(filename)).c_str(), O_RDONLY | O_CLOEXEC);
        if (handle < 0)
        {
            SetErrorFromErrno(errno);
            return nullptr;
        }
    }
    struct stat st;
    if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))
    {
        SetErrorFromErrno(errno != 0 ? errno : EINVAL);
        if (owned)
            close(handle);
        return nullptr;
    }
    auto* stream = new (std::nothrow) OpenStream{source, handle, owned, nullptr};
    if (stream != nullptr)
        stream->window.reset(new (std::nothrow) char[kWindowSize]);
    if (stream != nullptr && !stream->window)
    {
        delete stream;
        stream = nullptr;
    }
    if (stream == nullptr)
    {
        if (owned)
            close(handle);
        return nullptr;
    }
    source->openHandle = handle;
    source->length = static_cast<std::uint64_t>(st.st_size);
    source->modifiedSeconds = st.st_mtim.tv_sec;
    source->modifiedNanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    return stream;
}

// One positioned read, retried when interrupted; -1 on failure with the last error set.
ssize_t ReadAt(OpenStream& stream, char* buffer, std::size_t size, std::uint64_t position)
{
    for (;;)
    {
        const ssize_t got = pread(stream.handle, buffer, size, static_cast<off_t>(position));
        if (got >= 0 || errno != EINTR)
        {
            if (got < 0)
            {
                stream.error = errno;
                SetErrorFromErrno(errno);
            }
            return got;
        }
    }
}

// Where the window that holds the position starts: at the position, or earlier where that keeps it
// full up to the file's end. The reader jumps back and forth near the end of a package (its central
// directory) and a package no larger than the window is read once.
std::uint64_t WindowStartFor(const OpenStream& stream)
{
    const std::uint64_t length = stream.source->length;
    return length <= kWindowSize ? 0 : std::min<std::uint64_t>(stream.position, length - kWindowSize);
}

bool InWindow(const OpenStream& stream)
{
    return stream.position >= stream.windowStart &&
           stream.position - stream.windowStart < stream.windowLength;
}

uLong ZCALLBACK ReadFile(voidpf, voidpf opaqueStream, void* buffer, uLong size)
{
    auto& stream = *static_cast<OpenStream*>(opaqueStream);
    auto* out = static_cast<char*>(buffer);
    uLong done = 0;
    while (done < size)
    {
        if (InWindow(stream))
        {
            const std::size_t offset = static_cast<std::size_t>(stream.position - stream.windowStart);
            const std::size_t n = std::min<std::size_t>(size - done, stream.windowLength - offset);
            std::memcpy(out + done, stream.window.get() + offset, n);
            done += n;
            stream.position += n;
            continue;
        }
        // The file's end is known from its opening: reading there is answered without asking.
        if (stream.position >= stream.source->length)
            break;
        const bool direct = size - done >= kWindowSize;
        const std::uint64_t start = direct ? stream.position : WindowStartFor(stream);
        const ssize_t got = direct ? ReadAt(stream, out + done, size - done, start)
                                   : ReadAt(stream, stream.window.get(), kWindowSize, start);
        if (got <= 0)
            break;
        if (direct)
        {
            done += static_cast<uLong>(got);
            stream.position += static_cast<std::uint64_t>(got);
            continue;
        }
        stream.windowStart = start;
        stream.windowLength = static_cast<std::size_t>(got);
        // A file that shrank since it was opened ends before the position.
        if (!InWindow(stream))
            break;
    }
    return done;
}

uLong ZCALLBACK WriteFile(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellFile(voidpf, voidpf opaqueStream)
{
    return static_cast<OpenStream*>(opaqueStream)->position;
}

long ZCALLBACK SeekFile(voidpf, voidpf opaqueStream, ZPOS64_T offset, int origin)
{
    auto* stream = static_cast<OpenStream*>(opaqueStream);
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = stream->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = stream->source->length;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // Offsets come from the archive: a position past the end is refused here rather than read as
    // zeros later. ZPOS64_T is unsigned, so "backwards" from the end arrives as a huge offset.
    const std::uint64_t target = base + offset;
    if (target < base && origin != ZLIB_FILEFUNC_SEEK_END)
        return -1;
    if (target > stream->source->length)
        return -1;
    stream->position = target;
    return 0;
}

int ZCALLBACK CloseFile(voidpf, voidpf opaqueStream)
{
    auto* stream = static_cast<OpenStream*>(opaqueStream);
    if (stream->source->openHandle == stream->handle)
        stream->source->openHandle = -1;
    if (stream->owned)
        close(stream->handle);
    delete stream;
    return 0;
}

int ZCALLBACK TestError(voidpf, voidpf opaqueStream)
{
    return static_cast<OpenStream*>(opaqueStream)->error;
}

} // namespace

void MakeZipFileFunctions(ZipFileSource& source, zlib_filefunc64_def_s& functions)
{
    functions.zopen64_file = OpenFile;
    functions.zread_file = ReadFile;
    functions.zwrite_file = WriteFile;
    functions.ztell64_file = TellFile;
    functions.zseek64_file = SeekFile;
    functions.zclose_file = CloseFile;
    functions.zerror_file = TestError;
    functions.opaque = &source;
}
