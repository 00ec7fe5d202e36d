#include "coreengine/Graphics/Render/RenderObject.h"

#include "coreengine/Graphics/Render/RenderObjectPools.h"
#include "coreengine/Graphics/TextureHandle.h"

void CRenderObject::OnLostDevice()
{
    if (m_pTexture)
        m_pTexture->OnLostDevice();
    if (m_bPooledQuad)
        CQuadPoolBuffers::Get().OnLostDevice();
    else
        ReleaseOwnBuffers();
}

void CRenderObject::OnResetDevice()
{
    if (m_bPooledQuad)
    {
        CQuadPoolBuffers::Get().OnResetDevice();
    }
    else
    {
        CreateVertexBuffer();
        CreateIndexBuffer();
    }
    // Everything the object drew before the loss is in its CPU copies.
    UploadGeometry(1, 1);
}
