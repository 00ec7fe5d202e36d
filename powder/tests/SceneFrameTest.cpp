// One frame of a loaded level in the null device's log: which target each pass fills and in what
// order, the states the level's layers are drawn with and the frame leaves behind, the masks behind a
// menu's still frame, the liquid's frame parameters and who draws the liquid. Passes are told apart
// by the colour target they draw into, so further targets bound beside it change nothing here.
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/App/GameSettings.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/tests/SceneFrameFixture.h"

namespace level_load_test
{
namespace
{

// Asks for clear targets so the masks start afresh, then reads the order in which targets are
// first touched. PassOrder lists a target once, at its first use, so later returns to it do not
// show. The height mask comes last before the back buffer.
TEST_F(SceneFrameTest, PassesFillTheirTargetsInOrderBeforeTheFrameIsComposed)
{
    CGameScene& scene = LoadWithADrobble();
    scene.m_bClearTargets = 1;
    RenderFrame();
    // The glow's downsample goes into the blur's first pass, which reads the glow straight: at the
    // level's spread the fetches that adds cost less than a pass of its own.
    EXPECT_EQ((std::vector<std::string>{"shadow", "paint", "glow", "blur work", "small glow", "height",
                                        "back buffer"}),
              PassOrder());
    // Cleared once a frame, the scene copy beside it.
    EXPECT_EQ(
        1,
        CountInto("back buffer", [](const D3D9DrawRecord& record)
                  { return record.Kind == D3D9LogKind::Clear && record.ExtraRenderTargets[0] != nullptr; }));
    // Together with the count above, this shows that the one clear of the back buffer is the one
    // that has the scene copy bound as a second target.
    EXPECT_EQ(1, CountInto("back buffer",
                           [](const D3D9DrawRecord& record) { return record.Kind == D3D9LogKind::Clear; }));
    // The composition starts from a cleared colour, depth and stencil.
    for (const D3D9DrawRecord& record : Log())
    {
        if (TargetName(record.RenderTarget) != "back buffer")
            continue;
        // The loop stops after the first record that goes to the back buffer, so a draw ahead of
        // the clear would fail here.
        ASSERT_EQ(D3D9LogKind::Clear, record.Kind);
        EXPECT_EQ(static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL),
                  record.ClearFlags);
        EXPECT_EQ(0u, record.Color);
        EXPECT_FLOAT_EQ(1.0f, record.Z);
        break;
    }
    // The Drobble is in the shadow and height masks, and drawn as liquid in the frame.
    EXPECT_GT(CountInto("shadow", IsParticleDraw), 0);
    EXPECT_GT(CountInto("height", IsParticleDraw), 0);
    EXPECT_GT(CountInto("back buffer", IsParticleDraw), 0);
}

TEST_F(SceneFrameTest, LayersAreComposedWithTheirBlendAndTheFrameLeavesPlainAlphaBlending)
{
    CGameScene& scene = LoadWithADrobble();
    // An effect without parameters still notes the techniques asked for by name, which is all this
    // test reads from it.
    auto* pClipOn = new CValueEffect({});
    scene.m_pClipOnObject->SetEffect(pClipOn);
    // The object holds its own reference, so the test gives up the one from new and can go on
    // using the pointer.
    pClipOn->Release();
    // Single step and a shifted world matrix are set so the checks at the end can see the frame
    // put them back.
    scene.m_bSingleStep = 1;
    scene.m_matWorld._41 = 5.0f;
    // While the level intro still covers the screen the main layer does not glow.
    m_pManager->m_fLevelIntroValue = 0.2f;
    RenderFrame();
    EXPECT_TRUE(LayerDraws(1, "glow").empty());
    m_pManager->m_fLevelIntroValue = 0.0f;
    // The log holds one frame at a time, so the draws read from here on belong to this frame, with
    // the intro gone.
    RenderFrame();

    const std::vector<D3D9DrawRecord> back = LayerDraws(0, "back buffer");
    ASSERT_FALSE(back.empty());
    // The back layer is opaque and leaves depth untouched, so whatever is drawn after it is not
    // hidden by its depth.
    EXPECT_EQ(FALSE, back[0].RenderStates[D3DRS_ALPHABLENDENABLE]);
    EXPECT_EQ(FALSE, back[0].RenderStates[D3DRS_ZWRITEENABLE]);
    EXPECT_EQ(static_cast<DWORD>(D3DCMP_LESSEQUAL), back[0].RenderStates[D3DRS_ZFUNC]);
    EXPECT_EQ(FALSE, back[0].RenderStates[D3DRS_ALPHATESTENABLE]);

    const std::vector<D3D9DrawRecord> main = LayerDraws(1, "back buffer");
    ASSERT_FALSE(main.empty());
    const auto& s = main[0].RenderStates;
    EXPECT_EQ(TRUE, s[D3DRS_ALPHABLENDENABLE]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLENDOP_ADD), s[D3DRS_BLENDOP]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_SRCALPHA), s[D3DRS_SRCBLEND]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_INVSRCALPHA), s[D3DRS_DESTBLEND]);
    // Alpha has its own blend, one plus one, so coverage adds up in the target while colour is
    // mixed by the source alpha.
    EXPECT_EQ(TRUE, s[D3DRS_SEPARATEALPHABLENDENABLE]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLENDOP_ADD), s[D3DRS_BLENDOPALPHA]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_ONE), s[D3DRS_SRCBLENDALPHA]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_ONE), s[D3DRS_DESTBLENDALPHA]);
    EXPECT_EQ(TRUE, s[D3DRS_ALPHATESTENABLE]);
    EXPECT_EQ(static_cast<DWORD>(D3DCMP_GREATEREQUAL), s[D3DRS_ALPHAFUNC]);
    // Alpha 0 and 1 out of 255 are dropped. As this layer writes depth, its empty parts would
    // otherwise hide what is drawn behind them later.
    EXPECT_EQ(2u, s[D3DRS_ALPHAREF]);
    EXPECT_EQ(TRUE, s[D3DRS_ZWRITEENABLE]);

    // The main layer also glows: added into the glow image at Detail 1.
    const std::vector<D3D9DrawRecord> glow = LayerDraws(1, "glow");
    ASSERT_FALSE(glow.empty());
    EXPECT_EQ(TRUE, glow[0].RenderStates[D3DRS_ALPHABLENDENABLE]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_SRCALPHA), glow[0].RenderStates[D3DRS_SRCBLEND]);
    // The destination keeps its full weight, so the layer brightens the glow image and does not
    // cover it.
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_ONE), glow[0].RenderStates[D3DRS_DESTBLEND]);
    EXPECT_EQ(FALSE, glow[0].RenderStates[D3DRS_SEPARATEALPHABLENDENABLE]);

    // These states are read from the device after the frame, so they are what the next drawing
    // code inherits: plain alpha blending, no separate alpha blend and no alpha test.
    EXPECT_EQ(TRUE, DeviceState(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(static_cast<DWORD>(D3DBLENDOP_ADD), DeviceState(D3DRS_BLENDOP));
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_SRCALPHA), DeviceState(D3DRS_SRCBLEND));
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_INVSRCALPHA), DeviceState(D3DRS_DESTBLEND));
    EXPECT_EQ(FALSE, DeviceState(D3DRS_SEPARATEALPHABLENDENABLE));
    EXPECT_EQ(FALSE, DeviceState(D3DRS_ALPHATESTENABLE));
    EXPECT_EQ(0u, DeviceState(D3DRS_ALPHAREF));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(identity, scene.m_matWorld);
    // Both requests hold for one frame and are used up by drawing it.
    EXPECT_EQ(0, scene.m_bRefreshMasks);
    EXPECT_EQ(0, scene.m_bSingleStep);
    ASSERT_FALSE(pClipOn->techniques.empty());
    EXPECT_EQ("Liquid", pClipOn->techniques.back());
}

TEST_F(SceneFrameTest, TheFrameUnbindsTheSecondColourTarget)
{
    LoadWithADrobble();
    RenderFrame();
    // In Direct3D 9 a slot without a target gives back null, while a bound one comes with a
    // reference the caller has to release. A target left here would be written by later draws too.
    IDirect3DSurface9* pSecond = nullptr;
    D3DDevice()->GetRenderTarget(1, &pSecond);
    EXPECT_EQ(nullptr, pSecond);
    if (pSecond)
        pSecond->Release();
}

struct TMaskCase
{
    const char* pszName;
    bool bStillFrame;
    int bRefresh;
    std::uint32_t nDetail;
    // Asks for the targets to be wiped. It is a request for one frame, so the second frame of a
    // case no longer sees it.
    int bClearTargets;
    // Whether shadow and paint get records of any kind. At Detail 0 a clear alone counts, though
    // no body is drawn.
    bool bMasks;
};

// Behind the pause menu's still frame the masks keep what they held, unless a refresh is asked for;
// the glow and height passes always run. At Detail 0 the masks are only cleared, and only on request.
constexpr TMaskCase kMaskCases[] = {
    {"no menu", false, 0, 1, 1, true},     {"no menu, refreshed", false, 1, 1, 1, true},
    {"still frame", true, 0, 1, 1, false}, {"still frame, refreshed", true, 1, 1, 1, true},
    {"Detail 0", false, 0, 0, 0, false},   {"Detail 0, clear asked for", false, 0, 0, 1, true},
};

TEST_F(SceneFrameTest, BehindAMenusStillFrameTheMasksAreDrawnOnlyWhenRefreshed)
{
    for (const TMaskCase& c : kMaskCases)
    {
        SCOPED_TRACE(c.pszName);
        // The detail is set before the level is loaded, and each case loads its own scene, so
        // flags from the case before do not carry over.
        gGameSettings.Detail = c.nDetail;
        CGameScene& scene = LoadWithADrobble();
        // The test frees the manager's present menu before putting its own in place; the next
        // round frees that one in the same way, so it is made with new.
        delete m_pManager->m_pGameMenu;
        m_pManager->m_pGameMenu = new CStillFrameMenu(c.bStillFrame ? scene.m_pSparkle : nullptr);
        scene.m_bClearTargets = c.bClearTargets;
        scene.m_bRefreshMasks = c.bRefresh;
        RenderFrame();
        // The expected value covers both masks: they are drawn together or left alone together.
        EXPECT_EQ(c.bMasks, RecordsInto("shadow") > 0);
        EXPECT_EQ(c.bMasks, RecordsInto("paint") > 0);
        EXPECT_EQ(c.bMasks && c.nDetail != 0, CountInto("shadow", IsParticleDraw) > 0)
            << "the bodies' shadow";
        EXPECT_GT(RecordsInto("glow"), 0);
        EXPECT_GT(RecordsInto("height"), 0);
        EXPECT_EQ(0, scene.m_bRefreshMasks);
        // The next frame behind the same menu is not refreshed again, and a clear is done once.
        RenderFrame();
        // In the second frame refresh and clear are both used up. What is left is the plain rule:
        // the shadow is drawn at Detail 1 without a still frame, and not touched otherwise.
        EXPECT_EQ(!c.bStillFrame && c.nDetail != 0, RecordsInto("shadow") > 0);
    }
}

// Records that clear the target.
bool IsClear(const D3D9DrawRecord& record)
{
    return record.Kind == D3D9LogKind::Clear;
}

TEST_F(SceneFrameTest, PaintAccumulatesAndGlowTrailsFromTheSecondFrameOn)
{
    CGameScene& scene = LoadWithADrobble();
    ASSERT_EQ(1, scene.m_bClearTargets) << "a new level starts from clear targets";
    RenderFrame();
    EXPECT_GT(CountInto("paint", IsClear), 0);
    EXPECT_GT(CountInto("glow", IsClear), 0);
    // The trail is last frame's blurred glow, drawn into the new glow image. In a frame that
    // clears its targets there is nothing worth carrying over, so the trail is left out.
    EXPECT_EQ(0, TrailDraws()) << "no trail is drawn into a glow the clear wipes";
    // Two frames are run, so the rule is seen to hold beyond the one straight after the clear.
    for (int i = 0; i < 2; ++i)
    {
        PrepareFrame();
        RenderFrame();
        EXPECT_EQ(0, CountInto("paint", IsClear)) << "paint accumulates";
        EXPECT_EQ(0, CountInto("glow", IsClear)) << "the glow keeps last frame's trail";
        EXPECT_GT(TrailDraws(), 0);
    }
    // A device reset asks for clear targets once more.
    scene.PauseEffects();
    // Pausing and resuming stands for the device reset. What the targets held is not to be built
    // upon after it, so the next frame starts with a clear, and the one after that accumulates
    // again.
    scene.ResumeEffects();
    PrepareFrame();
    RenderFrame();
    EXPECT_GT(CountInto("paint", IsClear), 0);
    RenderFrame();
    EXPECT_EQ(0, CountInto("paint", IsClear));
}

TEST_F(SceneFrameTest, AClearAskedForBehindAStillFrameWaitsForTheMasks)
{
    CGameScene& scene = LoadWithADrobble();
    auto* pMenu = new CStillFrameMenu(scene.m_pSparkle);
    delete m_pManager->m_pGameMenu;
    m_pManager->m_pGameMenu = pMenu;
    // The new level still asks for clear targets. Without a refresh the still frame skips the
    // masks, and the request has to survive that frame.
    scene.m_bRefreshMasks = 0;
    RenderFrame();
    // The paint gets no record at all, not even the clear.
    EXPECT_EQ(0, RecordsInto("paint"));
    delete m_pManager->m_pGameMenu;
    // The scene also draws with no menu manager set, and then the masks run again.
    m_pManager->m_pGameMenu = nullptr;
    RenderFrame();
    EXPECT_GT(CountInto("paint", IsClear), 0) << "the paint left from before the menu is cleared now";
}

TEST_F(SceneFrameTest, FullSlicesAreCopiedAndDrawnWithinTheirBuffers)
{
    CGameScene& scene = LoadWithADrobble();
    CParticleSystem& particles = *scene.m_pParticles;
    for (int t = 0; t < particles.GetTypeCount(); ++t)
    {
        // Allocation returns a negative index once a type's slice is full, so the loop takes
        // whatever records are left beside those the Drobble already uses.
        for (int nIndex = particles.AllocateParticle(t); nIndex >= 0; nIndex = particles.AllocateParticle(t))
        {
            TParticle* p = particles.GetRecord(nIndex);
            ASSERT_NE(nullptr, p);
            // The index modulo 97 spreads the particles along the bottom edge, from 0 to 96 units
            // right of the left border.
            p->m_vPos = D3DXVECTOR3(scene.m_fLeft + static_cast<float>(nIndex % 97), scene.m_fBottom, 0.0f);
            p->m_fSize = 4.0f;
            p->m_fLife = 1.0f;
            p->m_Color = 0xFFFFFFFFu;
        }
    }
    particles.FillVertexBuffers();
    for (int t = 0; t < particles.GetTypeCount(); ++t)
    {
        const CBaseParticleType& slice = particles.GetSlice(t);
        // With each record in use, the count to draw has to equal the capacity: one less would
        // drop a particle, one more would read past the slice.
        EXPECT_EQ(static_cast<std::uint32_t>(slice.m_nCapacity), slice.m_nDrawCount) << t;
    }
    RenderFrame();
    EXPECT_GT(CountInto("back buffer", IsParticleDraw), 0);
}

TEST_F(SceneFrameTest, WithADepthMapTheDepthGridDrawsTheLiquidInsteadOfTheParticles)
{
    // The round without the map has to come first, because the file written for the second would
    // be found by a later load.
    for (const bool bDepth : {false, true})
    {
        SCOPED_TRACE(bDepth ? "with Level_Depth.dds" : "without");
        if (bDepth)
            Write("Data/Maps/Test/Level_Depth.dds", SolidDds(8, 8, 0xFF808080u));
        CGameScene& scene = LoadWithADrobble();
        ASSERT_EQ(bDepth, scene.m_pDepthObject != nullptr);
        // The recording effect replaces the liquid object's own, so it can be set only after the
        // level has been loaded.
        CValueEffect* pLiquid = RecordLiquidEffect();
        // The grid is drawn with the liquid's effect, so its own is kept here to compare after the
        // frame.
        CBaseEffect* pDepthOwn = bDepth ? scene.m_pDepthObject->GetEffect() : nullptr;
        RenderFrame();

        EXPECT_EQ((std::vector<float>{bDepth ? 1.0f : 0.0f}), pLiquid->floats["UseDepthJelly"]);
        EXPECT_EQ(bDepth ? 0 : 1, CountInto("back buffer", IsParticleDraw) > 0 ? 1 : 0)
            << "particle pass 5 draws the liquid only without a depth grid";
        // The recorder's journal holds a Begin when something was drawn with the liquid effect,
        // which without a depth grid must not happen.
        const bool bDrawnWithLiquid =
            std::find(pLiquid->journal.begin(), pLiquid->journal.end(), "Begin") != pLiquid->journal.end();
        EXPECT_EQ(bDepth, bDrawnWithLiquid);
        if (bDepth)
        {
            // The grid takes its base picture from the height target, which the frame has to fill
            // beforehand.
            EXPECT_EQ(scene.m_pHeightTarget->GetTexture(), pLiquid->textureHandles["BaseTexture"]);
            EXPECT_EQ(pDepthOwn, scene.m_pDepthObject->GetEffect()) << "the grid gets its own effect back";
        }
    }
}

TEST_F(SceneFrameTest, TheLiquidGetsTheFramesParameters)
{
    CGameScene& scene = LoadWithADrobble();
    CValueEffect* pLiquid = RecordLiquidEffect();
    RenderFrame();
    EXPECT_EQ((std::vector<float>{0.2f}), pLiquid->floats["UVStep"]);
    const D3DVIEWPORT9& viewport = m_pManager->m_Viewport;
    // Half a pixel in texture coordinates: for a viewport 1280 wide, 0.5 / 1280 = 0.00039.
    EXPECT_EQ((std::vector<float>{0.5f / static_cast<float>(viewport.Width),
                                  0.5f / static_cast<float>(viewport.Height)}),
              pLiquid->floats["Resolution"]);
    const CGraphicsLayer& main = *scene.m_Layers[1];
    const D3DXVECTOR3 c = main.GetCenter();
    const D3DXVECTOR3 h = main.GetHalfSize();
    // Layers are kept as centre and half size, while the effect wants corner and full size. With
    // centre 400 and half size 300 that is 400 - 300 = 100 and 2 * 300 = 600.
    EXPECT_EQ((std::vector<float>{c.x - h.x, c.y - h.y, c.z - h.z}), pLiquid->floats["FrontLayerCorner"]);
    EXPECT_EQ((std::vector<float>{2 * h.x, 2 * h.y, 2 * h.z}), pLiquid->floats["FrontLayerSize"]);
    EXPECT_EQ(scene.m_pShadowTarget->GetTexture(), pLiquid->textureHandles["BWTexture"]);
    EXPECT_EQ(scene.m_pPaintTarget->GetTexture(), pLiquid->textureHandles["PaintTexture"]);
    EXPECT_EQ(main.GetTexture(), pLiquid->textureHandles["MainLayer"]);
    EXPECT_EQ(scene.m_pNormalMap, pLiquid->textureHandles["MainLayerNormal"]);
    // The liquid reads the scene from the copy, since Direct3D 9 does not define sampling a
    // texture that is the current render target.
    EXPECT_EQ(m_pManager->GetRenderTarget(GAME_RT_SCENE_COPY)->GetTexture(),
              pLiquid->textureHandles["Background"]);
    EXPECT_EQ("SM3Technique", pLiquid->technique);
}

struct TBrightnessCase
{
    float fBrightness;
    // The brightness limited to 0..1: 1.3 gives 1 and -0.2 gives 0, while 0.5 and 1.0 pass
    // unchanged.
    float fScale;
};

constexpr TBrightnessCase kBrightness[] = {{1.3f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};

TEST_F(SceneFrameTest, TheScenesBrightnessIsClampedIntoEveryScaleColour)
{
    CGameScene& scene = LoadWithADrobble();
    // One recorder serves all cases, because a new frame's value replaces the one stored under the
    // same parameter.
    CValueEffect* pLiquid = RecordLiquidEffect();
    for (const TBrightnessCase& c : kBrightness)
    {
        SCOPED_TRACE(c.fBrightness);
        m_pManager->m_fSceneBrightness = c.fBrightness;
        RenderFrame();
        // Brightness scales red, green and blue; alpha stays 1, so a dark scene does not turn
        // transparent.
        const D3DXVECTOR4 expected(c.fScale, c.fScale, c.fScale, 1.0f);
        EXPECT_EQ((std::vector<float>{c.fScale, c.fScale, c.fScale, 1.0f}), pLiquid->floats["ScaleColor"]);
        // The scene keeps three copies of this colour, and they have to agree with each other and
        // with the value the effect was given.
        EXPECT_EQ(expected, scene.m_vScaleColor);
        EXPECT_EQ(expected, scene.m_vBackScale);
        EXPECT_EQ(expected, scene.m_vLayerScale);
    }
}

} // namespace
} // namespace level_load_test
