#pragma once

// The engine's one graphics object: it brings up the graphics context and the Direct3D device, keeps
// the device state the renderer shares (viewport, back-buffer description, camera and matrices, the
// default vertex declaration), and keeps the lists of everything that holds Direct3D resources, so a
// lost device is released and restored in one place. It owns three caches: effects by file name,
// spare textures by their creation parameters and the file textures of the last level loaded.
//
// Every list and the first two caches are guarded by the device lock, which is never held while
// calling out (the kept file textures have a lock of their own); the loader thread registers and
// loads while the main thread draws.

#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/DeviceLossClient.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/HeldDraws.h"
#include "coreengine/Graphics/KeptFileTextures.h"
#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"
#include "platform/win32/CriticalSection.h"

#include <mutex>
#include <thread>

class CBaseEffect;
class CTextureHandle;
struct ID3DXSprite;

class CGraphicsDevice
{
public:
    // A spare texture and the parameters it was created with; the cache holds its reference.
    struct TCachedTexture
    {
        UINT nWidth;
        UINT nHeight;
        UINT nLevels;
        DWORD dwUsage;
        D3DFORMAT Format;
        D3DPOOL Pool;
        CWGraphicsTexture* pTexture;
    };

    // Makes the debug drawing when the device comes up (null: none); the device owns the result.
    using DebugDrawFactory = CDeviceLossClient* (*)(CWGraphicsDevice* device);
    static void SetDebugDrawFactory(DebugDrawFactory factory);

    CGraphicsDevice();
    ~CGraphicsDevice();
    CGraphicsDevice(const CGraphicsDevice&) = delete;
    CGraphicsDevice& operator=(const CGraphicsDevice&) = delete;

    // 1 when the window and device are up; 0 (with everything made so far shut down) otherwise.
    int Initialize(TWindowDesc* pDesc);
    void Shutdown();
    void OnLostDevice();
    // 0 when the reset failed: the device stays lost and the caller tries again later.
    int OnResetDevice();

    // The cached effect of that file name (case ignored) with a reference for the caller, loading it
    // at the first request; an effect whose file cannot be loaded is cached all the same and does
    // nothing. Null only when no effect object can be made.
    CBaseEffect* GetEffect(const String& name);
    CBaseEffect* CreateEffect(const String& name);
    void AddEffect(CBaseEffect* pEffect);
    void RemoveEffect(CBaseEffect* pEffect);

    // Lists of what must let go of its resources around a reset. Adding a listed pointer does
    // nothing; removing an unlisted one is ignored.
    void AddRenderObject(CDeviceLossClient* pObject);
    void RemoveRenderObject(CDeviceLossClient* pObject);
    void AddRenderTarget(CDeviceLossClient* pTarget);
    void RemoveRenderTarget(CDeviceLossClient* pTarget);
    // Videos move to the lost list at a device loss; each registers itself as active again when it
    // is reset.
    void AddActiveVideo(CDeviceLossClient* pVideo);
    void RemoveActiveVideo(CDeviceLossClient* pVideo);
    void RemoveLostVideo(CDeviceLossClient* pVideo);
    void AddTextureHandle(CTextureHandle* pHandle);
    void RemoveTextureHandle(CTextureHandle* pHandle);
    // Code above the device that keeps references from its caches (the screen passes keep the blur
    // effect) lists how to give them back: Shutdown calls each one first, while the caches still
    // stand, and then forgets the list. The device thus never needs to know who holds what.
    using CacheHolderRelease = void (*)();
    void AddCacheHolder(CacheHolderRelease release);

    // Loads a texture file (name as given, else under the textures folder) into a new handle. A file
    // found nowhere shows "Texture %s not found" unless silent; either failure gives a null handle
    // and 0.
    int LoadTexture(const String& name, CTextureHandle** ppHandle, int silent, D3DFORMAT format);
    // A spare texture of exactly these parameters (the one recycled first), else a new one.
    CWGraphicsTexture* AcquireTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                      D3DPOOL pool);
    // Takes the handle's texture into the spare-texture cache.
    void RecycleTexture(CTextureHandle* pHandle);
    // The file textures a level load made, for the next load of the same level.
    CKeptFileTextures& KeptFileTextures() { return m_KeptFileTextures; }

    int SetViewport(const D3DVIEWPORT9* pViewport);
    const D3DVIEWPORT9& GetViewport() const { return m_Viewport; }
    int IsViewportSet() const { return m_bViewportSet; }

    void GetViewMatrix(D3DXMATRIX* pMatrix) const { *pMatrix = m_matView; }
    void GetProjectionMatrix(D3DXMATRIX* pMatrix) const { *pMatrix = m_matProjection; }
    void GetCameraPosition(D3DXVECTOR3* pPosition) const { *pPosition = m_vCameraPosition; }
    // Held draws took the placement they were given: they draw before it changes.
    void SetViewMatrix(const D3DXMATRIX& matrix)
    {
        DrawHeldDraws();
        m_matView = matrix;
    }
    void SetProjectionMatrix(const D3DXMATRIX& matrix)
    {
        DrawHeldDraws();
        m_matProjection = matrix;
    }
    void SetCameraPosition(const D3DXVECTOR3& position)
    {
        DrawHeldDraws();
        m_vCameraPosition = position;
    }

    CGraphicsContext* GetContext() const { return m_pContext; }
    CWGraphicsDevice* GetDeviceWrapper() const { return m_pDeviceWrapper; }
    // The device's bindings and states belong to the thread that made it, the one that draws; other
    // threads (the loader) make and let go of resources but leave what is bound alone.
    bool OnDrawingThread() const { return std::this_thread::get_id() == m_DrawingThread; }
    int IsReady() const { return m_bReady; }
    const D3DSURFACE_DESC& GetBackBufferDesc() const { return m_BackBufferDesc; }
    CWGraphicsSurface* GetBackBufferSurface() const { return m_pBackBuffer; }
    CWGraphicsSurface* GetDepthStencilSurface() const { return m_pDepthStencil; }
    CWGraphicsVertexDeclaration* GetDefaultVertexDeclaration() const { return m_pDefaultDeclaration; }
    CDeviceLossClient* GetDebugDraw() const { return m_pDebugDraw; }
    // The render objects' shared declaration; the device holds the reference given and releases it
    // at shutdown.
    void SetRenderObjectDeclaration(CWGraphicsVertexDeclaration* pDeclaration);
    CWGraphicsVertexDeclaration* GetRenderObjectDeclaration() const { return m_pRenderObjectDeclaration; }

    // The content folders effects and textures are read from (with a trailing '/').
    void SetContentFolders(const String& shaderFolder, const String& texturesFolder);
    const String& GetShaderFolder() const { return m_sShaderFolder; }
    const String& GetTexturesFolder() const { return m_sTexturesFolder; }
    // Where compiled effects are kept (a folder the player may write to, with a trailing '/'); empty
    // keeps none, so every effect is compiled at each load.
    void SetEffectCacheFolder(const String& folder) { m_sEffectCacheFolder = folder; }
    const String& GetEffectCacheFolder() const { return m_sEffectCacheFolder; }

    int GetEffectCacheSize();
    int GetTextureCacheSize();
    int GetTextureHandleCount();
    int GetLostTextureHandleCount();
    int GetActiveVideoCount();
    int GetLostVideoCount();
    int GetEffectCount();

private:
    void TakeDefaultSurfaces();
    void ReleaseDefaultSurfaces();
    void ReleaseTextureCache();
    void ReleaseEffectCache();
    void ReleaseCacheHolders();
    void LoseClients();
    void RestoreClients();

    CGraphicsContext* m_pContext = nullptr;
    CWGraphicsDevice* m_pDeviceWrapper = nullptr;
    std::thread::id m_DrawingThread;
    D3DVIEWPORT9 m_Viewport{};
    int m_bViewportSet = 0;
    int m_bReady = 0;
    CWGraphicsSurface* m_pBackBuffer = nullptr;
    CWGraphicsSurface* m_pDepthStencil = nullptr;
    CWGraphicsVertexDeclaration* m_pDefaultDeclaration = nullptr;
    CWGraphicsVertexDeclaration* m_pRenderObjectDeclaration = nullptr;
    D3DSURFACE_DESC m_BackBufferDesc{};
    D3DXVECTOR3 m_vCameraPosition{0.0f, 0.0f, 0.0f};
    D3DXMATRIX m_matView;
    D3DXMATRIX m_matProjection;
    DynArray<String> m_EffectNames;
    DynArray<CBaseEffect*> m_EffectCache;
    CDeviceLossClient* m_pDebugDraw = nullptr;
    DynArray<TCachedTexture> m_TextureCache;
    CKeptFileTextures m_KeptFileTextures;
    DynArray<CDeviceLossClient*> m_ActiveVideos;
    DynArray<CDeviceLossClient*> m_LostVideos;
    DynArray<CDeviceLossClient*> m_RenderObjects;
    DynArray<CDeviceLossClient*> m_RenderTargets;
    DynArray<CBaseEffect*> m_Effects;
    DynArray<CTextureHandle*> m_LostTextureHandles;
    DynArray<CTextureHandle*> m_TextureHandles;
    DynArray<CacheHolderRelease> m_CacheHolders;
    CRITICAL_SECTION m_DeviceLock;
    // Held for a whole GetEffect, so that two threads asking for one file load it once.
    std::mutex m_EffectCacheLock;
    String m_sShaderFolder;
    String m_sTexturesFolder;
    String m_sEffectCacheFolder;
    ID3DXSprite* m_pSprite = nullptr;
};

// The graphics device that exists now (the engine's), or null.
CGraphicsDevice* GetGraphicsDevice();

// Crops a 32-bit texture to the box of its non-zero pixels: the box goes to *pRect (right and bottom
// exclusive) and a new one-level dynamic texture of the box's size, with the box's pixels, to
// *ppCropped. A texture without any non-zero pixel gives the empty box {0, 0, 0, 0} and no texture.
RECT* ComputeTextureContentRect(RECT* pRect, CWGraphicsTexture* pSource, CWGraphicsTexture** ppCropped);
