// Render objects, targets, layers, wide lines and debug shapes drawn on OpenGL (llvmpipe) and read
// back. The last test draws one of each into a picture that RE_TEST_SCREENSHOTS keeps as
// "render-objects.png".

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/HeldDraws.h"
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/LineRender.h"
#include "coreengine/Graphics/Render/QuadBatch.h"
#include "coreengine/Graphics/Render/QuadBatchBuffers.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/tests/Graphics/RenderTestSupport.h"
#include "coreengine/tests/Graphics/ScreenTestSupport.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "testkit/Screenshot.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using graphics_test::ColourNear;
using graphics_test::RenderTest;

struct DeleteObject
{
    void operator()(CRenderObject* object) const { delete object; }
};
template <typename T> using Owned = std::unique_ptr<T, DeleteObject>;

constexpr D3DCOLOR kRed = 0xFFE02020u;
constexpr D3DCOLOR kGreen = 0xFF20C040u;
constexpr D3DCOLOR kBlue = 0xFF2040E0u;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
constexpr D3DCOLOR kBlack = 0xFF000000u;

int Red(D3DCOLOR colour)
{
    return static_cast<int>((colour >> 16) & 0xFF);
}

class RenderObjectsPixelTest : public RenderTest
{
protected:
    void SetUp() override
    {
        m_Backend = D3D9Backend::OpenGL;
        m_nWidth = 320;
        m_nHeight = 180;
        RenderTest::SetUp();
        // The display may give a larger back buffer: everything is drawn into its top-left corner.
        m_nBackWidth = m_Device->GetBackBufferDesc().Width;
        ASSERT_GE(m_nBackWidth, m_nWidth);
        ASSERT_GE(m_Device->GetBackBufferDesc().Height, m_nHeight);
        // World units of the level: 1920 x 1080 across the screen, y upwards.
        D3DXMATRIX projection;
        D3DXMATRIX view;
        D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, 1920.0f, 0.0f, 1080.0f, -10.0f, 10.0f);
        D3DXMatrixIdentity(&view);
        m_Device->SetProjectionMatrix(projection);
        m_Device->SetViewMatrix(view);
        FullViewport();
        Wrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    }

    void TearDown() override
    {
        m_pGradient.reset();
        m_pGreen.reset();
        RenderTest::TearDown();
    }

    CWGraphicsDevice* Wrapper() const { return m_Device->GetDeviceWrapper(); }
    void FullViewport()
    {
        const D3DVIEWPORT9 screen{0, 0, m_nWidth, m_nHeight, 0.0f, 1.0f};
        m_Device->SetViewport(&screen);
    }
    std::vector<D3DCOLOR> ReadBackBuffer() const
    {
        return graphics_test::ReadSurfacePixels(
            D3DDevice(), D3DPtrOf<IDirect3DSurface9>(m_Device->GetBackBufferSurface()));
    }
    D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, UINT x, UINT y) const
    {
        return pixels[static_cast<std::size_t>(y) * m_nBackWidth + x];
    }
    // The drawn corner of the back buffer.
    std::vector<D3DCOLOR> Picture(const std::vector<D3DCOLOR>& pixels) const
    {
        std::vector<D3DCOLOR> picture;
        for (UINT y = 0; y < m_nHeight; ++y)
        {
            for (UINT x = 0; x < m_nWidth; ++x)
                picture.push_back(At(pixels, x, y));
        }
        return picture;
    }

    // A layer covering the screen, drawing the texture opaque.
    Owned<CGraphicsLayer> ScreenLayer(CTextureHandle* texture)
    {
        Owned<CGraphicsLayer> layer(new CGraphicsLayer());
        layer->SetTexture(texture);
        EXPECT_EQ(1, layer->SetEffectByName("BasicEffect.fx"));
        layer->SetupFullScreenQuad();
        return layer;
    }
    void UseTechnique(CBaseRenderObject& object, const char* technique)
    {
        ASSERT_NE(nullptr, object.GetEffect());
        object.GetEffect()->SetTechniqueByName(technique);
    }
    UINT m_nBackWidth = 0;

    CTextureHandle* LoadTexture(const char* name)
    {
        CTextureHandle* handle = nullptr;
        EXPECT_EQ(1, m_Device->LoadTexture(name, &handle, 0, D3DFMT_UNKNOWN));
        return handle;
    }

    // The batch tests' pictures: a half transparent gradient with a checker in its blue, and a half
    // transparent green.
    bool LoadBatchTextures()
    {
        std::vector<std::uint32_t> gradient;
        for (UINT y = 0; y < 16; ++y)
        {
            for (UINT x = 0; x < 16; ++x)
                gradient.push_back(0x90000000u | (x * 16u) << 16 | (y * 16u) << 8 |
                                   ((x + y) % 2 ? 0xFFu : 0x40u));
        }
        WriteTexture("Data/Textures/Gradient.dds", 16, 16, gradient);
        WriteTexture("Data/Textures/HalfGreen.dds", 4, 4, 0x8020C040u);
        m_pGradient.reset(LoadTexture("Gradient.dds"));
        m_pGreen.reset(LoadTexture("HalfGreen.dds"));
        return m_pGradient && m_pGreen;
    }
    // Gradient layers with the plain effect, turned, stretched and moved by fractions of a pixel, each
    // overlapping the one before.
    std::vector<Owned<CGraphicsLayer>> OverlappingLayers(int count)
    {
        std::vector<Owned<CGraphicsLayer>> layers;
        for (int i = 0; i < count; ++i)
        {
            layers.emplace_back(new CGraphicsLayer(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(150, 100, 0)));
            layers.back()->SetTexture(m_pGradient.get());
            EXPECT_EQ(1, layers.back()->SetEffectByName("BasicEffect.fx"));
            D3DXMATRIX turn;
            D3DXMATRIX stretch;
            D3DXMATRIX move;
            D3DXMatrixRotationZ(&turn, 0.37f * static_cast<float>(i));
            D3DXMatrixScaling(&stretch, 1.0f + 0.13f * static_cast<float>(i % 4),
                              0.7f + 0.21f * static_cast<float>(i % 3), 1.0f);
            D3DXMatrixTranslation(&move, 230.0f + 131.7f * static_cast<float>(i),
                                  300.0f + 41.3f * static_cast<float>(i % 5), 0.0f);
            D3DXMatrixMultiply(&layers.back()->m_matWorld, &turn, &stretch);
            D3DXMatrixMultiply(&layers.back()->m_matWorld, &layers.back()->m_matWorld, &move);
        }
        return layers;
    }
    // One frame cleared to black, drawn inside a batch scope or without one, read back after its end.
    std::vector<D3DCOLOR> DrawFrame(bool batched, const std::function<void()>& draw)
    {
        Wrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        EXPECT_EQ(1, Wrapper()->BeginScene());
        if (batched)
        {
            const CQuadBatchScope scope;
            draw();
        }
        else
        {
            draw();
        }
        Wrapper()->EndScene();
        return Picture(ReadBackBuffer());
    }
    static std::size_t DifferingPixels(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b)
    {
        std::size_t differing = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
        for (std::size_t p = 0; p < std::min(a.size(), b.size()); ++p)
            differing += a[p] != b[p] ? 1u : 0u;
        return differing;
    }

    struct ReleaseTexture
    {
        void operator()(CTextureHandle* texture) const { texture->Release(); }
    };
    std::unique_ptr<CTextureHandle, ReleaseTexture> m_pGradient;
    std::unique_ptr<CTextureHandle, ReleaseTexture> m_pGreen;
};

TEST_F(RenderObjectsPixelTest, ALayerDrawnIntoARelativeTargetReachesTheScreenThroughThatTarget)
{
    // Four coloured quarters in a picture as large as the target.
    const UINT width = 160;
    const UINT height = 90;
    std::vector<std::uint32_t> quarterPixels;
    for (UINT y = 0; y < height; ++y)
    {
        for (UINT x = 0; x < width; ++x)
            quarterPixels.push_back(y < height / 2 ? (x < width / 2 ? kRed : kGreen)
                                                   : (x < width / 2 ? kBlue : kWhite));
    }
    WriteTexture("Data/Textures/Quarters.dds", width, height, quarterPixels);
    CTextureHandle* quarters = LoadTexture("Quarters.dds");
    CBaseRenderTarget target;
    target.Create(width, height, D3DFMT_A8R8G8B8, 0, 0, 1, 0.0f);
    ASSERT_EQ(width, target.GetWidth());

    Owned<CGraphicsLayer> picture = ScreenLayer(quarters);
    UseTechnique(*picture, "Background");
    target.Begin(0);
    Wrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    ASSERT_EQ(1, Wrapper()->BeginScene());
    picture->Render(1);
    Wrapper()->EndScene();
    target.End();

    // The half-texel offsets put every texel on its own pixel, up to the quarters' edges.
    const auto drawn =
        graphics_test::ReadSurfacePixels(D3DDevice(), D3DPtrOf<IDirect3DSurface9>(target.GetColorSurface()));
    ASSERT_EQ(static_cast<std::size_t>(width) * height, drawn.size());
    const auto texel = [&](UINT x, UINT y) { return drawn[static_cast<std::size_t>(y) * width + x]; };
    EXPECT_TRUE(ColourNear(texel(0, 0), kRed, 1));
    EXPECT_TRUE(ColourNear(texel(5, 0), kRed, 1));
    EXPECT_TRUE(ColourNear(texel(0, 5), kRed, 1));
    EXPECT_TRUE(ColourNear(texel(159, 0), kGreen, 1));
    EXPECT_TRUE(ColourNear(texel(0, 89), kBlue, 1));
    EXPECT_TRUE(ColourNear(texel(79, 44), kRed, 1));
    EXPECT_TRUE(ColourNear(texel(80, 44), kGreen, 1));
    EXPECT_TRUE(ColourNear(texel(79, 45), kBlue, 1));
    EXPECT_TRUE(ColourNear(texel(159, 89), kWhite, 1));

    Owned<CGraphicsLayer> screen = ScreenLayer(target.GetTexture());
    ASSERT_EQ(1, Wrapper()->BeginScene());
    screen->Render(1);
    Wrapper()->EndScene();

    const auto pixels = ReadBackBuffer();
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(ColourNear(At(pixels, 80, 45), kRed, 2));
    EXPECT_TRUE(ColourNear(At(pixels, 240, 45), kGreen, 2));
    EXPECT_TRUE(ColourNear(At(pixels, 80, 135), kBlue, 2));
    EXPECT_TRUE(ColourNear(At(pixels, 240, 135), kWhite, 2));
    quarters->Release();
}

// Pooled layers share one vertex buffer: moving one between draws, or in a later frame, leaves what
// the others draw where it was.
TEST_F(RenderObjectsPixelTest, LayersMovedBetweenDrawsKeepEveryOtherLayerInPlace)
{
    const D3DCOLOR colours[] = {kRed, kGreen, kBlue};
    const char* names[] = {"Red.dds", "Green.dds", "Blue.dds"};
    std::vector<Owned<CGraphicsLayer>> layers;
    for (int i = 0; i < 3; ++i)
    {
        WriteTexture(std::string("Data/Textures/") + names[i], 4, 4, colours[i]);
        CTextureHandle* texture = LoadTexture(names[i]);
        // Screen pixels are 6 world units: centres at x = 50, 160 and 270, y = 90.
        layers.emplace_back(new CGraphicsLayer(D3DXVECTOR3(300.0f + 660.0f * static_cast<float>(i), 540, 0),
                                               D3DXVECTOR3(120, 120, 0)));
        layers.back()->SetTexture(texture);
        texture->Release();
        ASSERT_EQ(1, layers.back()->SetEffectByName("BasicEffect.fx"));
        UseTechnique(*layers.back(), "Background");
    }
    const auto drawFrame = [&](const std::vector<int>& order, bool moveRedAfterFirstDraw)
    {
        Wrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        ASSERT_EQ(1, Wrapper()->BeginScene());
        for (int i : order)
            layers[static_cast<std::size_t>(i)]->Render(1);
        if (moveRedAfterFirstDraw)
        {
            // To x = 160, y = 30, and drawn again.
            layers[0]->SetQuad(D3DXVECTOR3(960, 900, 0), D3DXVECTOR3(120, 120, 0));
            layers[0]->Render(1);
        }
        Wrapper()->EndScene();
    };

    drawFrame({0, 1, 2}, true);
    auto pixels = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(At(pixels, 50, 90), kRed, 2));
    EXPECT_TRUE(ColourNear(At(pixels, 160, 90), kGreen, 2));
    EXPECT_TRUE(ColourNear(At(pixels, 270, 90), kBlue, 2));
    EXPECT_TRUE(ColourNear(At(pixels, 160, 30), kRed, 2));

    drawFrame({2, 1, 0}, false);
    pixels = ReadBackBuffer();
    EXPECT_TRUE(ColourNear(At(pixels, 50, 90), kBlack, 2));
    EXPECT_TRUE(ColourNear(At(pixels, 160, 90), kGreen, 2));
    EXPECT_TRUE(ColourNear(At(pixels, 270, 90), kBlue, 2));
    EXPECT_TRUE(ColourNear(At(pixels, 160, 30), kRed, 2));
}

// Inside a batch scope, runs of plain layers reach the driver as one draw each. Layers placed by
// every kind of affine matrix, overlapping and half transparent, a layer with another texture and one
// drawn with another technique in the middle of the run draw exactly as they do one by one.
TEST_F(RenderObjectsPixelTest, LayersBatchedInAScopeDrawExactlyAsOneByOne)
{
    ASSERT_TRUE(LoadBatchTextures());
    constexpr int kOtherTexture = 4;
    constexpr int kOtherTechnique = 8;
    std::vector<Owned<CGraphicsLayer>> layers = OverlappingLayers(12);
    layers[kOtherTexture]->SetTexture(m_pGreen.get());
    CBaseEffect* effect = layers.front()->GetEffect();
    const auto drawLayers = [&]
    {
        for (int i = 0; i < static_cast<int>(layers.size()); ++i)
        {
            effect->SetTechniqueByName(i == kOtherTechnique ? "Background" : "Blended");
            layers[static_cast<std::size_t>(i)]->Render(1);
        }
        effect->SetTechniqueByName("Blended");
    };
    std::vector<D3DCOLOR> pending;
    const std::vector<D3DCOLOR> oneByOne = DrawFrame(false, drawLayers);
    const std::vector<D3DCOLOR> batched = DrawFrame(true,
                                                    [&]
                                                    {
                                                        drawLayers();
                                                        pending = Picture(ReadBackBuffer());
                                                    });

    // The last run was still waiting for the scope's end: the batch really held it back.
    EXPECT_NE(pending, batched);
    EXPECT_EQ(0u, DifferingPixels(oneByOne, batched)) << "of " << oneByOne.size() << " pixels";
}

// Whatever changes between two layers of a run inside a scope (an effect parameter or technique, a
// device state, the viewport, a clear) finds the layers before it drawn as they were: the picture is
// exactly that of the layers one by one.
TEST_F(RenderObjectsPixelTest, ChangesBetweenBatchedLayersDrawExactlyAsOneByOne)
{
    ASSERT_TRUE(LoadBatchTextures());
    std::vector<Owned<CGraphicsLayer>> layers = OverlappingLayers(8);
    CBaseEffect* effect = layers.front()->GetEffect();
    effect->SetTechniqueByName("Blended");
    const D3DVIEWPORT9 leftHalf{0, 0, m_nWidth / 2, m_nHeight, 0.0f, 1.0f};
    const D3DRECT band{40, 40, 200, 120};
    struct TChange
    {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
    };
    const TChange changes[] = {
        {"an effect parameter",
         [&] { effect->SetTextureHandle(effect->GetParameterByName("BaseTexture"), m_pGreen.get()); }, [] {}},
        {"the technique", [&] { effect->SetTechniqueByName("Background"); },
         [&] { effect->SetTechniqueByName("Blended"); }},
        {"a blend state", [&] { Wrapper()->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT); },
         [&] { Wrapper()->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD); }},
        {"the colour write mask",
         [&] { Wrapper()->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED); },
         [&] { Wrapper()->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF); }},
        {"the viewport", [&] { m_Device->SetViewport(&leftHalf); }, [&] { FullViewport(); }},
        {"a clear", [&] { Wrapper()->Clear(1, &band, D3DCLEAR_TARGET, kBlue, 1.0f, 0); }, [] {}},
    };
    constexpr std::size_t kChangeBefore = 3;
    for (const TChange& change : changes)
    {
        SCOPED_TRACE(change.name);
        bool heldWhenChanged = false;
        const auto drawLayers = [&]
        {
            for (std::size_t i = 0; i < layers.size(); ++i)
            {
                if (i == kChangeBefore)
                {
                    heldWhenChanged = gHeldDraws != nullptr;
                    change.make();
                }
                layers[i]->Render(1);
            }
            change.undo();
        };
        const std::vector<D3DCOLOR> oneByOne = DrawFrame(false, drawLayers);
        const std::vector<D3DCOLOR> batched = DrawFrame(true, drawLayers);
        EXPECT_TRUE(heldWhenChanged) << "the layers before the change were not batched";
        EXPECT_EQ(0u, DifferingPixels(oneByOne, batched)) << "of " << oneByOne.size() << " pixels";
    }
}

// The batch's buffers outlive a frame's scope, so no frame pays for making them; a device loss lets
// go of them, and the first frame after it makes them again and draws the same picture.
TEST_F(RenderObjectsPixelTest, BatchesKeepTheirBuffersAcrossFramesAndDrawTheSameAfterADeviceLoss)
{
    ASSERT_TRUE(LoadBatchTextures());
    std::vector<Owned<CGraphicsLayer>> layers = OverlappingLayers(6);
    layers.front()->GetEffect()->SetTechniqueByName("Blended");
    const auto drawFrame = [&]
    {
        return DrawFrame(true,
                         [&]
                         {
                             for (const auto& layer : layers)
                                 layer->Render(1);
                         });
    };
    const CQuadBatchBuffers& buffers = CQuadBatchBuffers::Get();
    const std::vector<D3DCOLOR> first = drawFrame();
    const int builds = buffers.GetBuildCount();
    EXPECT_EQ(0u, DifferingPixels(first, drawFrame()));
    EXPECT_EQ(builds, buffers.GetBuildCount()) << "the second frame made its buffers again";

    m_Device->OnLostDevice();
    EXPECT_EQ(nullptr, buffers.VertexBuffer());
    ASSERT_EQ(1, m_Device->OnResetDevice());
    FullViewport();
    EXPECT_EQ(0u, DifferingPixels(first, drawFrame())) << "of " << first.size() << " pixels";
    EXPECT_EQ(builds + 1, buffers.GetBuildCount());
}

// A layer let go of inside a scope, with the only reference to its own copy of the effect, still
// draws when the scope ends.
TEST_F(RenderObjectsPixelTest, ALayerDeletedBeforeItsBatchIsDrawnStillDraws)
{
    WriteTexture("Data/Textures/Blue.dds", 4, 4, kBlue);
    CTextureHandle* blue = LoadTexture("Blue.dds");
    ASSERT_NE(nullptr, blue);
    Owned<CGraphicsLayer> shared = ScreenLayer(blue);
    Owned<CGraphicsLayer> layer(new CGraphicsLayer(D3DXVECTOR3(960, 540, 0), D3DXVECTOR3(300, 300, 0)));
    ASSERT_EQ(1, layer->SetEffectClone(shared->GetEffect()));
    shared.reset();
    layer->SetTexture(blue);
    blue->Release();
    UseTechnique(*layer, "Background");

    ASSERT_EQ(1, Wrapper()->BeginScene());
    {
        const CQuadBatchScope scope;
        layer->Render(1);
        layer.reset();
    }
    Wrapper()->EndScene();
    EXPECT_TRUE(ColourNear(At(ReadBackBuffer(), 160, 90), kBlue, 2));
}

TEST_F(RenderObjectsPixelTest, ASoftLineFadesEvenlyToBothSidesOfItsWidth)
{
    ASSERT_EQ(1, GetLineRender()->Initialize(Wrapper()));
    const float points[] = {20.0f, 90.0f, 300.0f, 90.0f};
    GetLineRender()->AddPolyline(points, 2, kWhite, 5.0f);
    ASSERT_EQ(1, Wrapper()->BeginScene());
    GetLineRender()->Flush();
    Wrapper()->EndScene();

    const auto pixels = ReadBackBuffer();
    std::vector<int> across;
    for (UINT y = 84; y <= 96; ++y)
        across.push_back(Red(At(pixels, 160, y)));
    const int centre = 6;
    EXPECT_GE(across[centre], 250);
    EXPECT_GE(across[centre - 1], 240);
    EXPECT_GE(across[centre + 1], 240);
    for (int d = 1; d <= 6; ++d)
    {
        EXPECT_NEAR(across[centre - d], across[centre + d], 24) << "distance " << d;
        EXPECT_LE(across[centre + d], across[centre + d - 1]) << "distance " << d;
    }
    EXPECT_LT(across[centre + 3], 200) << "the edge is soft";
    EXPECT_LE(across[centre + 4], 8) << "nothing beyond the line";
    EXPECT_LE(across[centre - 4], 8);
}

TEST_F(RenderObjectsPixelTest, AThickDebugRectangleHasClosedCorners)
{
    CDebugDraw draw;
    ASSERT_EQ(S_OK, draw.Create(Wrapper()));
    ASSERT_EQ(S_OK, draw.AddRectangle(nullptr, 20, 20, 80, 60, kWhite, 6.0f, 1.0f, FALSE, FALSE));
    ASSERT_EQ(1, Wrapper()->BeginScene());
    ASSERT_EQ(S_OK, draw.Render());
    Wrapper()->EndScene();

    const auto pixels = ReadBackBuffer();
    for (const auto& [x, y] : std::vector<std::pair<UINT, UINT>>{{18, 18}, {82, 18}, {18, 61}, {82, 61}})
        EXPECT_TRUE(ColourNear(At(pixels, x, y), kWhite, 4)) << "corner " << x << ", " << y;
    EXPECT_TRUE(ColourNear(At(pixels, 50, 20), kWhite, 4)) << "top edge";
    EXPECT_TRUE(ColourNear(At(pixels, 50, 40), kBlack, 4)) << "inside";
    EXPECT_TRUE(ColourNear(At(pixels, 14, 14), kBlack, 4)) << "outside";
}

TEST_F(RenderObjectsPixelTest, EveryKindDrawnTogether)
{
    // Eight cells of eight texels each way.
    std::vector<std::uint32_t> checker(64 * 64);
    for (unsigned i = 0; i < checker.size(); ++i)
        checker[i] = ((i % 64) / 8 + (i / 64) / 8) % 2 ? 0xFF3060C0u : 0xFFF0D060u;
    WriteTexture("Data/Textures/Checker.dds", 64, 64, checker);
    WriteTexture("Data/Textures/White.dds", 4, 4, kWhite);
    CTextureHandle* checkerTexture = LoadTexture("Checker.dds");
    CTextureHandle* white = LoadTexture("White.dds");

    // The checker layer at the top left (pixels 13 to 147 across, 13 to 130 down).
    Owned<CGraphicsLayer> layer(new CGraphicsLayer(D3DXVECTOR3(480, 650, 0), D3DXVECTOR3(400, 350, 0)));
    layer->SetTexture(checkerTexture);
    layer->SetEffectByName("BasicEffect.fx");
    UseTechnique(*layer, "Depth_MRT");
    // A grid of 8 x 5 vertices at the top right (pixels 173 to 307 across, 22 to 105 down), drawn as
    // its edges.
    Owned<CRenderObject> grid(new CRenderObject());
    ASSERT_EQ(
        1, grid->CreateGrid(8, 5, D3DXVECTOR3(1440, 700, 0), D3DXVECTOR3(400, 0, 0), D3DXVECTOR3(0, 250, 0)));
    grid->SetTexture(white);
    grid->LoadEffect("BasicEffect.fx");

    ASSERT_EQ(1, Wrapper()->BeginScene());
    layer->Render(1);
    Wrapper()->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    grid->Render(1);
    Wrapper()->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);

    // Soft lines of three widths under the grid.
    CLineRender* lines = GetLineRender();
    ASSERT_EQ(1, lines->Initialize(Wrapper()));
    const float widths[] = {2.0f, 5.0f, 9.0f};
    const D3DCOLOR colours[] = {0xFFFF4040u, 0xFF40FF40u, 0xFF4080FFu};
    for (int i = 0; i < 3; ++i)
    {
        const float y = 112.0f + 11.0f * static_cast<float>(i);
        const float points[] = {170.0f, y, 230.0f, y + 5.0f, 300.0f, y};
        lines->AddPolyline(points, 3, colours[i], widths[i]);
    }
    lines->Flush();

    // Debug circles and rectangles along the bottom.
    CDebugDraw draw;
    ASSERT_EQ(S_OK, draw.Create(Wrapper()));
    draw.AddCircle(nullptr, D3DXVECTOR2(40, 160), 14.0f, 24, 0xFFFFFF00u, 2.0f, TRUE, FALSE);
    draw.AddCircle(nullptr, D3DXVECTOR2(90, 162), 10.0f, 16, 0xFFFF00FFu, 1.0f, FALSE, FALSE);
    draw.AddRectangle(nullptr, 130, 146, 200, 172, 0xFF00FFFFu, 6.0f, 1.0f, FALSE, FALSE);
    draw.AddRectangle(nullptr, 215, 150, 300, 172, kWhite, 1.0f, 1.0f, FALSE, TRUE);
    ASSERT_EQ(S_OK, draw.Render());
    EXPECT_EQ(3, draw.GetShapeCount()) << "the draw-once rectangle is gone";
    Wrapper()->EndScene();

    const auto pixels = ReadBackBuffer();
    testkit::SaveScreenshot("render-objects", m_nWidth, m_nHeight, Picture(pixels));
    // Middles of the first two checker cells.
    EXPECT_TRUE(ColourNear(At(pixels, 21, 20), 0xFFF0D060u, 24));
    EXPECT_TRUE(ColourNear(At(pixels, 38, 20), 0xFF3060C0u, 24));
    // The grid shows as white edges around black cells.
    int whiteInGrid = 0;
    for (UINT y = 22; y <= 105; ++y)
    {
        for (UINT x = 174; x <= 306; ++x)
            whiteInGrid += ColourNear(At(pixels, x, y), kWhite, 16) ? 1 : 0;
    }
    EXPECT_GT(whiteInGrid, 600);
    EXPECT_LT(whiteInGrid, 134 * 84 / 2);
    EXPECT_TRUE(ColourNear(At(pixels, 307 - 6, 26), kBlack, 8)) << "inside a cell";
    // The widest line, the first circle's top and the thick rectangle's closed corner.
    EXPECT_TRUE(ColourNear(At(pixels, 172, 134), 0xFF4080FFu, 24));
    const D3DCOLOR circleTop = At(pixels, 40, 146);
    EXPECT_GT((circleTop >> 8) & 0xFF, 120u);
    EXPECT_LT(circleTop & 0xFF, 40u);
    EXPECT_TRUE(ColourNear(At(pixels, 128, 144), 0xFF00FFFFu, 8));
    checkerTexture->Release();
    white->Release();
}

} // namespace
