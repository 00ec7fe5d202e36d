// Interface layers: the pool and the tree, pixel placements on the 16:9 and 16:10 screens, the
// animation's overshoot and its restart, clip segments on the sample front-end clip, and what a draw
// asks of the device and the effect (null device).
#include "powder/GUI/GUILayer.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/GUI/GameMenu.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/graphics/RecordingEffect.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
using gui_test::GUITest;

// Keeps every value set through its parameters as it stood when each draw began.
class CDrawEffect final : public testkit::RecordingEffect
{
public:
    CDrawEffect()
        : RecordingEffect({"BaseTexture", "World", "ScaleColor", "TLMatrix", "MaskTexture", "MaskBase",
                           "MaskCorner", "MaskSize"})
    {
    }
    int SetFloat2(D3DXHANDLE parameter, const float* p) override
    {
        // A null handle stores nothing and returns 0. Otherwise the handle is the key of the map,
        // which the tests read back by parameter name.
        if (parameter)
            floats[parameter] = {p[0], p[1]};
        return parameter ? 1 : 0;
    }
    int SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* p) override
    {
        if (parameter && p)
            floats[parameter] = {p->x, p->y, p->z, p->w};
        return parameter ? 1 : 0;
    }
    int Begin(UINT* pPasses, DWORD flags) override
    {
        // Copies the whole map before the draw goes on, because the values may be set back once
        // the draw is over and would then be lost to the test.
        atDraw.push_back(floats);
        // A mask that was never set is recorded as null, the same as one that was taken away.
        masksAtDraw.push_back(textureHandles["MaskTexture"]);
        return RecordingEffect::Begin(pPasses, flags);
    }
    // One entry for each Begin, in draw order, so atDraw[2] and masksAtDraw[2] belong to the third
    // draw.
    std::vector<std::map<std::string, std::vector<float>>> atDraw;
    std::vector<CTextureHandle*> masksAtDraw;
};

// The layer's quad edges in normalised units: left, right, bottom, top.
struct TEdges
{
    float left, right, bottom, top;
};

// Two opposite corners are enough for an upright quad: corner 0 gives left and bottom, corner 2
// gives right and top. In these units y grows upward.
TEdges EdgesOf(const CGUILayer& layer)
{
    const CTextObject* pObject = layer.GetRenderObject();
    const D3DXVECTOR3 c0 = pObject->GetCorner(0);
    const D3DXVECTOR3 c2 = pObject->GetCorner(2);
    return {c0.x, c2.x, c0.y, c2.y};
}

TEST(GUILayerPool, AFullPoolGivesNullAndAParentFreesEachChildOnce)
{
    // Layers may already be in use when the test starts, so every count below is taken relative to
    // this one.
    const int before = CGUILayer::PoolUsedCount();
    std::vector<CGUILayer*> layers;
    while (CGUILayer* pLayer = CGUILayer::Create())
        layers.push_back(pLayer);
    EXPECT_EQ(kGUILayerPoolSize, before + static_cast<int>(layers.size()));
    EXPECT_EQ(nullptr, CGUILayer::Create()) << "a full pool stays full";
    CGUILayer::Destroy(layers.back());
    layers.pop_back();
    // The new layer goes back into the vector, so the loop below frees it with the others.
    EXPECT_NE(nullptr, layers.emplace_back(CGUILayer::Create())) << "a freed record is taken again";
    for (CGUILayer* pLayer : layers)
        CGUILayer::Destroy(pLayer);
    // The tree part counts from the same base, so it must not start with layers left over from the
    // filling.
    ASSERT_EQ(before, CGUILayer::PoolUsedCount());

    // A parent, two children and a grandchild: the first child goes alone and leaves its parent's
    // list; then the parent takes the rest down with it, each once.
    CGUILayer* pParent = CGUILayer::Create();
    CGUILayer* pFirst = pParent->AddChild(CGUILayer::Create());
    CGUILayer* pSecond = pParent->AddChild(CGUILayer::Create());
    pSecond->AddChild(CGUILayer::Create());
    // The parent, its two children and the grandchild make four.
    EXPECT_EQ(before + 4, CGUILayer::PoolUsedCount());
    CGUILayer::Destroy(pFirst);
    // Had the freed child stayed in the list, destroying the parent would reach its record a
    // second time.
    ASSERT_EQ(1, pParent->GetChildCount());
    EXPECT_EQ(pSecond, pParent->GetChild(0));
    CGUILayer::Destroy(pParent);
    EXPECT_EQ(before, CGUILayer::PoolUsedCount());
}

class GUILayerTest : public GUITest
{
};

TEST_F(GUILayerTest, PixelPlacementsMeetTheirAnchoredEdgesOnWideAndTallerScreens)
{
    // "LevelRect.dds" is 128 x 64; the menus' letterbox is 16:10 at most, so a 16:10 screen shows
    // 800 pixel rows and a 16:9 one its 720.
    const struct
    {
        UINT height;
        int anchors;
        // When set, px and py place the middle of the quad instead of its edges.
        int centred;
        int px;
        int py;
    } cases[] = {
        {720, 0, 0, 10, 20},
        {720, GUIANCHOR_RIGHT, 0, 10, 20},
        {720, GUIANCHOR_BOTTOM, 0, 10, 20},
        {720, GUIANCHOR_RIGHT | GUIANCHOR_BOTTOM, 0, 0, 0},
        {720, 0, 1, 640, 360},
        {800, 0, 0, 10, 20},
        {800, GUIANCHOR_RIGHT | GUIANCHOR_BOTTOM, 0, 30, 40},
        {800, 0, 1, 100, 50},
    };
    for (const auto& c : cases)
    {
        // The viewport is changed before the layer is placed, since the size of a pixel in
        // normalised units depends on it.
        Manager().m_Viewport = D3DVIEWPORT9{0, 0, 1280, c.height, 0.0f, 1.0f};
        CGUILayer* pLayer = CGUILayer::Create();
        pLayer->SetTexture(GUITexture("LevelRect.dds"));
        // The quad gets its size from the picture, so without one the edges below would mean
        // nothing.
        ASSERT_NE(nullptr, pLayer->m_pTexture);
        pLayer->SetPixelPosition(c.px, c.py, 1.0f, c.anchors, c.centred);
        const TEdges e = EdgesOf(*pLayer);
        const float h = static_cast<float>(c.height);
        // The screen is 2 units across, so one of its 1280 pixels is 0.0015625 wide and the 128
        // pixel picture 0.2. The 64 rows are about 0.178 high on 720 rows and 0.16 on 800.
        const float unitX = 2.0f / 1280.0f;
        const float unitY = 2.0f / h;
        SCOPED_TRACE(testing::Message()
                     << "height " << c.height << " anchors " << c.anchors << " centred " << c.centred);
        EXPECT_NEAR(128.0f * unitX, e.right - e.left, 1e-4f);
        EXPECT_NEAR(64.0f * unitY, e.top - e.bottom, 1e-4f);
        if (c.centred)
        {
            // The centre (100, 50) on 800 rows lands at x = -1 + 0.15625 = -0.84375 and y = 1 -
            // 0.125 = 0.875.
            EXPECT_NEAR(-1.0f + c.px * unitX, (e.left + e.right) / 2.0f, 1e-4f);
            EXPECT_NEAR(1.0f - c.py * unitY, (e.top + e.bottom) / 2.0f, 1e-4f);
        }
        else
        {
            if (c.anchors & GUIANCHOR_RIGHT)
            {
                // An anchored offset counts outward from its edge.
                EXPECT_NEAR(1.0f + c.px * unitX, e.right, 1e-4f);
            }
            else
            {
                EXPECT_NEAR(-1.0f + c.px * unitX, e.left, 1e-4f);
            }
            if (c.anchors & GUIANCHOR_BOTTOM)
            {
                // With py 40 on 800 rows the bottom edge lies at -1 - 40 x 0.0025 = -1.1, below
                // the screen's edge.
                EXPECT_NEAR(-1.0f - c.py * unitY, e.bottom, 1e-4f);
            }
            else
            {
                // Rows count downward while y grows upward, hence the minus: row 20 of 720 puts
                // the top edge at about 0.944.
                EXPECT_NEAR(1.0f - c.py * unitY, e.top, 1e-4f);
            }
        }
        CGUILayer::Destroy(pLayer);
    }
}

TEST_F(GUILayerTest, APlacementAskedAgainLandsWhereAFreshOneDoesWhateverChangedInBetween)
{
    // A placement repeated with nothing changed is not worked out again; anything that moved the
    // layer, changed its screen or its picture in between must still be put right by the repeat.
    const struct
    {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and are handed all that they
        // change.
        void (*change)(CGUILayer& layer, CGameManager& manager, CTextureHandle* pOther);
    } cases[] = {
        {"nothing", [](CGUILayer&, CGameManager&, CTextureHandle*) {}},
        {"moved elsewhere",
         [](CGUILayer& layer, CGameManager&, CTextureHandle*) { layer.SetPixelCentre(100, 100, 2.0f); }},
        {"half way through an animation",
         [](CGUILayer& layer, CGameManager& manager, CTextureHandle*)
         {
             layer.AnimateToPixelCentre(900, 500, 0.5f, 1.0f);
             // Twenty updates are a third of a second out of one, so the layer is still moving
             // when the placement is repeated, and the repeat must also stop the animation.
             for (int i = 0; i < 20; ++i)
             {
                 manager.m_fFrameStep = 1.0f / 60.0f;
                 layer.Update();
             }
         }},
        {"a taller screen", [](CGUILayer&, CGameManager& manager, CTextureHandle*)
         { manager.m_Viewport = D3DVIEWPORT9{0, 0, 1280, 800, 0.0f, 1.0f}; }},
        {"a picture of another size",
         [](CGUILayer& layer, CGameManager&, CTextureHandle* pOther) { layer.SetTexture(pOther); }},
        {"the quad scaled by hand",
         [](CGUILayer& layer, CGameManager&, CTextureHandle*)
         {
             // This goes to the text object directly, past the layer's own placement methods. A
             // repeat that compared only the arguments of the last placement would leave the quad
             // three times too large.
             CTextObject* pObject = layer.GetRenderObject();
             pObject->m_fScale *= 3.0f;
             pObject->SetPosition(pObject->m_vPosition, nullptr);
         }},
    };
    CTextureHandle* pOther = GUITexture("SmallMonitor_Matte.dds");
    ASSERT_NE(nullptr, pOther);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const int centred : {0, 1})
        {
            // Set again in each round, because the taller screen row leaves 800 rows behind.
            Manager().m_Viewport = D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f};
            CGUILayer* pLayer = CGUILayer::Create();
            pLayer->SetTexture(GUITexture("LevelRect.dds"));
            pLayer->SetPixelPosition(40, 30, 1.5f, GUIANCHOR_RIGHT, centred);
            c.change(*pLayer, Manager(), pOther);
            // The arguments are exactly those of the first placement; only then could the work be
            // skipped.
            pLayer->SetPixelPosition(40, 30, 1.5f, GUIANCHOR_RIGHT, centred);

            // The same picture on the same screen, placed once.
            CGUILayer* pFresh = CGUILayer::Create();
            // Takes the picture the layer has now, so in the row that swaps pictures both quads
            // have the size of the new one.
            pFresh->SetTexture(pLayer->m_pTexture);
            pFresh->SetPixelPosition(40, 30, 1.5f, GUIANCHOR_RIGHT, centred);
            const TEdges got = EdgesOf(*pLayer);
            const TEdges want = EdgesOf(*pFresh);
            EXPECT_FLOAT_EQ(want.left, got.left) << "centred " << centred;
            EXPECT_FLOAT_EQ(want.right, got.right) << "centred " << centred;
            EXPECT_FLOAT_EQ(want.bottom, got.bottom) << "centred " << centred;
            EXPECT_FLOAT_EQ(want.top, got.top) << "centred " << centred;
            // A layer still animating could match the edges here and yet drift off at its next
            // update.
            EXPECT_EQ(0, pLayer->m_bAnimating);
            CGUILayer::Destroy(pFresh);
            CGUILayer::Destroy(pLayer);
        }
    }
}

TEST_F(GUILayerTest, AnAnimationOvershootsByOnePercentThenEndsExactlyAndARestartKeepsItsSpeed)
{
    CGUILayer* pLayer = TextureLayer("LevelRect.dds", 100, 100);
    ASSERT_NE(nullptr, pLayer);
    // Kept before the animation starts, because the overshoot is measured along the way from here
    // to the target.
    const D3DXVECTOR3 start = pLayer->GetRenderCentre();
    // 0.75 s: the overshoot key lies at 0.6 s, 36 updates in.
    pLayer->AnimateToPixelCentre(300, 200, 2.0f, 0.75f);
    // The last key is the exact end of the move; the keys are filled by the call above, so it is
    // read after it.
    const D3DXVECTOR3 target = pLayer->m_vPosKey[2];
    for (int i = 0; i < 36; ++i)
    {
        Step();
        pLayer->Update();
    }
    const D3DXVECTOR3 over = pLayer->GetRenderCentre();
    // One percent of the way beyond the target: the move from 100 to 300 pixels reaches 302
    // across, and the one from 100 to 200 reaches 201 down.
    EXPECT_NEAR(target.x + 0.01f * (target.x - start.x), over.x, 1e-4f);
    EXPECT_NEAR(target.y + 0.01f * (target.y - start.y), over.y, 1e-4f);
    // The scale overshoots in the same way: from 1 to 2 it reaches 2.01.
    EXPECT_NEAR(2.0f + 0.01f * (2.0f - 1.0f), pLayer->m_fScale, 1e-4f);
    // Nine more updates reach 0.75 s; the other three make sure that rounding in the summed time
    // does not leave the animation unfinished.
    for (int i = 0; i < 12; ++i)
    {
        Step();
        pLayer->Update();
    }
    EXPECT_FALSE(pLayer->m_bAnimating);
    // Compared without a tolerance: at the end the layer must stand on the key itself, not merely
    // close to it.
    EXPECT_EQ(target.x, pLayer->GetRenderCentre().x);
    EXPECT_EQ(target.y, pLayer->GetRenderCentre().y);
    EXPECT_EQ(2.0f, pLayer->m_fScale);

    // Half-way through a move, a new target: the first step after the restart goes on at the speed the
    // layer had, where a start from rest would barely move.
    pLayer->AnimateToPixelCentre(900, 200, 2.0f, 1.0f);
    float lastStep = 0.0f;
    // A third of the way through the second, so the layer is well under way when it is given the
    // new target.
    for (int i = 0; i < 20; ++i)
    {
        const float before = pLayer->GetRenderCentre().x;
        Step();
        pLayer->Update();
        // Ends up as the distance covered in the last update, which serves as the layer's speed
        // before the restart.
        lastStep = pLayer->GetRenderCentre().x - before;
    }
    // With a layer at rest the tolerance below would shrink to nothing and the comparison would
    // say nothing about speed.
    ASSERT_GT(lastStep, 0.0f);
    pLayer->AnimateToPixelCentre(1200, 200, 2.0f, 1.0f);
    const float before = pLayer->GetRenderCentre().x;
    Step();
    pLayer->Update();
    // The curve to the new target bends differently, so one step may differ by up to 15 percent of
    // the last one.
    EXPECT_NEAR(lastStep, pLayer->GetRenderCentre().x - before, 0.15f * lastStep);
    CGUILayer::Destroy(pLayer);
}

class GUILayerSegmentTest : public GUITest
{
protected:
    void SetUp() override
    {
        // Failed assertions in the base SetUp only return from it; this check ends the derived one
        // too, before it uses a world that did not start.
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        Menu().LoadAssets();
        // Read after LoadAssets, and only borrowed: the tests do not destroy it.
        root = Menu().m_pFrontRoot;
        ASSERT_NE(nullptr, root);
        ASSERT_NE(nullptr, root->m_pVideo);
    }
    void Run(int nUpdates)
    {
        for (int i = 0; i < nUpdates; ++i)
        {
            // Step sets the frame step and must come before the layer's update in each round.
            Step();
            root->Update();
        }
    }
    // Works from the layer's own time, not from the time the clip itself stands at.
    int Frame() const { return root->m_pVideo->TimeToFrame(root->m_fTime); }
    CGUILayer* root = nullptr;
};

TEST_F(GUILayerSegmentTest, ASegmentHoldsAtItsStartThenPlaysToTheNextMarker)
{
    root->PlayVideoSegment(5, 0);
    EXPECT_TRUE(root->m_bHalted);
    EXPECT_EQ(5, root->GetCurrentVideoSegment());
    // Ten updates pass without moving the layer, since a halted segment does not run on its own.
    Run(10);
    EXPECT_EQ(255, Frame()) << "held at the segment start";
    EXPECT_FLOAT_EQ(root->m_pVideo->FrameToTime(295), root->m_fEndTime) << "its end is marker 6";
    root->PlayToNextMarker(0);
    // Between two markers the layer belongs to no segment, which reads as -1.
    EXPECT_EQ(-1, root->GetCurrentVideoSegment());
    // Two seconds for the 40 frames from 255 to 295; the updates left over show that the layer
    // stays at the marker.
    Run(120);
    EXPECT_FALSE(root->m_bPlaying);
    EXPECT_EQ(6, root->GetCurrentVideoSegment()) << "halted at marker 6";
    EXPECT_EQ(295, Frame());
}

TEST_F(GUILayerSegmentTest, AClipPlayedToItsEndHasFinishedAndALoopNeverDoes)
{
    root->PlayVideo(0, 0);
    root->SetVideoSegmentEnd(99, 0);
    EXPECT_EQ(root->m_pVideo->GetDuration(), root->m_fEndTime) << "a marker past the list selects the end";
    // One update for each sixtieth of a second of the clip, with ten to spare for rounding.
    const int wholeClip = static_cast<int>(root->m_pVideo->GetDuration() * 60.0f) + 10;
    Run(wholeClip);
    EXPECT_FALSE(root->m_bPlaying);
    EXPECT_EQ(-1, root->GetCurrentVideoSegment()) << "finished, not halted";

    root->PlayVideo(1, 0);
    // A loop gets an end time that is never reached, so the test that stops a single run cannot
    // stop it.
    EXPECT_EQ(FLT_MAX, root->m_fEndTime);
    Run(wholeClip);
    EXPECT_TRUE(root->m_bPlaying);
    // After as many updates as the whole clip needs, the time has wrapped round to lie inside the
    // clip again.
    EXPECT_LT(root->m_pVideo->GetTime(), root->m_pVideo->GetDuration());
}

TEST_F(GUILayerSegmentTest, RangeTestsFollowTheFrameAndIndicesPastTheListsDoNothing)
{
    // Segment 5 ranges over frames 250 to 260 with its marker at 255.
    const struct
    {
        // The rows stand at the edges: 249 is in neither range, 250 only in the second, and the
        // marker frame 255 in both. At 260 the first range still answers yes although the frame
        // already counts as outside.
        int frame;
        int inRange;
        int inRangeB;
        int outside;
    } cases[] = {{249, 0, 0, 1}, {250, 0, 1, 0}, {255, 1, 1, 0}, {259, 1, 0, 0}, {260, 1, 0, 1}};
    CVideoWrapper& video = *root->m_pVideo;
    for (const auto& c : cases)
    {
        // Aims at the middle of the frame, for example 249.5 frames for frame 249, so rounding
        // cannot land on a neighbour.
        video.SetTime((static_cast<float>(c.frame) + 0.5f) * video.GetDuration() /
                      static_cast<float>(video.GetFrameCount()));
        EXPECT_EQ(c.frame, root->GetRangeFrame());
        EXPECT_EQ(c.inRange, root->IsInMarkedRange()) << c.frame;
        EXPECT_EQ(c.inRangeB, root->IsInMarkedRangeB()) << c.frame;
        EXPECT_EQ(c.outside, root->IsOutsideMarkedRanges()) << c.frame;
    }
    // An index past the list must leave both the time and the halt as they were.
    const float time = root->m_fTime;
    root->PlayVideoSegment(13, 0);
    EXPECT_EQ(time, root->m_fTime);
    EXPECT_FALSE(root->m_bHalted);

    // A range of no length holds no frame.
    CGUILayer* pLayer = CGUILayer::Create();
    // The new layer shares the root's clip, so moving the clip's time below is seen through both.
    pLayer->SetVideoObject(root->m_pVideo, 1);
    pLayer->AddVideoSegment(100, 100, 100);
    // Frame 100 is the start, the marker and the end of this segment; being the end as well, it
    // must not count as inside.
    video.SetTime(100.5f * video.GetDuration() / static_cast<float>(video.GetFrameCount()));
    EXPECT_EQ(0, pLayer->IsInMarkedRange());
    EXPECT_EQ(0, pLayer->IsInMarkedRangeB());
    CGUILayer::Destroy(pLayer);
}

TEST_F(GUILayerTest, TheTechniqueFollowsTheContentAndWhetherAMaskApplies)
{
    CVideoWrapper* pAlpha = nullptr;
    CVideoWrapper* pOpaque = nullptr;
    Manager().LoadGUIVideo("HUD/Combo_Panel.bik", &pAlpha, 0, 0, 0);
    Manager().LoadGUIVideo("EventsMenu/FreeStyle.bik", &pOpaque, 0, 0, 0);
    ASSERT_NE(nullptr, pAlpha);
    ASSERT_NE(nullptr, pOpaque);
    CTextureHandle* pMatte = GUITexture("SmallMonitor_Matte.dds");
    ASSERT_NE(nullptr, pMatte);
    CGUILayer* pMaskQuad = TextureLayer("LevelRect.dds", 640, 360);
    const auto textureLayer = [&](float fGrey)
    {
        CGUILayer* pLayer = TextureLayer("LevelRect.dds", 640, 360);
        pLayer->m_fGrey = fGrey;
        return pLayer;
    };
    const auto clipLayer = [](CVideoWrapper* pVideo)
    {
        CGUILayer* pLayer = CGUILayer::Create();
        // Several layers draw from the same clip, and the test deletes it itself after the layers
        // are gone.
        pLayer->SetVideoObject(pVideo, 1);
        pLayer->SetPixelCentre(640, 360, 1.0f);
        return pLayer;
    };
    // Without a mask the layer draws with the technique that reads none; a mask texture without a
    // mask quad is no mask.
    const struct
    {
        CGUILayer* pLayer;
        bool bMask;
        CGUILayer* pMaskLayer;
        const char* technique;
    } cases[] = {
        {textureLayer(0.0f), false, nullptr, "TLTextureUnmasked"},
        {textureLayer(0.0f), true, pMaskQuad, "TLTexture"},
        {textureLayer(0.0f), true, nullptr, "TLTextureUnmasked"},
        {textureLayer(1.0f), false, nullptr, "TLTexture_GreyOutUnmasked"},
        {textureLayer(1.0f), true, pMaskQuad, "TLTexture_GreyOut"},
        {clipLayer(pAlpha), false, nullptr, "TLZVDAlphaUnmaskedTechnique"},
        {clipLayer(pAlpha), true, pMaskQuad, "TLZVDAlphaTechnique"},
        {clipLayer(pOpaque), false, nullptr, "TLZVDNoAlphaUnmaskedTechnique"},
        {clipLayer(pOpaque), true, pMaskQuad, "TLZVDNoAlphaTechnique"},
    };
    BeginFrame();
    for (const auto& c : cases)
    {
        if (c.bMask)
            c.pLayer->SetMask(pMatte, c.pMaskLayer);
        c.pLayer->Render(1.0f);
        CBaseEffect* pEffect = c.pLayer->GetRenderObject()->GetEffect();
        ASSERT_NE(nullptr, pEffect);
        // Without this check a misspelt name would give null, and the comparison below could pass
        // with null on both sides.
        ASSERT_NE(nullptr, pEffect->GetTechniqueByName(c.technique)) << c.technique;
        // Rendering is what chooses the technique, so it is read from the render object after the
        // draw.
        EXPECT_EQ(pEffect->GetTechniqueByName(c.technique), c.pLayer->GetRenderObject()->GetOwnTechnique())
            << c.technique;
    }
    EndFrame();
    // All the layers were drawn in one frame, so each row must have added exactly one draw.
    EXPECT_EQ(static_cast<int>(std::size(cases)), DrawCount());
    for (const auto& c : cases)
        CGUILayer::Destroy(c.pLayer);
    CGUILayer::Destroy(pMaskQuad);
    delete pAlpha;
    delete pOpaque;
}

TEST_F(GUILayerTest, WhatTheMaskDoesUnderTheQuadChoosesTheTechniqueOrLeavesTheDrawOut)
{
    // The mask quad spans (512, 296) to (768, 424); the matte's clear border is 16 pixels wide at the
    // sides and 14 high, its opaque hole the rest. The layers are 32 x 16 pixels.
    CGUILayer* pMaskQuad = CentredMaskQuad();
    CTextureHandle* pMatte = SmallMatte();
    ASSERT_NE(nullptr, pMatte);
    CVideoWrapper* pOpaque = LoadOpaqueClip();
    ASSERT_NE(nullptr, pOpaque);
    constexpr float kUnset = kGUIMaskCornerUnset;
    const struct
    {
        int px;
        int py;
        // Stands in for the mask's opacity outside the mask quad and is added to it inside; unset,
        // it changes nothing.
        float fCorner;
        bool bClip;
        const char* technique; // null: not drawn
        const char* what;
    } cases[] = {
        {640, 360, kUnset, false, "TLTextureUnmasked", "wholly in the hole"},
        {640, 360, 0.5f, false, "TLTextureUnmasked", "in the hole with a corner that adds"},
        {640, 360, -0.5f, false, "TLTexture", "in the hole with a corner that takes away"},
        {530, 360, kUnset, false, "TLTexture", "across the border"},
        {640, 300, kUnset, false, "TLTexture", "across the top edge into the hole"},
        {300, 360, kUnset, false, nullptr, "outside the mask quad: its clear edge"},
        {300, 360, 0.25f, false, "TLTexture", "outside with a corner that lets a quarter through"},
        {300, 360, kUnset, true, "TLZVDNoAlphaUnmaskedTechnique",
         "an opaque clip outside: drawn unblended, the mask read nowhere"},
    };
    for (const auto& c : cases)
    {
        // The hole runs from x = 528 to 752 and y = 310 to 410. A layer centred at 640, 360 covers
        // 624 to 656 and 352 to 368, wholly inside; at 530 it covers 514 to 546 and crosses the
        // border; at 300 it ends at 316, left of the mask quad's edge at 512.
        CGUILayer* pLayer = c.bClip ? CGUILayer::Create() : TextureLayer("LevelRect.dds", c.px, c.py, 0.25f);
        ASSERT_NE(nullptr, pLayer);
        if (c.bClip)
        {
            pLayer->SetVideoObject(pOpaque, 1);
            pLayer->SetPixelCentre(c.px, c.py, 0.25f);
        }
        pLayer->SetMask(pMatte, pMaskQuad);
        pLayer->m_fMaskCorner = c.fCorner;
        // Each row gets a frame of its own, so the draw count below is that of this layer alone.
        BeginFrame();
        pLayer->Render(1.0f);
        EndFrame();
        EXPECT_EQ(c.technique ? 1 : 0, DrawCount()) << c.what;
        // A layer that was left out has chosen no technique, so there is nothing to compare.
        if (c.technique)
        {
            CBaseEffect* pEffect = pLayer->GetRenderObject()->GetEffect();
            ASSERT_NE(nullptr, pEffect);
            EXPECT_EQ(pEffect->GetTechniqueByName(c.technique), pLayer->GetRenderObject()->GetOwnTechnique())
                << c.what;
        }
        CGUILayer::Destroy(pLayer);
    }
    // A layer the mask hides still has its children drawn, each under the mask where it lies.
    CGUILayer* pHidden = TextureLayer("LevelRect.dds", 300, 360, 0.25f);
    pHidden->AddChild(TextureLayer("LevelRect.dds", 640, 360, 0.25f));
    pHidden->SetMask(pMatte, pMaskQuad);
    BeginFrame();
    pHidden->Render(1.0f);
    EndFrame();
    EXPECT_EQ(1, DrawCount()) << "only the child";
    CGUILayer::Destroy(pHidden);
    CGUILayer::Destroy(pMaskQuad);
    delete pOpaque;
}

TEST_F(GUILayerTest, ALayerWhollyOffTheScreenDrawsNothingButItsChildrenDraw)
{
    // A card parked left of the screen (as the stage menu parks the other stages' cards) with a
    // child back on it, and a layer reaching just onto the screen.
    CGUILayer* pParked = TextureLayer("LevelRect.dds", -200, 360);
    pParked->AddChild(TextureLayer("LevelRect.dds", 640, 360));
    CGUILayer* pEdge = TextureLayer("LevelRect.dds", -20, 360);
    float afMin[2] = {};
    float afMax[2] = {};
    pEdge->GetScreenRect(afMin, afMax);
    // The rectangles are checked before drawing; otherwise a wrong placement could give the
    // expected draw counts for the wrong reason.
    ASSERT_LT(afMin[0], 0.0f);
    ASSERT_GT(afMax[0], 0.0f) << "the edge layer reaches onto the screen";
    pParked->GetScreenRect(afMin, afMax);
    ASSERT_LT(afMax[0], 0.0f) << "the parked layer lies wholly off the screen";
    BeginFrame();
    pParked->Render(1.0f);
    EndFrame();
    EXPECT_EQ(1, DrawCount()) << "only the child";
    BeginFrame();
    pEdge->Render(1.0f);
    EndFrame();
    EXPECT_EQ(1, DrawCount());
    for (CGUILayer* pLayer : {pParked, pEdge})
        CGUILayer::Destroy(pLayer);
}

TEST_F(GUILayerTest, AMaskedDrawPassesTheMaskQuadAndLeavesTheEffectUnmasked)
{
    auto* pEffect = new CDrawEffect();
    // The menu's reference to the old effect is given up before the pointer is replaced. The
    // recording effect is then left to the menu, and the test never deletes it.
    if (Menu().m_pEffect)
        Menu().m_pEffect->Release();
    Menu().m_pEffect = pEffect;
    // The mask quad covers (336, 268) to (464, 332) and the masked layer (356, 278) to (484, 342).
    // The layer reaches past the mask's right and bottom edges, so the mask has to be read for it.
    CGUILayer* pMaskQuad = TextureLayer("LevelRect.dds", 400, 300);
    CGUILayer* pMasked = TextureLayer("LevelRect.dds", 420, 310);
    CTextureHandle* pMatte = GUITexture("SmallMonitor_Matte.dds");
    ASSERT_NE(nullptr, pMatte);
    pMasked->SetMask(pMatte, pMaskQuad);
    CGUILayer* pPlain = TextureLayer("LevelRect.dds", 640, 360);
    BeginFrame();
    pMasked->Render(1.0f);
    pPlain->Render(1.0f);
    // The same layer is drawn again with only the corner changed, which makes this the third draw.
    pMasked->m_fMaskCorner = 0.25f;
    pMasked->Render(1.0f);
    // Wholly over the matte's clear edge, blended by factors that are not its alpha: it draws, with the
    // mask's zero opacity as its alpha and no mask read, and leaves the shared effect's alpha at one.
    CGUILayer* pHidden = TextureLayer("LevelRect.dds", 40, 40);
    pHidden->SetMask(pMatte, pMaskQuad);
    pHidden->GetRenderObject()->m_nBlendMode = 2;
    pHidden->Render(0.5f);
    EndFrame();
    // In order: the masked layer, the plain one, the masked one with a corner of 0.25, and the
    // hidden one.
    ASSERT_EQ(4u, pEffect->atDraw.size());
    EXPECT_EQ(nullptr, pEffect->masksAtDraw[3]);
    EXPECT_EQ(std::vector<float>{1.0f}, pEffect->atDraw[3]["MaskCorner"]);
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0.5f, 0.0f}), pEffect->atDraw[3]["ScaleColor"]);
    // This is the map as it stands after the last draw, not the copy taken when the draw began:
    // the alpha is back at one, while the dimmed colour stays.
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}), pEffect->floats["ScaleColor"]);
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}), pEffect->atDraw[1]["ScaleColor"]);
    const D3DXVECTOR3 c0 = pMaskQuad->GetRenderObject()->GetCorner(0);
    const D3DXVECTOR3 c2 = pMaskQuad->GetRenderObject()->GetCorner(2);
    auto& masked = pEffect->atDraw[0];
    EXPECT_EQ(pMatte, pEffect->masksAtDraw[0]);
    EXPECT_EQ(std::vector<float>{0.0f}, masked["MaskCorner"]) << "an unset corner draws with 0";
    EXPECT_EQ((std::vector<float>{c0.x, c0.y}), masked["MaskBase"]);
    // The mask is laid out from its base with rows counted downward, so the height changes its
    // sign: on 720 rows the quad gives about (0.2, -0.178).
    EXPECT_EQ((std::vector<float>{c2.x - c0.x, -(c2.y - c0.y)}), masked["MaskSize"]);
    EXPECT_EQ(nullptr, pEffect->masksAtDraw[1]) << "the next picture of the shared effect is not masked";
    EXPECT_EQ(std::vector<float>{1.0f}, pEffect->atDraw[1]["MaskCorner"]);
    EXPECT_EQ(std::vector<float>{0.25f}, pEffect->atDraw[2]["MaskCorner"]);
    for (CGUILayer* pLayer : {pMaskQuad, pMasked, pPlain, pHidden})
        CGUILayer::Destroy(pLayer);
}

TEST_F(GUILayerTest, ADimmedDrawLeavesTheChildrenOutAndATransparentLayerItsWholeSubtree)
{
    CGUILayer* pParent = TextureLayer("LevelRect.dds", 640, 360);
    CGUILayer* pChild = pParent->AddChild(TextureLayer("LevelRect.dds", 700, 360));
    pChild->AddChild(TextureLayer("LevelRect.dds", 760, 360));
    const struct
    {
        // The factor given to Render. Anything drawn at 0.5 leaves the children out, so only the
        // parent counts.
        float f;
        float alpha;
        int draws;
    } cases[] = {{1.0f, 1.0f, 3}, {0.5f, 1.0f, 1}, {1.0f, 0.0f, 0}};
    for (const auto& c : cases)
    {
        pParent->SetColor(0xFFFFFFFFu);
        pParent->SetAlphaRecursive(c.alpha);
        BeginFrame();
        pParent->Render(c.f);
        EndFrame();
        EXPECT_EQ(c.draws, DrawCount()) << "factor " << c.f << " alpha " << c.alpha;
    }
    // Hidden, the layer's subtree is transparent; shown again, it stays so until colours are set.
    pParent->Hide();
    EXPECT_FALSE(pParent->m_bVisible);
    EXPECT_TRUE(pChild->m_bVisible);
    // The top byte is the alpha. Hiding clears the visible flag of the layer itself, and reaches
    // the child through its colour instead.
    EXPECT_EQ(0u, pChild->GetDrawColor() >> 24);
    pParent->Show();
    // Show does not bring the alpha back, so a caller has to set the colours again before the
    // subtree can be seen.
    EXPECT_EQ(0u, pChild->GetDrawColor() >> 24);
    // Takes the child and the grandchild down with it, so neither may be destroyed separately.
    CGUILayer::Destroy(pParent);
}

} // namespace
