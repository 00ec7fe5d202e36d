/*
 * Counts a handle's references down from the initial 1, deleting it at zero.
 */
#include "powder/Render/TextureHandle.h"

int CTextureHandle::Release()
{
    if (--m_nRefCount > 0)
        return 0;
    delete this;
    return 1;
}

void ReleaseTextureHandle(CTextureHandle** ppHandle)
{
    if (*ppHandle)
        (*ppHandle)->Release();
    *ppHandle = nullptr;
}
