#pragma once

// A reference-counted texture loaded by file name; built with the rendering. So far only its
// reference count: holders call AddRef, and Release drops one reference and deletes the handle at
// the last.
class CTextureHandle
{
public:
    CTextureHandle() = default;
    virtual ~CTextureHandle() = default;
    CTextureHandle(const CTextureHandle&) = delete;
    CTextureHandle& operator=(const CTextureHandle&) = delete;

    void AddRef() { ++m_nRefCount; }
    // 1 when this was the last reference (the handle is gone), else 0.
    int Release();

    int m_nRefCount = 1;
};

// Releases *ppHandle when set and clears the pointer.
void ReleaseTextureHandle(CTextureHandle** ppHandle);
