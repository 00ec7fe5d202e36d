#pragma once

// Copying bytes into part of a vertex or index buffer: lock the range, copy, unlock.

#include "platform/win32/WinTypes.h"

#include <cstring>

// Copies bytes into the buffer at offset with the lock flags; false, with nothing copied, when there
// is no buffer or its range cannot be locked.
template <typename Buffer>
bool FillBufferRange(Buffer* pBuffer, unsigned offset, const void* pData, unsigned bytes, DWORD flags)
{
    void* pLocked = nullptr;
    if (!pBuffer || !pBuffer->Lock(offset, bytes, &pLocked, flags) || !pLocked)
        return false;
    std::memcpy(pLocked, pData, bytes);
    pBuffer->Unlock();
    return true;
}
