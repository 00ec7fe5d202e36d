#pragma once

// A loaded level drawn on the null device, read back from the device's log: the targets by name, the
// draws of a layer's picture, the particles' instanced draws; an effect that keeps every value set
// through it, and a menu manager showing a still frame.

#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/tests/LevelLoadFixture.h"
#include "testkit/graphics/RecordingEffect.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace level_load_test
{

// Records every value set through its parameters, and the techniques asked for by name.
class CValueEffect final : public testkit::RecordingEffect
{
public:
    explicit CValueEffect(std::set<std::string> parameters) : RecordingEffect(std::move(parameters)) {}

    int SetFloat(D3DXHANDLE parameter, float value) override { return Keep(parameter, {value}); }
    int SetFloat2(D3DXHANDLE parameter, const float* p) override { return Keep(parameter, {p[0], p[1]}); }
    int SetFloat3(D3DXHANDLE parameter, const float* p) override
    {
        return Keep(parameter, {p[0], p[1], p[2]});
    }
    int SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* v) override
    {
        return Keep(parameter, {v->x, v->y, v->z, v->w});
    }
    int SetTechniqueByName(const char* pszName) override
    {
        techniques.emplace_back(pszName);
        return RecordingEffect::SetTechniqueByName(pszName);
    }

    std::vector<std::string> techniques;

private:
    int Keep(D3DXHANDLE parameter, std::vector<float> values)
    {
        if (!parameter)
            return 0;
        floats[parameter] = std::move(values);
        return 1;
    }
};

inline const std::set<std::string> kLiquidParameters = {
    "UVStep",           "UseDepthJelly",  "CamPos",     "Resolution",   "BWTinter",
    "Background",       "MainLayer",      "BWTexture",  "PaintTexture", "MainLayerNormal",
    "FrontLayerCorner", "FrontLayerSize", "ScaleColor", "BaseTexture"};

// A menu manager whose background is a still frame (the pause menu's), or none.
class CStillFrameMenu final : public IGameMenu
{
public:
    explicit CStillFrameMenu(CTextureHandle* pFrame) : m_pFrame(pFrame) {}
    void Teardown() override {}
    void Update() override {}
    void Render() override {}
    void SetState(int, int) override {}
    void StartStage(int) override {}
    int GetState() const override { return kStatePaused; }
    int GetNextState() const override { return kStatePaused; }
    void PushHistory(int) override {}
    int PopHistory() override { return -1; }
    int IsHistoryEmpty() const override { return 1; }
    int IsInHistory(int) const override { return 0; }
    int IsMenuActive() const override { return m_pFrame ? 1 : 0; }
    int IsOverlayActive() const override { return m_bOverlay; }
    int IsTransitionBusy() const override { return 0; }
    int GetPendingNotification() const override { return kNoNotification; }
    CTextureHandle* GetBackgroundVideoFrame(float* pUVRect) override
    {
        pUVRect[0] = 0.0f;
        pUVRect[1] = 0.0f;
        pUVRect[2] = 1.0f;
        pUVRect[3] = 1.0f;
        return m_pFrame;
    }

    // An overlay menu (the pause menu) is up.
    int m_bOverlay = 0;

private:
    CTextureHandle* m_pFrame;
};

inline IDirect3DSurface9* SurfaceOf(CBaseRenderTarget* pTarget)
{
    return pTarget ? D3DPtrOf<IDirect3DSurface9>(pTarget->GetColorSurface()) : nullptr;
}

inline IDirect3DBaseTexture9* TextureOf(const CTextureHandle* pHandle)
{
    return pHandle ? D3DPtrOf<IDirect3DBaseTexture9>(pHandle->GetTexture()) : nullptr;
}

inline bool Binds(const D3D9DrawRecord& record, IDirect3DBaseTexture9* pTexture)
{
    return pTexture &&
           std::find(record.Textures.begin(), record.Textures.end(), pTexture) != record.Textures.end();
}

inline bool IsDraw(const D3D9DrawRecord& record)
{
    return record.Kind == D3D9LogKind::DrawPrimitive || record.Kind == D3D9LogKind::DrawIndexedPrimitive ||
           record.Kind == D3D9LogKind::DrawPrimitiveUP || record.Kind == D3D9LogKind::DrawIndexedPrimitiveUP;
}

// The particles are the draws that read per-instance data from the second stream, or the point sprites
// that draw the square ones a vertex a record.
inline bool IsParticleDraw(const D3D9DrawRecord& record)
{
    if (!IsDraw(record))
        return false;
    if (record.PrimitiveType == D3DPT_POINTLIST && record.RenderStates[D3DRS_POINTSPRITEENABLE] != FALSE)
        return true;
    return record.Streams[1] != nullptr && (record.StreamFrequencies[1] & D3DSTREAMSOURCE_INSTANCEDATA) != 0;
}

class SceneFrameTest : public LevelLoadTest
{
protected:
    // The scene with one Drobble, ready to draw.
    CGameScene& LoadWithADrobble()
    {
        CGameScene& scene = LoadScene();
        EXPECT_TRUE(AddDrobble(0.5f, 0.6f));
        PrepareFrame();
        return scene;
    }

    std::vector<D3D9DrawRecord> Log() const
    {
        std::vector<D3D9DrawRecord> records;
        for (UINT i = 0; i < D3D9TestDrawLogSize(D3DDevice()); ++i)
            records.push_back(*D3D9TestDrawLogEntry(D3DDevice(), i));
        return records;
    }

    std::string TargetName(IDirect3DSurface9* pSurface) const
    {
        const CGameScene& scene = *m_pScene;
        const std::pair<const char*, IDirect3DSurface9*> named[] = {
            {"shadow", SurfaceOf(scene.m_pShadowTarget)},
            {"paint", SurfaceOf(scene.m_pPaintTarget)},
            {"height", SurfaceOf(scene.m_pHeightTarget)},
            {"glow", SurfaceOf(m_pManager->GetRenderTarget(GAME_RT_GLOW_IMAGE))},
            {"small glow", SurfaceOf(m_pManager->GetRenderTarget(GAME_RT_GLOW_SMALL))},
            {"blur work", SurfaceOf(m_pManager->GetRenderTarget(GAME_RT_GLOW_WORK))},
            {"blurred glow", SurfaceOf(m_pManager->GetRenderTarget(GAME_RT_GLOW))},
            {"back buffer", D3DPtrOf<IDirect3DSurface9>(m_pDevice->GetBackBufferSurface())},
        };
        for (const auto& [pszName, pKnown] : named)
        {
            if (pKnown && pKnown == pSurface)
                return pszName;
        }
        return "other";
    }

    // The named targets in the order the frame first draws or clears into them.
    std::vector<std::string> PassOrder() const
    {
        std::vector<std::string> order;
        for (const D3D9DrawRecord& record : Log())
        {
            if (record.Kind == D3D9LogKind::Present)
                continue;
            const std::string name = TargetName(record.RenderTarget);
            if (name != "other" && std::find(order.begin(), order.end(), name) == order.end())
                order.push_back(name);
        }
        return order;
    }

    int CountInto(const std::string& target, bool (*pfnKind)(const D3D9DrawRecord&)) const
    {
        int n = 0;
        for (const D3D9DrawRecord& record : Log())
            n += TargetName(record.RenderTarget) == target && pfnKind(record) ? 1 : 0;
        return n;
    }
    int RecordsInto(const std::string& target) const
    {
        return CountInto(target, [](const D3D9DrawRecord&) { return true; });
    }

    // The draws with one layer's picture bound into the target, the layer's own first (a picture can
    // stay bound on its stage for later draws).
    std::vector<D3D9DrawRecord> LayerDraws(int nLayer, const std::string& target) const
    {
        std::vector<D3D9DrawRecord> draws;
        IDirect3DBaseTexture9* pTexture = TextureOf(m_pScene->m_Layers[nLayer]->GetTexture());
        for (const D3D9DrawRecord& record : Log())
        {
            if (IsDraw(record) && !IsParticleDraw(record) && Binds(record, pTexture) &&
                TargetName(record.RenderTarget) == target)
                draws.push_back(record);
        }
        return draws;
    }

    // The draws into the glow image with last frame's blurred glow bound: its trail (and draws after it
    // that leave the picture bound).
    int TrailDraws() const
    {
        CBaseRenderTarget* pBlurred = m_pManager->GetShownGlow();
        IDirect3DBaseTexture9* pLastGlow =
            pBlurred ? D3DPtrOf<IDirect3DBaseTexture9>(pBlurred->GetColorTexture()) : nullptr;
        int n = 0;
        for (const D3D9DrawRecord& record : Log())
            n += IsDraw(record) && TargetName(record.RenderTarget) == "glow" && Binds(record, pLastGlow) ? 1
                                                                                                         : 0;
        return n;
    }

    CValueEffect* RecordLiquidEffect()
    {
        auto* pEffect = new CValueEffect(kLiquidParameters);
        m_pScene->m_pLiquidObject->SetEffect(pEffect);
        pEffect->Release();
        return pEffect;
    }

    DWORD DeviceState(D3DRENDERSTATETYPE state) const
    {
        DWORD value = 0xDEADBEEFu;
        D3DDevice()->GetRenderState(state, &value);
        return value;
    }
};

} // namespace level_load_test
