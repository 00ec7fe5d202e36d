// The plain text overlay effect on OpenGL: its first technique stays the plain text, and the
// techniques score boards without board art draw with (no mask, a fade, a bar filled by its value)
// compile and draw what they say.
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/tests/Graphics/RenderTestSupport.h"
#include "coreengine/tests/Graphics/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <filesystem>
#include <memory>
#include <vector>

namespace
{

struct DeleteLayer
{
    void operator()(CGraphicsLayer* layer) const { delete layer; }
};

// Draws the effect over one quad that fills a 160 x 90 viewport. A test calls ScreenQuad once to
// get the effect, sets its technique and parameters, and then calls DrawRow as often as it likes;
// parameter values stay set from one draw to the next.
class BasicTextOverlayEffectTest : public graphics_test::RenderTest
{
protected:
    void SetUp() override
    {
        // Backend, size and shader file are settled before RenderTest::SetUp, because the device
        // is already in use right after it.
        m_Backend = D3D9Backend::OpenGL;
        m_nWidth = 160;
        m_nHeight = 90;
        const std::filesystem::path shaders = m_Dir.Path() / "Data" / "Shaders";
        std::filesystem::create_directories(shaders);
        std::filesystem::copy_file(std::filesystem::path(RE_SOURCE_DIR) /
                                       "content/Data/Shaders/BasicTextOverlay.fx",
                                   shaders / "BasicTextOverlay.fx");
        RenderTest::SetUp();
        // The back buffer may be wider than the viewport, so its own width is kept as the row
        // stride for DrawRow.
        m_nBackWidth = m_Device->GetBackBufferDesc().Width;
        const D3DVIEWPORT9 screen{0, 0, m_nWidth, m_nHeight, 0.0f, 1.0f};
        m_Device->SetViewport(&screen);
        // White texels leave the drawn brightness to the effect's parameters and the blending.
        WriteTexture("Data/Textures/White.dds", 4, 4, 0xFFFFFFFFu);
    }
    void TearDown() override
    {
        // The quad goes first, as it uses the texture; the texture handle goes before the base
        // class takes the device down.
        m_Quad.reset();
        ReleaseTextureHandle(&m_pWhite);
        RenderTest::TearDown();
    }

    // The whole screen (normalised coordinates -1 to 1) drawn white through the overlay effect.
    CBaseEffect* ScreenQuad()
    {
        EXPECT_EQ(1, m_Device->LoadTexture("White.dds", &m_pWhite, 0, D3DFMT_UNKNOWN));
        m_Quad.reset(new CGraphicsLayer());
        // Centre and half size: 0 plus and minus 1 covers the screen on both axes.
        m_Quad->SetQuad(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 0.0f));
        m_Quad->SetTexture(m_pWhite);
        EXPECT_EQ(1, m_Quad->SetEffectByName("BasicTextOverlay.fx"));
        // The effect is the quad's own, so tests do not release it and must not use it once m_Quad
        // is reset.
        return m_Quad->GetEffect();
    }
    // Clears to black, draws the quad blended by its alpha and reads the row through the middle.
    std::vector<D3DCOLOR> DrawRow()
    {
        CWGraphicsDevice* device = m_Device->GetDeviceWrapper();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // As the boards draw: both faces, no depth test.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // Over black this blend leaves the source colour times its alpha, so white at alpha 0.5
        // reads back as about 128.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        EXPECT_EQ(1, device->BeginScene());
        m_Quad->Render(1);
        device->EndScene();
        const std::vector<D3DCOLOR> pixels = graphics_test::ReadSurfacePixels(
            D3DDevice(), D3DPtrOf<IDirect3DSurface9>(m_Device->GetBackBufferSurface()));
        // Row 45 starts at 45 * m_nBackWidth, and the first 160 pixels from there are the ones
        // inside the viewport.
        const std::size_t row = static_cast<std::size_t>(m_nHeight / 2) * m_nBackWidth;
        return std::vector<D3DCOLOR>(pixels.begin() + static_cast<std::ptrdiff_t>(row),
                                     pixels.begin() + static_cast<std::ptrdiff_t>(row + m_nWidth));
    }
    // The quad is white on black, so one channel is enough to tell how bright a pixel is.
    static int Green(D3DCOLOR colour) { return static_cast<int>((colour >> 8) & 0xFF); }

    UINT m_nBackWidth = 0;
    CTextureHandle* m_pWhite = nullptr;
    std::unique_ptr<CGraphicsLayer, DeleteLayer> m_Quad;
};

TEST_F(BasicTextOverlayEffectTest, ThePlainBoardTechniquesAndParametersAreThereAfterThePlainText)
{
    CBaseEffect* effect = ScreenQuad();
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(effect->GetTechniqueByName("TextOverlay"), effect->GetTechnique(0))
        << "text objects that choose nothing draw plain text";
    for (const char* technique : {"TextOverlay", "DefaultTechnique", "Points", "BonusBar"})
    {
        EXPECT_NE(nullptr, effect->GetTechniqueByName(technique)) << technique;
        EXPECT_EQ(1, effect->SetTechniqueByName(technique)) << technique;
    }
    // Boards without art never draw with these.
    for (const char* technique : {"ComboBar", "HBlur"})
        EXPECT_EQ(nullptr, effect->GetTechniqueByName(technique)) << technique;
    for (const char* parameter :
         {"BaseTexture", "MaskTexture", "ScaleColor", "AlphaScale", "fBarValue", "World"})
        EXPECT_NE(nullptr, effect->GetParameterByName(parameter)) << parameter;
}

TEST_F(BasicTextOverlayEffectTest, TheBarFillsFromItsLeftEdgeByTheBarValue)
{
    CBaseEffect* effect = ScreenQuad();
    ASSERT_NE(nullptr, effect);
    effect->SetTechniqueByName("BonusBar");
    // Full alpha makes filled columns come out near 255, well clear of the threshold of 200 used
    // for counting.
    effect->SetFloat(effect->GetParameterByName("AlphaScale"), 1.0f);
    struct Case
    {
        float fBar;
        int nLitColumns;
    };
    // Half of 160 columns is 80. The value 1.7 must fill the same 160 columns as 1.0, so values
    // above 1 do not wrap or overshoot.
    for (const Case& c : {Case{0.0f, 0}, Case{0.5f, 80}, Case{1.0f, 160}, Case{1.7f, 160}})
    {
        SCOPED_TRACE(c.fBar);
        effect->SetFloat(effect->GetParameterByName("fBarValue"), c.fBar);
        const std::vector<D3DCOLOR> row = DrawRow();
        int nLit = 0;
        for (D3DCOLOR colour : row)
            nLit += Green(colour) > 200 ? 1 : 0;
        // One column of slack covers rounding where the edge of the fill falls between pixels.
        EXPECT_NEAR(c.nLitColumns, nLit, 1);
        // Only a partly filled bar has a lit left end and a dark right end to compare.
        if (c.nLitColumns > 0 && c.nLitColumns < 160)
        {
            EXPECT_GT(Green(row.front()), 200) << "the fill starts at the left";
            EXPECT_LT(Green(row.back()), 20);
        }
    }
}

TEST_F(BasicTextOverlayEffectTest, TheTickerAndStarsFadeWithAlphaScaleAndAreNeverMasked)
{
    CBaseEffect* effect = ScreenQuad();
    ASSERT_NE(nullptr, effect);
    // A mask that would cut everything: the plain overlay does not read it.
    effect->SetTextureHandle(effect->GetParameterByName("MaskTexture"), nullptr);
    for (const char* technique : {"DefaultTechnique", "Points"})
    {
        SCOPED_TRACE(technique);
        effect->SetTechniqueByName(technique);
        // Expected green is 255 times the alpha: 0.5 gives 127.5, written as 128, and a tolerance
        // of 3 takes up the rounding in shader and blending.
        for (const auto& [fAlpha, nGreen] : {std::pair{1.0f, 255}, std::pair{0.5f, 128}, std::pair{0.0f, 0}})
        {
            effect->SetFloat(effect->GetParameterByName("AlphaScale"), fAlpha);
            const std::vector<D3DCOLOR> row = DrawRow();
            EXPECT_NEAR(nGreen, Green(row[m_nWidth / 2]), 3) << fAlpha;
        }
    }
}

} // namespace
