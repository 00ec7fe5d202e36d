#pragma once

#include "coreengine/Graphics/RefCounted.h"
#include "coreengine/Templates/String.h"
#include "platform/d3d9/D3D9Formats.h"

class CMemoryStream;
class CWGraphicsDevice;
class CWGraphicsTexture;

// A reference-counted texture that loads itself by file name. Every handle is listed with the
// graphics device for its whole life, so that the device can release and restore its texture around
// a device reset.
class CTextureHandle : public CMyRefCounted
{
public:
    // Load kinds.
    static constexpr int kLoad2D = 0;
    static constexpr int kLoadVolume = 1;
    static constexpr int kLoadCropped = 2; // 2D, cropped to the box of its non-zero pixels
    static constexpr int kLoadNever = 3;   // set from outside, as render targets do

    // Holds the texture's reference given (or none) and registers with the graphics device.
    CTextureHandle(const String& fileName, CWGraphicsTexture* pTexture, int loadKind);
    // Releases the texture and leaves the device's list.
    ~CTextureHandle() override;

    // Loads the texture from the file when the handle has none (after a device reset, for instance).
    void Load();
    // Stores the texture (taking over its reference) only when none is set; otherwise nothing changes.
    void SetTexture(CWGraphicsTexture* pTexture);
    // Gives up a default-pool texture so that the device can be reset; other pools keep theirs.
    void OnLostDevice();
    // Hands the texture and its reference over, leaving none.
    CWGraphicsTexture* TakeTexture();

    CWGraphicsTexture* GetTexture() const { return m_pTexture; }
    const String& GetFileName() const { return m_sFileName; }
    int GetLoadKind() const { return m_nLoadKind; }

private:
    String m_sFileName;
    int m_nLoadKind;
    CWGraphicsTexture* m_pTexture;
};

// Releases *ppHandle when set and clears the pointer.
void ReleaseTextureHandle(CTextureHandle** ppHandle);

// A two-dimensional texture with its full mip chain made from a picture file's bytes, in the given
// format (D3DFMT_UNKNOWN keeps the file's); null when the device does not take the file. Pictures read
// from files go into the managed pool, which a device reset leaves alone: a display switch then reads,
// decodes and uploads none of them again, and their pixels stay exactly as they were. While a level
// load is open, bytes and a format the level's last load made a texture of give that texture again
// (see CKeptFileTextures), with a reference for the caller.
CWGraphicsTexture* CreateFileTexture(CWGraphicsDevice* pDevice, const CMemoryStream& file, D3DFORMAT format);
