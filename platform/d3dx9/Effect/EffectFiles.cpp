/*
 * Reads a file into memory, replaces a file through a temporary sibling, and copies bytes or text
 * into D3DX buffers. ReplaceFile gets its temporary name from TemporaryName, fills that file with
 * WriteAll and renames it into place, so the target is untouched until the bytes are written.
 * TextToBuffer adds a NUL and goes through BytesToBuffer.
 */
#include "platform/d3dx9/Effect/EffectFiles.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace d3dxfx
{
namespace
{
std::string TemporaryName(const std::string& path)
{
    // The process id keeps two processes apart and the atomic counter keeps threads of one process
    // apart: process 120 writing "a.bin" uses "a.bin.tmp120_0", then "a.bin.tmp120_1".
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
}

bool WriteAll(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // An empty vector may have a null data pointer, so the write is skipped and an empty file
    // counts as a success.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0;
    // fclose stands first in the chain so the file is closed even when the write or flush failed.
    return std::fclose(file) == 0 && written && flushed;
}
} // namespace

bool ReadWholeFile(const std::string& path, std::vector<BYTE>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which the size check turns into false.
    const std::streamoff size = file.tellg();
    if (size < 0 || size > 0x7FFFFFFF)
        return false;
    file.seekg(0, std::ios::beg);
    bytes.resize(static_cast<size_t>(size));
    return size == 0 || static_cast<bool>(file.read(reinterpret_cast<char*>(bytes.data()), size));
}

bool ReplaceFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::error_code error;
    const std::filesystem::path target(path);
    // The error here is ignored: if the folder is still missing, opening the temporary file fails
    // and reports it.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    const std::string temporary = TemporaryName(path);
    if (!WriteAll(temporary, bytes))
    {
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, target, error);
    if (error)
    {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

HRESULT BytesToBuffer(const std::vector<BYTE>& bytes, LPD3DXBUFFER* out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    LPD3DXBUFFER buffer = nullptr;
    const HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes.size()), &buffer);
    if (FAILED(hr))
        return hr;
    if (!bytes.empty())
        std::memcpy(buffer->GetBufferPointer(), bytes.data(), bytes.size());
    *out = buffer;
    return D3D_OK;
}

void TextToBuffer(const std::string& text, LPD3DXBUFFER* out)
{
    if (!out || text.empty())
        return;
    // The NUL is counted in the buffer's size: "abc" gives a buffer of 4 bytes.
    std::vector<BYTE> bytes(text.begin(), text.end());
    bytes.push_back(0);
    BytesToBuffer(bytes, out);
}

} // namespace d3dxfx
