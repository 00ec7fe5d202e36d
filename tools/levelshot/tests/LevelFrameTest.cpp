// One frame of a level on the null device, read from the device's log: the scene copy is bound as
// the second render target for the background and the level layers (the wide lines' flushes unbind
// it while the lines draw), cleared with them, written in colour only by the background, still bound
// but written no more while the bodies' particles draw (one batch of work with the layers), and
// unbound before the jelly; the jelly goes over the
// depth grid when the map has a depth picture ("UseDepthJelly" 1) and through the particles
// otherwise (0). Runs in the build folder, where Data/ is.
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Effect_DX9.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsEffectResource.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3dx9/Effect/D3DXEffect.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/Scene/GameScene.h"
#include "testkit/TempDir.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/LevelShotParticles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr UINT kDepthGridVertices = 250 * 250;

class LevelFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = std::filesystem::current_path();
        std::filesystem::current_path(RE_BUILD_DIR);
        // What the level writes (its record, the shadow map) goes to folders of this test.
        setenv("XDG_DATA_HOME", (m_Folder.Path() / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_Folder.Path() / "cache").c_str(), 1);
    }
    void TearDown() override
    {
        m_Session.reset();
        std::filesystem::current_path(m_Previous);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CACHE_HOME");
    }

    // The sample event on the named map, its Drobbles dropped and settled, one frame logged; with a
    // confetti shape's name, its burst stands in the air in that frame.
    void DrawFrameOn(const char* pszMap, const char* pszShape = "")
    {
        TLevelShotOptions options;
        options.mapName = pszMap;
        options.shapeName = pszShape;
        // The burst is thrown 20 updates before the last of these: within the 10 run here.
        options.nUpdates = 25;
        options.bNullDevice = true;
        m_Session = std::make_unique<CLevelShotSession>(options);
        ASSERT_TRUE(m_Session->IsReady());
        CLevelShotParticles particles(options, *gGlobalGameManager, *m_Session->Scene());
        for (int i = 0; i < 10; ++i)
        {
            particles.BeforeUpdate(i);
            m_Session->RunUpdates(1);
        }
        D3D9TestClearDrawLog(Device());
        m_Session->DrawFrame();
        for (UINT i = 0; i < D3D9TestDrawLogSize(Device()); ++i)
            m_Log.push_back(*D3D9TestDrawLogEntry(Device(), i));
    }

    IDirect3DDevice9* Device() { return m_Session->Device().GetDeviceWrapper()->GetD3DDevice(); }

    IDirect3DSurface9* SceneCopy() const
    {
        CBaseRenderTarget* pCopy = gGlobalGameManager->GetRenderTarget(GAME_RT_SCENE_COPY);
        return pCopy ? D3DPtrOf<IDirect3DSurface9>(pCopy->GetColorSurface()) : nullptr;
    }

    float LiquidFloat(const char* pszName) const
    {
        CGameScene* pScene = m_Session->Scene();
        auto* pEffect = static_cast<CEffect_DX9*>(pScene->m_pLiquidObject->GetEffect());
        ID3DXEffect* pD3DX = D3DPtrOf<ID3DXEffect>(pEffect->GetWrapper());
        float value = -1.0f;
        pD3DX->GetFloatArray(pD3DX->GetParameterByName(nullptr, pszName), &value, 1);
        return value;
    }

    std::vector<std::size_t> BindsOfTargetOne() const
    {
        std::vector<std::size_t> binds;
        for (std::size_t i = 0; i < m_Log.size(); ++i)
        {
            if (m_Log[i].Kind == D3D9LogKind::SetRenderTarget && m_Log[i].RenderTargetIndex == 1)
                binds.push_back(i);
        }
        return binds;
    }

    // The records of the main layer pass with the scene copy bound: from its bind to its last unbind,
    // leaving out the wide lines' flushes, which unbind the copy for the lines and bind it again.
    std::vector<std::size_t> RecordsWithTheCopyBound(const std::vector<std::size_t>& binds) const
    {
        std::vector<std::size_t> records;
        bool bBound = false;
        for (std::size_t i = binds.front(); i < binds.back(); ++i)
        {
            if (m_Log[i].Kind == D3D9LogKind::SetRenderTarget && m_Log[i].RenderTargetIndex == 1)
                bBound = m_Log[i].RenderTarget != nullptr;
            else if (bBound)
                records.push_back(i);
        }
        return records;
    }

    // The draws from record `from` on that take their vertices from the buffer (any buffer: null).
    std::vector<const D3D9DrawRecord*> IndexedDrawsFrom(std::size_t from,
                                                        IDirect3DVertexBuffer9* pBuffer) const
    {
        std::vector<const D3D9DrawRecord*> draws;
        for (std::size_t i = from; i < m_Log.size(); ++i)
        {
            if (m_Log[i].Kind == D3D9LogKind::DrawIndexedPrimitive &&
                (!pBuffer || m_Log[i].Streams[0] == pBuffer))
                draws.push_back(&m_Log[i]);
        }
        return draws;
    }

    testkit::TempDir m_Folder;
    std::filesystem::path m_Previous;
    std::unique_ptr<CLevelShotSession> m_Session;
    std::vector<D3D9DrawRecord> m_Log;
};

TEST_F(LevelFrameTest, TheSceneCopyIsTheSecondTargetOfTheLayersOnly)
{
    DrawFrameOn("Sample.XML", "Star");
    ASSERT_NE(nullptr, SceneCopy());
    const std::vector<std::size_t> binds = BindsOfTargetOne();
    // Bound once and unbound at the end; in between only the wide lines' flushes unbind it and bind
    // the copy again.
    ASSERT_GE(binds.size(), 2u);
    ASSERT_EQ(0u, binds.size() % 2);
    for (std::size_t k = 0; k < binds.size(); ++k)
        EXPECT_EQ(k % 2 == 0 ? SceneCopy() : nullptr, m_Log[binds[k]].RenderTarget) << "bind " << k;

    // While it is bound: the clear of both targets, the background in colour only, then the layers.
    std::vector<const D3D9DrawRecord*> inside;
    for (std::size_t i : RecordsWithTheCopyBound(binds))
    {
        EXPECT_EQ(SceneCopy(), m_Log[i].ExtraRenderTargets[0]) << "record " << i;
        inside.push_back(&m_Log[i]);
    }
    ASSERT_GE(inside.size(), 3u);
    EXPECT_EQ(D3D9LogKind::Clear, inside[0]->Kind);
    EXPECT_EQ(static_cast<DWORD>(D3DCLEAR_TARGET), inside[0]->ClearFlags & D3DCLEAR_TARGET);
    EXPECT_EQ(0xFu, inside[1]->RenderStates[D3DRS_COLORWRITEENABLE1])
        << "the background writes the copy whole, its alpha as cleared";
    // The last record that writes the copy is a level layer's, writing all of it; the confetti's draws
    // after it write nothing there.
    std::size_t writes = inside.size();
    while (writes > 0 && inside[writes - 1]->RenderStates[D3DRS_COLORWRITEENABLE1] == 0)
        --writes;
    ASSERT_GT(writes, 1u);
    EXPECT_EQ(0xFu, inside[writes - 1]->RenderStates[D3DRS_COLORWRITEENABLE1])
        << "the level layers write all";
    EXPECT_LT(writes, inside.size()) << "the confetti draws with the copy bound";
    for (std::size_t i = 0; i < binds[0]; ++i)
        EXPECT_EQ(nullptr, m_Log[i].ExtraRenderTargets[0]) << "before the main layer pass, record " << i;
    for (std::size_t i = binds.back(); i < m_Log.size(); ++i)
        EXPECT_EQ(nullptr, m_Log[i].ExtraRenderTargets[0]) << "after the main layer pass, record " << i;
}

TEST_F(LevelFrameTest, AMapWithADepthPictureDrawsItsJellyOverTheDepthGridsPlaneInOneCell)
{
    const struct
    {
        const char* map;
        bool depth;
    } cases[] = {{"Cavern.XML", true}, {"Sample.XML", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.map);
        m_Log.clear();
        DrawFrameOn(c.map);
        CGameScene* pScene = m_Session->Scene();
        ASSERT_NE(nullptr, pScene);
        EXPECT_EQ(c.depth, pScene->m_pDepthObject != nullptr);
        ASSERT_NE(nullptr, pScene->m_pLiquidObject);
        ASSERT_NE(nullptr, pScene->m_pLiquidObject->GetEffect()) << "LiquidRender.fx loads";
        EXPECT_EQ(c.depth ? 1.0f : 0.0f, LiquidFloat("UseDepthJelly"));
        const std::vector<std::size_t> binds = BindsOfTargetOne();
        ASSERT_GE(binds.size(), 2u);
        if (c.depth)
        {
            // Over the depth grid's plane, one cell of its own, once for each row of squares the bodies'
            // heights reach.
            CWGraphicsVertexBuffer* pPlane = pScene->m_pLiquidObject->GetVertexBuffer();
            ASSERT_NE(nullptr, pPlane);
            const std::vector<const D3D9DrawRecord*> jelly =
                IndexedDrawsFrom(binds.back(), D3DPtrOf<IDirect3DVertexBuffer9>(pPlane));
            ASSERT_FALSE(jelly.empty()) << "the jelly after the layers";
            EXPECT_GE(pScene->m_HeightDrawn.DrawnRects().size(), jelly.size()) << "no more draws than rows";
            for (const D3D9DrawRecord* pDraw : jelly)
            {
                EXPECT_EQ(4u, pDraw->NumVertices);
                EXPECT_EQ(2u, pDraw->PrimitiveCount);
                EXPECT_EQ(static_cast<DWORD>(TRUE), pDraw->RenderStates[D3DRS_SCISSORTESTENABLE]);
            }
        }
        const std::vector<const D3D9DrawRecord*> after = IndexedDrawsFrom(binds.back(), nullptr);
        EXPECT_EQ(0, std::count_if(after.begin(), after.end(),
                                   [](const D3D9DrawRecord* pDraw)
                                   { return pDraw->NumVertices == kDepthGridVertices; }))
            << "no draw of the whole depth grid after the layers";
        if (c.depth)
        {
            // The depth layer keeps its own effect once the jelly is drawn, and holds no grid that
            // nothing draws.
            ASSERT_NE(nullptr, pScene->m_pDepthObject->GetEffect());
            EXPECT_STREQ("MainLayer_Depth.fx", pScene->m_pDepthObject->GetEffect()->GetName().c_str());
            EXPECT_EQ(0u, pScene->m_pDepthObject->GetVertexCount());
        }
        m_Session.reset();
    }
}

} // namespace
