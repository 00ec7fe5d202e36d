/*
 * Makes GUIDs from the kernel's random bytes and writes them out as wide text. The text lives in a
 * block from CoTaskMemAlloc, which is malloc underneath, so CoTaskMemFree has to release it.
 */
#include "platform/shell/Guid.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/random.h>

namespace
{

// 32 hexadecimal digits, 4 hyphens and 2 braces, without the terminator.
constexpr int kGuidTextLength = 38;

bool FillRandom(unsigned char* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        // getrandom may deliver fewer bytes than asked for, so the loop continues after the part
        // already filled. An interrupted call is simply repeated.
        const ssize_t got = getrandom(bytes + done, size - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

HRESULT CoCreateGuid(GUID* pguid)
{
    if (!pguid)
        return E_INVALIDARG;
    // The random bytes are collected here first, so a failure leaves the caller's GUID unchanged.
    unsigned char bytes[16];
    if (!FillRandom(bytes, sizeof bytes))
        return E_FAIL;
    pguid->Data1 = static_cast<DWORD>(bytes[0]) << 24 | static_cast<DWORD>(bytes[1]) << 16 |
                   static_cast<DWORD>(bytes[2]) << 8 | bytes[3];
    pguid->Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
    // Version 4 (random) in the top four bits of Data3, the variant 10xx in Data4[0].
    pguid->Data3 = static_cast<WORD>(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        pguid->Data4[i] = bytes[8 + i];
    // Keeps the low six bits and sets the top two to 10, giving 0x80 to 0xBF: 0xFF becomes 0xBF.
    pguid->Data4[0] = static_cast<BYTE>((pguid->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz)
{
    if (!lplpsz)
        return E_INVALIDARG;
    *lplpsz = nullptr;
    char text[kGuidTextLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(rclsid.Data1), static_cast<unsigned>(rclsid.Data2),
                  static_cast<unsigned>(rclsid.Data3), rclsid.Data4[0], rclsid.Data4[1], rclsid.Data4[2],
                  rclsid.Data4[3], rclsid.Data4[4], rclsid.Data4[5], rclsid.Data4[6], rclsid.Data4[7]);
    auto* wide = static_cast<wchar_t*>(CoTaskMemAlloc(sizeof(wchar_t) * (kGuidTextLength + 1)));
    if (!wide)
        return E_OUTOFMEMORY;
    // The bound is inclusive so that the terminator is copied too.
    for (int i = 0; i <= kGuidTextLength; ++i)
        wide[i] = static_cast<wchar_t>(text[i]);
    *lplpsz = wide;
    return S_OK;
}

void* CoTaskMemAlloc(SIZE_T cb)
{
    // malloc(0) may return null, which a caller would take for lack of memory, so one byte is
    // requested instead.
    return std::malloc(cb == 0 ? 1 : cb);
}

void CoTaskMemFree(void* pv)
{
    std::free(pv);
}
