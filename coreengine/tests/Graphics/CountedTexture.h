#pragma once

// A texture that only counts its references (the creator's one to start with), safely from any
// thread.
#include "coreengine/Graphics/GraphicsResource.h"

#include <atomic>

class CCountedTexture : public CWGraphicsTexture
{
public:
    ULONG AddRef() override { return ++m_nCount; }
    ULONG Release() override { return --m_nCount; }
    ULONG Count() const { return m_nCount; }

private:
    std::atomic<ULONG> m_nCount{1};
};
