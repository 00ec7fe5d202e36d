#pragma once

// A flat textured (or video-playing) rectangle in world units: the level's background and main
// layers, full-screen quads, sprites placed over another layer's pixels, and the base of text objects
// and of the level's cut-out mesh. A layer is always one pooled quad. Layers come from their own pool
// of 128 records (new yields null when it is full), shared by the classes derived from it.
//
// World units: x to the right, y upwards; a full screen is 1920 x 1080 at scale 1. Texture
// coordinate v = 0 lies on the top edge.

#include "coreengine/Graphics/Render/RenderObject.h"
#include "platform/d3dx9/D3DXVector.h"

class CVideoWrapper;

inline constexpr int kGraphicsLayerPoolSize = 128;
// A layer record holds a layer or any class derived from it up to this size.
inline constexpr std::size_t kGraphicsLayerRecordBytes = 768;

class CGraphicsLayer : public CRenderObject
{
public:
    static void* Alloc(std::size_t size) noexcept;
    static void Free(void* pLayer) noexcept;
    static void* operator new(std::size_t size) noexcept { return Alloc(size); }
    static void operator delete(void* pLayer) noexcept { Free(pLayer); }

    // A pooled quad with all four corners at the centre (the origin by default).
    CGraphicsLayer();
    CGraphicsLayer(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfSize);
    // Releases the effect and deletes the layer's video.
    ~CGraphicsLayer() override;

    // A quad around the centre with texture coordinates (0, 1), (0, 0), (1, 0), (1, 1), facing +z.
    int SetQuad(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfSize);
    // Covers (0, 0) to (1920, 1080) times the level scale (1 until the assets are ready) at depth -5,
    // with half-texel offsets from the video's frame size, else the texture's size.
    int SetupFullScreenQuad();
    // Centres this layer on the parent texture's pixel (0, 0 is the parent's top-left corner), sized
    // by its texture's pixel size against the parent's. Without a size on either side nothing changes
    // and the result is 0.
    int PlaceOnLayer(CGraphicsLayer* pParent, const D3DXVECTOR2& pixel);
    // The pixel as texture coordinates of the other layer's texture, and this texture's size as a
    // fraction of that one. Without a texture size on the other layer the outputs are left alone.
    void ComputeTextureRatio(CGraphicsLayer* pOther, const D3DXVECTOR2& pixel,
                             D3DXVECTOR2* pTextureCoordinates, D3DXVECTOR2* pSizeRatio);
    // The cached effect of that file; 0 when there is none.
    int SetEffectByName(const String& name);
    // Replaces the layer's video with a new player of the clip, paused on its first frame, playing once
    // or looping when started; the result of its update, 0 when the clip cannot be opened.
    int LoadVideo(const String& name, int playOnce);
    // Shows that time of the video without advancing it; nothing without a video.
    void SetVideoTime(float seconds);
    // Draws the video's frame (the video binds its planes) or the texture. Returns 1.
    int Render(int setBaseTexture) override;

    const D3DXVECTOR3& GetCenter() const { return m_vCenter; }
    const D3DXVECTOR3& GetHalfSize() const { return m_vHalfSize; }
    CVideoWrapper* GetVideo() const { return m_pVideo; }

protected:
    // Drops the video, deleting it when the layer owns it.
    void ReleaseVideo();
    // Writes the four corners of the full-screen layout around the centre and uploads them.
    int WriteFlippedQuad(float du, float dv);

    D3DXVECTOR3 m_vCenter;
    D3DXVECTOR3 m_vHalfSize;
    CVideoWrapper* m_pVideo = nullptr;
    // Whether the layer deletes m_pVideo; a clip lent by its owner (a table of the game) is left alone.
    int m_bOwnsVideo = 0;
};

// The level-0 size of the handle's texture; false (and 0 x 0) without one.
bool GetTextureHandleSize(const CTextureHandle* pHandle, float* pWidth, float* pHeight);
