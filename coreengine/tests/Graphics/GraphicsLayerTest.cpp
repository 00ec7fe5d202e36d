// Graphics layers on the null device: the three quad layouts, placement over another layer's pixels,
// the game's level scale, and videos driven through the player interface.

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/tests/Graphics/RenderTestSupport.h"
#include "testkit/graphics/RecordingEffect.h"
#include "testkit/graphics/RecordingGameServices.h"
#include "testkit/graphics/RecordingLayerVideo.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

using graphics_test::RenderTest;

struct DeleteLayer
{
    void operator()(CGraphicsLayer* layer) const { delete layer; }
};
using LayerPtr = std::unique_ptr<CGraphicsLayer, DeleteLayer>;

// Expected position and first texture coordinates of one vertex.
struct Corner
{
    float x, y, u, v;
};

// Compares the corners with the vertices by index, so they must be given in the order of the
// layout under test, and there may be no more than four. Depth is not compared; tests that care
// check z themselves.
void ExpectCorners(const CGraphicsLayer& layer, const std::vector<Corner>& corners, float nz)
{
    ASSERT_EQ(4u, layer.GetVertexCount());
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        const TRenderVertex& vertex = layer.GetVertices()[i];
        EXPECT_FLOAT_EQ(corners[i].x, vertex.x) << "corner " << i;
        EXPECT_FLOAT_EQ(corners[i].y, vertex.y) << "corner " << i;
        EXPECT_FLOAT_EQ(corners[i].u, vertex.u0) << "corner " << i;
        EXPECT_FLOAT_EQ(corners[i].v, vertex.v0) << "corner " << i;
        EXPECT_FLOAT_EQ(nz, vertex.nz) << "corner " << i;
        EXPECT_EQ(0xFFFFFFFFu, vertex.color) << "corner " << i;
    }
}

class GraphicsLayerTest : public RenderTest
{
protected:
    // A layer showing a texture file of that size.
    LayerPtr TexturedLayer(const std::string& name, unsigned width, unsigned height)
    {
        // Written to the textures folder but loaded by its bare name, so the device's folder
        // lookup is part of the path.
        WriteTexture("Data/Textures/" + name, width, height, 0xFF808080u);
        LayerPtr layer(new CGraphicsLayer());
        EXPECT_EQ(1, layer->LoadTexture(name.c_str()));
        return layer;
    }

    testkit::RecordingGameServices m_Game;
    // Videos write here through a pointer, even while being deleted. The layers that own them are
    // locals of the tests, so they are gone before this member is.
    std::vector<std::string> m_VideoJournal;
};

TEST_F(GraphicsLayerTest, ADefaultLayerIsAPooledQuadWithEveryCornerAtTheOrigin)
{
    LayerPtr layer(new CGraphicsLayer());
    EXPECT_TRUE(layer->IsPooledQuad());
    // With a half size of zero the four positions coincide, but the texture coordinates are
    // already those of a full quad.
    ExpectCorners(*layer, {{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}}, 1.0f);
    EXPECT_EQ(nullptr, layer->GetVideo());
}

TEST_F(GraphicsLayerTest, SetQuadPutsTextureTopOnTheUpperEdge)
{
    LayerPtr layer(new CGraphicsLayer(D3DXVECTOR3(100, 50, 2), D3DXVECTOR3(10, 5, 0)));
    // Centre 100, 50 with half size 10, 5 spans x 90 to 110 and y 45 to 55. The y axis points up,
    // so v is 0 at y 55.
    ExpectCorners(*layer, {{90, 45, 0, 1}, {90, 55, 0, 0}, {110, 55, 1, 0}, {110, 45, 1, 1}}, 1.0f);
    EXPECT_FLOAT_EQ(2.0f, layer->GetVertices()[0].z);
    // Reads back what went to the vertex buffer, since a correct copy in the layer would not show
    // that the upload happened. Index 2 is the upper right corner.
    const auto uploaded = graphics_test::ReadUploadedVertices(*layer, 4);
    ASSERT_EQ(4u, uploaded.size());
    EXPECT_FLOAT_EQ(110.0f, uploaded[2].x);
}

TEST_F(GraphicsLayerTest, FullScreenQuadOffsetsHalfATexelOfWhatItShows)
{
    LayerPtr plain(new CGraphicsLayer());
    ASSERT_EQ(1, plain->SetupFullScreenQuad());
    // This layout runs round the quad in another order than SetQuad, along the lower edge first,
    // and its normals point the other way.
    ExpectCorners(*plain, {{0, 0, 0, 1}, {1920, 0, 1, 1}, {1920, 1080, 1, 0}, {0, 1080, 0, 0}}, -1.0f);
    EXPECT_FLOAT_EQ(-5.0f, plain->GetVertices()[0].z);

    LayerPtr textured = TexturedLayer("Screen.dds", 1920, 1080);
    ASSERT_EQ(1, textured->SetupFullScreenQuad());
    // Half a texel of the shown picture, added to each coordinate. The plain layer above has no
    // picture and gets no offset.
    const float du = 0.5f / 1920.0f;
    const float dv = 0.5f / 1080.0f;
    ExpectCorners(
        *textured,
        {{0, 0, du, 1 + dv}, {1920, 0, 1 + du, 1 + dv}, {1920, 1080, 1 + du, dv}, {0, 1080, du, dv}}, -1.0f);

    // The video's frame size wins over the texture's.
    m_Game.makeVideo = [this]
    { return new testkit::RecordingLayerVideo(640, 360, nullptr, &m_VideoJournal); };
    ASSERT_EQ(7, textured->LoadVideo("Clip.zvd", 0));
    textured->SetupFullScreenQuad();
    // Vertex 3 is the corner where u and v would be 0, so it holds the bare offset: 1/1280 and
    // 1/720 for a 640 x 360 frame.
    EXPECT_FLOAT_EQ(0.5f / 640.0f, textured->GetVertices()[3].u0);
    EXPECT_FLOAT_EQ(0.5f / 360.0f, textured->GetVertices()[3].v0);
}

// The scale is read when the quad is set up, so a change shows only after another call. At scale 2
// the far corner moves from 1920, 1080 to 3840, 2160.
TEST_F(GraphicsLayerTest, FullScreenQuadFollowsTheLevelScaleOnceTheAssetsAreReady)
{
    LayerPtr layer(new CGraphicsLayer());
    m_Game.levelScale = 2.0f;
    layer->SetupFullScreenQuad();
    EXPECT_FLOAT_EQ(1920.0f, layer->GetVertices()[2].x) << "not ready: scale 1";
    m_Game.assetsReady = 1;
    layer->SetupFullScreenQuad();
    EXPECT_FLOAT_EQ(3840.0f, layer->GetVertices()[2].x);
    EXPECT_FLOAT_EQ(2160.0f, layer->GetVertices()[2].y);
}

TEST_F(GraphicsLayerTest, PlacedLayerSitsOnThePixelAtItsTexturesRelativeSize)
{
    LayerPtr parent = TexturedLayer("Parent.dds", 200, 100);
    parent->SetQuad(D3DXVECTOR3(500, 300, 1), D3DXVECTOR3(400, 200, 10));
    LayerPtr child = TexturedLayer("Child.dds", 20, 10);

    // The parent spans x 100 to 900 and y 100 to 500, and pixel 100, 50 is the middle of its 200 x
    // 100 texture, hence the centre 500, 300. The child's texture is a tenth of the parent's in
    // both directions, so its half size is a tenth of 400 and 200. In depth it lands at 6.5 with
    // half size 1.
    ASSERT_EQ(1, child->PlaceOnLayer(parent.get(), D3DXVECTOR2(100, 50)));
    EXPECT_FLOAT_EQ(500.0f, child->GetCenter().x);
    EXPECT_FLOAT_EQ(300.0f, child->GetCenter().y);
    EXPECT_FLOAT_EQ(10.0f * 0.5f + 1.0f + 0.5f, child->GetCenter().z);
    EXPECT_FLOAT_EQ(40.0f, child->GetHalfSize().x);
    EXPECT_FLOAT_EQ(20.0f, child->GetHalfSize().y);
    EXPECT_FLOAT_EQ((0.1f + 0.1f) * 10.0f * 0.5f, child->GetHalfSize().z);
    EXPECT_FLOAT_EQ(0.5f / 20.0f, child->GetVertices()[3].u0);

    // Pixel (0, 0) is the parent's top-left corner.
    child->PlaceOnLayer(parent.get(), D3DXVECTOR2(0, 0));
    // Pixel rows count downwards while the layer's y points up, so row 0 lies at 300 + 200 = 500.
    EXPECT_FLOAT_EQ(100.0f, child->GetCenter().x);
    EXPECT_FLOAT_EQ(500.0f, child->GetCenter().y);
}

// Relative size needs both textures. If either is missing, the call returns 0 before it touches
// the centre or the vertices.
TEST_F(GraphicsLayerTest, PlacingOnOrMeasuringAgainstALayerWithoutTextureChangesNothing)
{
    LayerPtr bare(new CGraphicsLayer(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6)));
    LayerPtr child = TexturedLayer("Child.dds", 20, 10);
    child->SetQuad(D3DXVECTOR3(7, 8, 9), D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(0, child->PlaceOnLayer(bare.get(), D3DXVECTOR2(10, 10)));
    EXPECT_FLOAT_EQ(7.0f, child->GetCenter().x);
    EXPECT_FLOAT_EQ(6.0f, child->GetVertices()[0].x);
    EXPECT_EQ(0, bare->PlaceOnLayer(child.get(), D3DXVECTOR2(10, 10))) << "nor without a texture of its own";
    EXPECT_FLOAT_EQ(1.0f, bare->GetCenter().x);

    // Values no valid result would have here, so they show that the outputs are left unwritten.
    D3DXVECTOR2 coordinates(-1, -1);
    D3DXVECTOR2 ratio(-1, -1);
    child->ComputeTextureRatio(bare.get(), D3DXVECTOR2(10, 10), &coordinates, &ratio);
    EXPECT_FLOAT_EQ(-1.0f, coordinates.x);
    EXPECT_FLOAT_EQ(-1.0f, ratio.y);

    LayerPtr big = TexturedLayer("Big.dds", 200, 100);
    // Coordinates are the pixel over the other layer's texture size, 50/200 and 25/100; the ratio
    // is this layer's texture over that one, 20/200 and 10/100.
    child->ComputeTextureRatio(big.get(), D3DXVECTOR2(50, 25), &coordinates, &ratio);
    EXPECT_FLOAT_EQ(0.25f, coordinates.x);
    EXPECT_FLOAT_EQ(0.25f, coordinates.y);
    EXPECT_FLOAT_EQ(0.1f, ratio.x);
    EXPECT_FLOAT_EQ(0.1f, ratio.y);
}

TEST_F(GraphicsLayerTest, AVideoIsLoadedPausedOnItsFirstFrameAndDrivenByTime)
{
    WriteTexture("Data/Textures/Frame.dds", 16, 16, 0xFF00FF00u);
    CTextureHandle* frame = nullptr;
    ASSERT_EQ(1, m_Device->LoadTexture("Frame.dds", &frame, 1, D3DFMT_UNKNOWN));
    m_Game.makeVideo = [&] { return new testkit::RecordingLayerVideo(16, 16, frame, &m_VideoJournal); };
    LayerPtr layer(new CGraphicsLayer());
    layer->SetVideoTime(1.0f);
    EXPECT_TRUE(m_VideoJournal.empty()) << "no video, nothing to drive";

    ASSERT_EQ(7, layer->LoadVideo("Clips/Intro.bik", 1));
    EXPECT_EQ(std::vector<std::string>{"Clips/Intro.bik"}, m_Game.videoNames);
    EXPECT_EQ(frame, layer->GetTexture());
    // Mode and pause are set before the first update, so that update shows the frame at time 0
    // without starting playback.
    EXPECT_EQ((std::vector<std::string>{"SetPlayMode 0", "Pause", "Update 0 at 0.000000"}), m_VideoJournal);
    EXPECT_TRUE(layer->GetVideo()->IsPaused());
    m_VideoJournal.clear();
    layer->SetVideoTime(1.5f);
    EXPECT_EQ((std::vector<std::string>{"Update 0 at 1.500000"}), m_VideoJournal)
        << "the time moves to 1.5 s and is shown without advancing";

    m_VideoJournal.clear();
    // Loading again deletes the old video before the new one is set up. A second argument of 0
    // selects looping, where the 1 above gave play mode 0.
    ASSERT_EQ(7, layer->LoadVideo("Loop.zvd", 0));
    EXPECT_EQ((std::vector<std::string>{"deleted", "SetPlayMode 2", "Pause", "Update 0 at 0.000000"}),
              m_VideoJournal);
    EXPECT_EQ(CVideoWrapper::kPlayLoop, layer->GetVideo()->GetPlayMode());
    frame->Release();
}

// Renders the same layer without and with a video. Clearing the journal and the draws after
// loading leaves just what Render does: it binds the video's planes and draws once, without
// updating the video.
TEST_F(GraphicsLayerTest, AVideoLayerDrawsThePlanesTheVideoBindsInsteadOfItsTexture)
{
    m_Game.makeVideo = [this] { return new testkit::RecordingLayerVideo(16, 16, nullptr, &m_VideoJournal); };
    WriteTexture("Data/Textures/Still.dds", 4, 4, 0xFF0000FFu);
    LayerPtr layer(new CGraphicsLayer());
    layer->LoadTexture("Still.dds");
    auto* effect = new testkit::RecordingEffect({"BaseTexture", "World"});
    layer->SetEffect(effect);
    layer->Render(1);
    EXPECT_EQ(1u, effect->textureHandles.size()) << "without a video the texture is bound";

    effect->textureHandles.clear();
    ASSERT_EQ(7, layer->LoadVideo("Clip.zvd", 0));
    m_VideoJournal.clear();
    ClearDraws();
    EXPECT_EQ(1, layer->Render(1));
    EXPECT_EQ(std::vector<std::string>{"BindTextures"}, m_VideoJournal);
    EXPECT_TRUE(effect->textureHandles.empty());
    EXPECT_EQ(1u, Draws(D3D9LogKind::DrawIndexedPrimitive).size());
    // Gives back the test's own reference while the layer still has the effect set.
    effect->Release();
}

TEST_F(GraphicsLayerTest, AnEffectByNameThatCannotBeHadLeavesTheLayerWithout)
{
    LayerPtr layer(new CGraphicsLayer());
    // A return of 1 does not tell whether the file exists, since a missing one gives 1 as well.
    // The difference shows in Render, which then issues no draw.
    EXPECT_EQ(1, layer->SetEffectByName("BasicEffect.fx"));
    EXPECT_NE(nullptr, layer->GetEffect());
    // The cache keeps an effect whose file is missing: it draws nothing but is an effect.
    EXPECT_EQ(1, layer->SetEffectByName("Missing.fx"));
    ClearDraws();
    layer->Render(1);
    EXPECT_TRUE(Draws(D3D9LogKind::DrawIndexedPrimitive).empty());
}

} // namespace
