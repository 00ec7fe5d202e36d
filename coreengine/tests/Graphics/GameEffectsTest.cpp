// The game's effects as they ship (content/Data/Shaders) built on OpenGL: every technique and
// parameter the scene and the game manager name is there, and two of them are drawn and read back:
// the final image pass changes the picture visibly and within bounds, and the jelly appears where the
// height map has height and nowhere else.

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Screen/ScreenQuad.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/tests/Graphics/RenderTestSupport.h"
#include "coreengine/tests/Graphics/ScreenTestSupport.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include "SourceDir.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{

// What one effect file has to offer: a technique or parameter listed here that the built effect
// lacks fails the first test below.
struct TEffectNames
{
    const char* file;
    std::vector<const char*> techniques;
    std::vector<const char*> parameters;
};

// Serves two users: SetUp copies the listed files into the test's folder and the first test checks
// their names. A new file therefore needs only an entry here. The list is built on the first call
// and shared by reference afterwards.
const std::vector<TEffectNames>& GameEffects()
{
    static const std::vector<TEffectNames> effects = {
        {"LiquidRender.fx",
         {"SM3Technique", "SM3TechniqueAtPixel"},
         {"UVStep", "UseDepthJelly", "CamPos", "Resolution", "BWTinter", "Background", "MainLayerNormal",
          "MainLayer", "BWTexture", "PaintTexture", "FrontLayerCorner", "FrontLayerSize", "ScaleColor",
          "BaseTexture", "WorldViewProj"}},
        {"MainLayer_Depth.fx",
         {"MainLayer_Depth"},
         {"BaseTexture", "BWTexture", "PaintTexture", "NormalMap", "ScaleColor", "WorldViewProj"}},
        {"ClipOn.fx",
         {"Prop", "Normal", "Liquid"},
         {"BaseTexture", "ScaleColor", "WorldViewProj", "ClipCenter", "ClipDirX", "ClipDirY", "vClipScale",
          "fAmount"}},
        {"JellyEyes.fx",
         {"Eyes"},
         {"PupilTexture", "EyeLookDir", "ClipCenter", "ClipDirX", "ClipDirY", "YATexture", "CbCrTexture",
          "WorldViewProj"}},
        {"JellyMouth.fx",
         {"MouthImage", "MouthVideo"},
         {"BaseTexture", "ClipCenter", "ClipDirX", "ClipDirY", "YATexture", "CbCrTexture", "WorldViewProj"}},
        {"PostProcess.fx",
         {"FinalPass", "FinalPass_GlowCutout", "FinalPass_NoTape", "FinalPass_GlowCutout_NoTape",
          "BlurHorizontal", "BlurVertical"},
         {"BaseTexture", "GlowTexture", "VCRTexture", "fWhiteAmount", "fVCRAmount", "fVCR_FadeOut",
          "fGradeAmount", "GlowCutOutUVParams", "VignetteTexture", "ViewportSize", "GlowSpan", "FocalCenter",
          "FocalLength"}},
        {"BasicEffect.fx", {"Depth_MRT", "Background"}, {"BaseTexture", "WorldViewProj", "WorldView"}},
        {"MainLayer.fx",
         {"MainLayer", "Tutorial", "GlowPass", "FlatMainLayer", "MainLayerTop", "FlatMainLayerTop"},
         {"BWTexture", "PaintTexture", "NormalMap", "TutorialTexture", "ScaleColor", "fYellowGlow"}},
        {"InstancedQuadParticles_W32.fx",
         {"ShadowMap", "PaintMap", "HeightMap", "Standard", "PostScene_Standard", "GlowMap",
          "Liquid_JellyImage", "Liquid_JellyImageAtPixel", "Liquid_FinalBlend", "Streaks_Glow",
          "Streaks_Standard", "ClipOnGlow", "ClipOnHeighMap", "ConfettiGlow", "ConfettiStandard",
          "Liquid_GlowPass", "TextStandard_Back", "TextStandard_Front", "SparkleGlow"},
         {"BaseTexture", "Background", "MainLayer", "MainLayerNormal", "BWTexture", "BWTinter", "ScaleColor",
          "FrontLayerCorner", "FrontLayerSize", "Resolution", "UVStep", "UseDepthJelly", "CamPos"}},
        {"MovingGraphicElement.fx",
         {"Image", "BinkTechnique"},
         {"BWTexture", "FrontLayerCorner", "FrontLayerSize", "UV_PaintScale", "UV_PaintCenter",
          "ScaleColor"}},
    };
    return effects;
}

// Each test gets a folder of its own with the shipped shaders in it and an OpenGL device that
// reads from there. The textures are written by the tests themselves, so that the expected colours
// follow from known input.
class GameEffectsTest : public graphics_test::RenderTest
{
protected:
    static constexpr UINT kSize = 64;

    void SetUp() override
    {
        // Backend and size are set, and the shaders copied, before RenderTest::SetUp, so that they
        // are in place by the time there is a device to use them.
        m_Backend = D3D9Backend::OpenGL;
        m_nWidth = kSize;
        m_nHeight = kSize;
        const std::filesystem::path shaders = m_Dir.Path() / "Data" / "Shaders";
        std::filesystem::create_directories(shaders);
        for (const TEffectNames& effect : GameEffects())
        {
            // BasicEffect.fx is listed for the name check but is not copied from the content
            // folder here.
            if (std::string(effect.file) != "BasicEffect.fx")
                std::filesystem::copy_file(std::filesystem::path(RE_SOURCE_DIR) / "content/Data/Shaders" /
                                               effect.file,
                                           shaders / effect.file);
        }
        RenderTest::SetUp();
        // Screen quads cover the whole target, which may be larger than asked for.
        m_nBackWidth = m_Device->GetBackBufferDesc().Width;
        m_nBackHeight = m_Device->GetBackBufferDesc().Height;
        // The viewport is widened to the real back buffer size, so the full-screen draws and the
        // sample points taken from m_nBackWidth and m_nBackHeight agree.
        const D3DVIEWPORT9 screen{0, 0, m_nBackWidth, m_nBackHeight, 0.0f, 1.0f};
        m_Device->SetViewport(&screen);
    }

    // Writes a kSize square of a single 0xAARRGGBB colour and loads it by its bare name, which the
    // device looks up in its texture folder. The caller releases the handle with
    // ReleaseTextureHandle.
    CTextureHandle* Texture(const char* name, std::uint32_t colour)
    {
        WriteTexture(std::string("Data/Textures/") + name, kSize, kSize, colour);
        CTextureHandle* handle = nullptr;
        EXPECT_EQ(1, m_Device->LoadTexture(name, &handle, 0, D3DFMT_UNKNOWN));
        return handle;
    }

    // Sets each named texture parameter of the effect.
    static void BindTextures(CBaseEffect* effect,
                             std::initializer_list<std::pair<const char*, CTextureHandle*>> textures)
    {
        for (const auto& [name, texture] : textures)
            effect->SetTextureHandle(effect->GetParameterByName(name), texture);
    }

    // Reads the whole back buffer for one pixel, which is fine for a few samples; tests that
    // compare pictures read the buffer once instead. A failed read gives 0xDEADBEEF, whose top
    // byte is not zero, so it can't equal a masked colour in an exact comparison.
    D3DCOLOR ScreenAt(UINT x, UINT y) const
    {
        const auto pixels = graphics_test::ReadSurfacePixels(
            D3DDevice(), D3DPtrOf<IDirect3DSurface9>(m_Device->GetBackBufferSurface()));
        // The back buffer has no alpha of its own.
        return pixels.empty() ? 0xDEADBEEFu
                              : pixels[static_cast<std::size_t>(y) * m_nBackWidth + x] & 0x00FFFFFFu;
    }

    UINT m_nBackWidth = 0;
    UINT m_nBackHeight = 0;
};

// Takes one byte out of a 0xAARRGGBB colour: shift 16 is red, 8 green and 0 blue. For 0xFFE08020 a
// shift of 16 gives 0xE0. The result is signed so that differences between channels can go below
// zero.
int Channel(D3DCOLOR colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFFu);
}

TEST_F(GameEffectsTest, EveryEffectBuildsWithTheTechniquesAndParametersTheGameNames)
{
    for (const TEffectNames& names : GameEffects())
    {
        CBaseEffect* effect = m_Device->GetEffect(names.file);
        // A null effect ends the test, since the lines below call through it. A missing name is
        // only recorded, so one run lists them all.
        ASSERT_NE(nullptr, effect) << names.file << " does not build";
        // An effect object alone does not count as a build: it must also have a first technique.
        // The log is added to the message because it may hold the reason.
        EXPECT_NE(nullptr, effect->GetTechnique(0)) << names.file << " does not build:\n" << LogText();
        for (const char* technique : names.techniques)
            EXPECT_EQ(1, effect->SetTechniqueByName(technique)) << names.file << ": " << technique;
        for (const char* parameter : names.parameters)
            EXPECT_NE(nullptr, effect->GetParameterByName(parameter)) << names.file << ": " << parameter;
        effect->Release();
    }
}

// With a plain grey picture and a black glow, differences between the centre and the corner come
// from the pass itself. Of the grey's 128, the corner must keep more than 128 * 3 / 4 - 3 = 93 and
// yet lie more than 10 below the centre.
TEST_F(GameEffectsTest, TheFinalPassDarkensTheCornersAndFadesToWhiteWithinBounds)
{
    CBaseEffect* effect = m_Device->GetEffect("PostProcess.fx");
    ASSERT_NE(nullptr, effect);
    CTextureHandle* grey = Texture("Grey.dds", 0xFF808080u);
    CTextureHandle* black = Texture("Black.dds", 0xFF000000u);
    effect->SetTextureHandle(effect->GetParameterByName("BaseTexture"), grey);
    effect->SetTextureHandle(effect->GetParameterByName("GlowTexture"), black);
    effect->SetTextureHandle(effect->GetParameterByName("VCRTexture"), black);
    effect->SetTechniqueByName("FinalPass");

    ASSERT_EQ(1, m_Device->GetDeviceWrapper()->BeginScene());
    DrawEffectFullScreen(effect);
    m_Device->GetDeviceWrapper()->EndScene();
    const D3DCOLOR centre = ScreenAt(m_nBackWidth / 2, m_nBackHeight / 2);
    const D3DCOLOR corner = ScreenAt(0, 0);
    EXPECT_NEAR(0x80, Channel(centre, 16), 3) << "the middle of the picture keeps its colour";
    EXPECT_LT(Channel(corner, 16), Channel(centre, 16) - 10) << "the corners are darker";
    EXPECT_GT(Channel(corner, 16), 0x80 * 3 / 4 - 3) << "by a quarter at most";

    // A full fade to white covers everything, and nothing goes beyond white.
    effect->SetFloat(effect->GetParameterByName("fWhiteAmount"), 1.0f);
    // The glow changes from black to grey so that there is light to add on top of the white; the
    // result must still stop at 0xFFFFFF.
    effect->SetTextureHandle(effect->GetParameterByName("GlowTexture"), grey);
    ASSERT_EQ(1, m_Device->GetDeviceWrapper()->BeginScene());
    DrawEffectFullScreen(effect);
    m_Device->GetDeviceWrapper()->EndScene();
    // The corner is sampled as well, because a full fade must leave nothing of the darkening seen
    // above.
    EXPECT_EQ(0xFFFFFFu, ScreenAt(0, 0));
    EXPECT_EQ(0xFFFFFFu, ScreenAt(m_nBackWidth / 2, m_nBackHeight / 2));
    ReleaseTextureHandle(&grey);
    ReleaseTextureHandle(&black);
    effect->Release();
}

// The tape of the VCR switch is mixed in by its amount; with none the picture is the scene's alone.
TEST_F(GameEffectsTest, TheFinalPassShowsTheTapeOnlyAsFarAsTheSwitchMixesItIn)
{
    CBaseEffect* effect = m_Device->GetEffect("PostProcess.fx");
    ASSERT_NE(nullptr, effect);
    CTextureHandle* grey = Texture("Grey.dds", 0xFF808080u);
    CTextureHandle* black = Texture("Black.dds", 0xFF000000u);
    // The tape is pure red over a grey picture, so mixing moves the two channels apart: red rises
    // while green falls.
    CTextureHandle* red = Texture("Red.dds", 0xFFFF0000u);
    BindTextures(effect, {{"BaseTexture", grey}, {"GlowTexture", black}, {"VCRTexture", red}});
    effect->SetTechniqueByName("FinalPass");
    struct TCase
    {
        float fAmount;
        int nRed;
        int nGreen;
    };
    // Half way, red is (128 + 255) / 2, about 0xC0, and green is 128 / 2 = 0x40. The two ends must
    // show the picture alone and the tape alone.
    for (const TCase& c : {TCase{0.0f, 0x80, 0x80}, TCase{0.5f, 0xC0, 0x40}, TCase{1.0f, 0xFF, 0x00}})
    {
        effect->SetFloat(effect->GetParameterByName("fVCRAmount"), c.fAmount);
        ASSERT_EQ(1, m_Device->GetDeviceWrapper()->BeginScene());
        DrawEffectFullScreen(effect);
        m_Device->GetDeviceWrapper()->EndScene();
        // The centre is sampled because the pass darkens the corners, which would shift the
        // expected values.
        const D3DCOLOR centre = ScreenAt(m_nBackWidth / 2, m_nBackHeight / 2);
        EXPECT_NEAR(c.nRed, Channel(centre, 16), 3) << "tape amount " << c.fAmount;
        EXPECT_NEAR(c.nGreen, Channel(centre, 8), 3) << "tape amount " << c.fAmount;
    }
    ReleaseTextureHandle(&grey);
    ReleaseTextureHandle(&black);
    ReleaseTextureHandle(&red);
    effect->Release();
}

// While the tape is off, the final passes' twins without it draw the very picture the final passes draw:
// graded, partly faded to white, with the glow (cut by the video frame's alpha in the cutout pass).
TEST_F(GameEffectsTest, TheFinalPassesTwinsWithoutTheTapeDrawTheirPictureWhileTheTapeIsOff)
{
    CBaseEffect* effect = m_Device->GetEffect("PostProcess.fx");
    ASSERT_NE(nullptr, effect);
    // Ties a parameter to the one-colour texture made for it. The tape is bound in red although
    // its amount is zero, so a pass that let it through would change the picture.
    struct TTexture
    {
        const char* parameter;
        const char* file;
        std::uint32_t colour;
    };
    std::vector<CTextureHandle*> textures;
    for (const TTexture& t :
         {TTexture{"BaseTexture", "Orange.dds", 0xFFE08020u},
          TTexture{"GlowTexture", "Grey.dds", 0xFF808080u}, TTexture{"VCRTexture", "Red.dds", 0xFFFF0000u},
          TTexture{"VignetteTexture", "HalfAlpha.dds", 0x80FFFFFFu}})
    {
        textures.push_back(Texture(t.file, t.colour));
        BindTextures(effect, {{t.parameter, textures.back()}});
    }
    // Grade and fade are set part of the way, so both have an effect on the picture and a twin
    // that left one out would differ.
    effect->SetFloat(effect->GetParameterByName("fVCRAmount"), 0.0f);
    effect->SetFloat(effect->GetParameterByName("fGradeAmount"), 0.5f);
    effect->SetFloat(effect->GetParameterByName("fWhiteAmount"), 0.25f);
    // Draws one technique over the whole target and returns the picture. It uses EXPECT rather
    // than ASSERT because a failing ASSERT returns without a value, which a lambda with a result
    // does not allow.
    const auto draw = [&](const char* technique)
    {
        EXPECT_EQ(1, effect->SetTechniqueByName(technique)) << technique;
        EXPECT_EQ(1, m_Device->GetDeviceWrapper()->BeginScene());
        DrawEffectFullScreen(effect);
        m_Device->GetDeviceWrapper()->EndScene();
        return graphics_test::ReadSurfacePixels(
            D3DDevice(), D3DPtrOf<IDirect3DSurface9>(m_Device->GetBackBufferSurface()));
    };
    for (const auto& [full, twin] : {std::pair{"FinalPass", "FinalPass_NoTape"},
                                     std::pair{"FinalPass_GlowCutout", "FinalPass_GlowCutout_NoTape"}})
    {
        const std::vector<D3DCOLOR> expected = draw(full);
        const std::vector<D3DCOLOR> actual = draw(twin);
        ASSERT_EQ(expected.size(), actual.size()) << twin;
        ASSERT_FALSE(expected.empty()) << twin;
        // Half the size is the start of the middle row when the height is even, and half the width
        // leads to its middle: for 64 x 64 that is 2048 + 32, row 32 and column 32. A picture that
        // differs there from its first pixel is not flat, so the match below means something.
        EXPECT_NE(expected.front(), expected[expected.size() / 2 + m_nBackWidth / 2])
            << full << " darkens the corners";
        // Differing pixels are counted and checked once, so a mismatch gives one message and not
        // thousands. The top byte is left out, as in ScreenAt.
        int differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            differing += (expected[i] & 0x00FFFFFFu) == (actual[i] & 0x00FFFFFFu) ? 0 : 1;
        EXPECT_EQ(0, differing) << twin << " against " << full;
    }
    for (CTextureHandle*& texture : textures)
        ReleaseTextureHandle(&texture);
    effect->Release();
}

// The main layer's twins that read the picture's top level draw what the techniques with the mip
// filter draw wherever the view shows at most 1.35 texels a pixel (the filter picks the top level up to
// the square root of two). The picture's top level is stripes of alpha, its next level an even half:
// blended black over white, the top level shows as stripes and the next one as an even grey.
TEST_F(GameEffectsTest, TheMainLayersTopLevelTwinsDrawTheirPictureWhereTheViewReadsTheTopLevel)
{
    CBaseEffect* effect = m_Device->GetEffect("MainLayer.fx");
    ASSERT_NE(nullptr, effect);
    std::vector<std::uint32_t> stripes(static_cast<std::size_t>(kSize) * kSize);
    // The width is even, so the parity of the index is the parity of the column in every row: the
    // stripes are vertical and one texel wide.
    for (std::size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = i % 2 == 0 ? 0xFF000000u : 0x00000000u;
    // A quarter of the texels makes the 32 x 32 level below the 64 x 64 one. Its alpha of 0x80 is
    // what averaging an opaque and a clear stripe gives.
    const std::vector<std::uint32_t> half(stripes.size() / 4, 0x80000000u);
    WriteTexture("Data/Textures/Stripes.dds", kSize, kSize, {stripes, half});
    CTextureHandle* picture = nullptr;
    ASSERT_EQ(1, m_Device->LoadTexture("Stripes.dds", &picture, 0, D3DFMT_UNKNOWN));
    BindTextures(effect, {{"BaseTexture", picture}});
    // In the usual packing of normals into 0 to 1, this is a normal that points straight out of
    // the surface.
    const D3DXVECTOR4 flat(0.5f, 0.5f, 1.0f, 1.0f);
    effect->SetVector(effect->GetParameterByName("FlatNormal"), &flat);
    CWGraphicsDevice* device = m_Device->GetDeviceWrapper();
    // With this blending an opaque black texel turns the white target black and a clear one leaves
    // it white. The state belongs to the device and not to the effect, so it is switched off again
    // at the end.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Draws the whole picture into a square at the top left whose side sets the scale: 64 / 1.6
    // makes it 40 pixels wide, so 1.6 texels fall on a pixel. Returns the colours inside that
    // square, or nothing if the read fails.
    const auto draw = [&](const char* technique, float fTexelsPerPixel)
    {
        EXPECT_EQ(1, effect->SetTechniqueByName(technique)) << technique;
        // The target is made white before each draw, because a blended picture would otherwise lie
        // over the one before it.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
        const float fSide = static_cast<float>(kSize) / fTexelsPerPixel;
        EXPECT_EQ(1, device->BeginScene());
        DrawEffectQuad(effect, TScreenRect{0.0f, 0.0f, fSide, fSide}, TTextureRect{0.0f, 0.0f, 1.0f, 1.0f});
        device->EndScene();
        std::vector<D3DCOLOR> shown;
        const auto pixels = graphics_test::ReadSurfacePixels(
            D3DDevice(), D3DPtrOf<IDirect3DSurface9>(m_Device->GetBackBufferSurface()));
        // The last row and column are left out, since the side is seldom a whole number and the
        // edge pixels may be only partly covered. A side of 47.4 is cut to 47, and rows 0 to 45
        // are taken.
        for (UINT y = 0; y + 1 < static_cast<UINT>(fSide) && !pixels.empty(); ++y)
            for (UINT x = 0; x + 1 < static_cast<UINT>(fSide); ++x)
                shown.push_back(pixels[static_cast<std::size_t>(y) * m_nBackWidth + x] & 0x00FFFFFFu);
        return shown;
    };
    // One pixel unlike the first is enough to call a picture striped. For an empty list any_of
    // returns false without calling the inner lambda, so front() is not reached.
    const auto striped = [](const std::vector<D3DCOLOR>& shown)
    { return std::any_of(shown.begin(), shown.end(), [&](D3DCOLOR c) { return c != shown.front(); }); };
    struct TCase
    {
        float fTexelsPerPixel;
        bool bTopLevel;
    };
    for (const auto& [chain, twin] :
         {std::pair{"MainLayer", "MainLayerTop"}, std::pair{"FlatMainLayer", "FlatMainLayerTop"}})
    {
        // The nearest level is the rounded base-two logarithm of the scale: for 1.35 it is 0.43,
        // which rounds to the top level, and for 1.6 it is 0.68, which rounds to the next.
        for (const TCase& c : {TCase{1.0f, true}, TCase{1.2f, true}, TCase{1.35f, true}, TCase{1.6f, false}})
        {
            SCOPED_TRACE(std::string(twin) + " at " + std::to_string(c.fTexelsPerPixel) + " texels a pixel");
            const std::vector<D3DCOLOR> expected = draw(chain, c.fTexelsPerPixel);
            ASSERT_FALSE(expected.empty());
            // Confirms first that the mip filter chose the level this case is about. Without this,
            // two grey pictures could match and prove nothing about the top level.
            EXPECT_EQ(c.bTopLevel, striped(expected)) << "the mip filter's level";
            // Beyond the limit the twin is not compared: it reads the stripes where the mip filter
            // has gone on to the even grey.
            if (c.bTopLevel)
            {
                EXPECT_EQ(expected, draw(twin, c.fTexelsPerPixel));
            }
        }
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    ReleaseTextureHandle(&picture);
    effect->Release();
}

// The grade pulls the colours towards a warm grey as far as its amount goes, half way at most; with
// none the picture keeps its colours.
TEST_F(GameEffectsTest, TheFinalPassGradesTheColoursAsFarAsItsAmountUpToHalfWay)
{
    CBaseEffect* effect = m_Device->GetEffect("PostProcess.fx");
    ASSERT_NE(nullptr, effect);
    // Pure red starts with no green or blue, so whatever appears in those channels comes from the
    // grade.
    CTextureHandle* red = Texture("Red.dds", 0xFFFF0000u);
    CTextureHandle* black = Texture("Black.dds", 0xFF000000u);
    effect->SetTextureHandle(effect->GetParameterByName("BaseTexture"), red);
    effect->SetTextureHandle(effect->GetParameterByName("GlowTexture"), black);
    effect->SetTextureHandle(effect->GetParameterByName("VCRTexture"), black);
    effect->SetTechniqueByName("FinalPass");
    // Fully graded red would be 0.2 + 0.8 * 0.299 * 1.08 = 0.458, or 117 of 255. An amount of 0.5
    // goes half way from 255 to 117, which is 186 or 0xBA; 0.25 goes a quarter of the way, 220 or
    // 0xDC. An amount of 1 must give the same as 0.5, which shows the limit.
    struct TCase
    {
        float fAmount;
        int nRed;
        int nGreen;
        int nBlue;
    };
    // Red's grey is 0.299; graded fully it is mix(red, 0.299 x (1.08, 1, 0.86), 0.8).
    for (const TCase& c : {TCase{0.0f, 0xFF, 0x00, 0x00}, TCase{0.25f, 0xDC, 0x0F, 0x0D},
                           TCase{0.5f, 0xBA, 0x1E, 0x1A}, TCase{1.0f, 0xBA, 0x1E, 0x1A}})
    {
        effect->SetFloat(effect->GetParameterByName("fGradeAmount"), c.fAmount);
        ASSERT_EQ(1, m_Device->GetDeviceWrapper()->BeginScene());
        DrawEffectFullScreen(effect);
        m_Device->GetDeviceWrapper()->EndScene();
        const D3DCOLOR centre = ScreenAt(m_nBackWidth / 2, m_nBackHeight / 2);
        EXPECT_NEAR(c.nRed, Channel(centre, 16), 3) << "grade " << c.fAmount;
        EXPECT_NEAR(c.nGreen, Channel(centre, 8), 3) << "grade " << c.fAmount;
        EXPECT_NEAR(c.nBlue, Channel(centre, 0), 3) << "grade " << c.fAmount;
    }
    ReleaseTextureHandle(&red);
    ReleaseTextureHandle(&black);
    effect->Release();
}

// Separates three colours: green is the cleared screen, blue the scene texture behind the jelly
// and red the jelly's body. The colour of a sample therefore tells whether the jelly was drawn
// there.
TEST_F(GameEffectsTest, TheJellyShowsWhereTheHeightMapHasHeight)
{
    CBaseEffect* effect = m_Device->GetEffect("LiquidRender.fx");
    ASSERT_NE(nullptr, effect);
    // Height on the left half of the 64 x 64 height image only, in a red body; the scene behind is
    // blue. The height image holds the frame at its own size, so the jelly covers the left half of the
    // viewport: here a frame between bars, as on a screen of another shape.
    std::vector<std::uint32_t> height(kSize * kSize);
    // The remainder is the column, so columns 0 to 31 of each row get full height and the rest get
    // none.
    for (UINT i = 0; i < height.size(); ++i)
        height[i] = (i % kSize) < kSize / 2 ? 0xFFFF0000u : 0x00000000u;
    WriteTexture("Data/Textures/Height.dds", kSize, kSize, height);
    CTextureHandle* heightMap = nullptr;
    ASSERT_EQ(1, m_Device->LoadTexture("Height.dds", &heightMap, 0, D3DFMT_UNKNOWN));
    CTextureHandle* blue = Texture("Blue.dds", 0xFF0000FFu);
    effect->SetTextureHandle(effect->GetParameterByName("BaseTexture"), heightMap);
    effect->SetTextureHandle(effect->GetParameterByName("Background"), blue);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The screen quad's clip-space corners stand in for the level's grid.
    effect->SetMatrix(effect->GetParameterByName("WorldViewProj"), &identity);
    effect->SetTechniqueByName("SM3Technique");

    CWGraphicsDevice* device = m_Device->GetDeviceWrapper();
    // Clears while the viewport still covers the whole target. Clear is confined to the viewport,
    // so after the change below the bars would miss the green that the last check expects.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    const UINT w = m_nBackWidth;
    const UINT h = m_nBackHeight;
    // The frame is the middle half of the screen: for a height of 64 it covers rows 16 to 47, with
    // bars of 16 rows above and below.
    const D3DVIEWPORT9 frame{0, h / 4, w, h / 2, 0.0f, 1.0f};
    m_Device->SetViewport(&frame);
    ASSERT_EQ(1, device->BeginScene());
    DrawEffectFullScreen(effect);
    device->EndScene();

    const D3DCOLOR jelly = ScreenAt(w / 4, h / 2);
    const D3DCOLOR empty = ScreenAt(w * 3 / 4, h / 2);
    EXPECT_GT(Channel(jelly, 16), Channel(jelly, 8) + 60) << "the body's red, over the green screen";
    // Exactly the clear colour, and not the blue of the scene texture: where there is no height
    // the target is left as it was.
    EXPECT_EQ(0x00FF00u, empty) << "no height, no jelly";
    // Two rows inside the frame there is already jelly, so the image starts at the frame's edge
    // and not at the screen's. The next sample, at an eighth of the height, is in the middle of
    // the upper bar.
    EXPECT_GT(Channel(ScreenAt(w / 4, h / 4 + 2), 16), 0x80) << "from the frame's top edge";
    EXPECT_EQ(0x00FF00u, ScreenAt(w / 4, h / 8)) << "nothing on the bar";
    ReleaseTextureHandle(&heightMap);
    ReleaseTextureHandle(&blue);
    effect->Release();
}

// With a height image the size of the viewport, the jelly read at its own pixel, unfiltered, is the
// jelly the filtered reads draw: the same heights, slopes and edges, in a frame between bars.
TEST_F(GameEffectsTest, TheJellyReadAtItsPixelIsTheJellyTheFilteredReadsDraw)
{
    CBaseEffect* effect = m_Device->GetEffect("LiquidRender.fx");
    ASSERT_NE(nullptr, effect);
    const UINT w = m_nBackWidth;
    const UINT h = m_nBackHeight;
    const D3DVIEWPORT9 frame{0, h / 4, w, h / 2, 0.0f, 1.0f};
    // Two round bodies of different colours, one cut by the image's right edge, with heights that
    // slope every way; a scene behind with a colour ramp, so that refraction shows.
    std::vector<std::uint32_t> height(static_cast<std::size_t>(w) * frame.Height);
    std::vector<std::uint32_t> behind(static_cast<std::size_t>(w) * h);
    // A dome: 1 in the centre, falling with the square of the distance to 0 at the radius and held
    // there beyond it. Half way out the height is 1 - 0.25 = 0.75.
    const auto body = [](float dx, float dy, float radius)
    { return std::max(0.0f, 1.0f - (dx * dx + dy * dy) / (radius * radius)); };
    for (UINT y = 0; y < frame.Height; ++y)
        for (UINT x = 0; x < w; ++x)
        {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const float a = body(fx - 0.3f * static_cast<float>(w),
                                 fy - 0.5f * static_cast<float>(frame.Height), 0.25f * static_cast<float>(w));
            // This body's centre lies on the right edge, so its height is cut off there and the
            // reads of neighbouring texels at the image's border are tested too.
            const float b = body(fx - static_cast<float>(w), fy - 0.4f * static_cast<float>(frame.Height),
                                 0.3f * static_cast<float>(w));
            // The sum is limited to 1 before scaling, so that alpha stays within 255 and fits the
            // top byte after the shift. A height of 0.75 becomes 191.
            const auto alpha = static_cast<std::uint32_t>(std::min(1.0f, a + b) * 255.0f);
            // Where the bodies meet, the higher one gives the colour, so the colour changes
            // abruptly while the height does not.
            height[static_cast<std::size_t>(y) * w + x] =
                (alpha << 24) | (a >= b ? 0x00C02010u : 0x0020A0E0u);
        }
    // Red grows with the column and blue with the row, so a read shifted in either direction can
    // change the colour. With a width of 64, column 32 has red 32 * 255 / 64 = 127.
    for (UINT i = 0; i < behind.size(); ++i)
        behind[i] = 0xFF000000u | ((i % w) * 255 / w) << 16 | ((i / w) * 255 / h);
    WriteTexture("Data/Textures/Bodies.dds", w, frame.Height, height);
    WriteTexture("Data/Textures/Behind.dds", w, h, behind);
    CTextureHandle* heightMap = nullptr;
    CTextureHandle* scene = nullptr;
    ASSERT_EQ(1, m_Device->LoadTexture("Bodies.dds", &heightMap, 0, D3DFMT_UNKNOWN));
    ASSERT_EQ(1, m_Device->LoadTexture("Behind.dds", &scene, 0, D3DFMT_UNKNOWN));
    effect->SetTextureHandle(effect->GetParameterByName("BaseTexture"), heightMap);
    effect->SetTextureHandle(effect->GetParameterByName("Background"), scene);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    effect->SetMatrix(effect->GetParameterByName("WorldViewProj"), &identity);
    CWGraphicsDevice* device = m_Device->GetDeviceWrapper();
    // Draws one technique into the frame on a freshly cleared screen and returns the whole back
    // buffer, bars included. The full viewport is set again before the clear because the previous
    // call leaves the narrower frame in place.
    const auto drawn = [&](const char* pszTechnique)
    {
        const D3DVIEWPORT9 screen{0, 0, w, h, 0.0f, 1.0f};
        m_Device->SetViewport(&screen);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
        m_Device->SetViewport(&frame);
        effect->SetTechniqueByName(pszTechnique);
        EXPECT_EQ(1, device->BeginScene());
        DrawEffectFullScreen(effect);
        device->EndScene();
        return graphics_test::ReadSurfacePixels(
            D3DDevice(), D3DPtrOf<IDirect3DSurface9>(m_Device->GetBackBufferSurface()));
    };
    const std::vector<std::uint32_t> filtered = drawn("SM3Technique");
    const std::vector<std::uint32_t> atPixel = drawn("SM3TechniqueAtPixel");
    ASSERT_EQ(filtered.size(), atPixel.size());
    int jelly = 0;
    int differing = 0;
    for (std::size_t i = 0; i < filtered.size(); ++i)
    {
        // Counts the pixels that are no longer the clear green, to make sure there is jelly to
        // compare. Two pictures without any would match as well.
        jelly += (filtered[i] & 0x00FFFFFFu) != 0x00FF00u ? 1 : 0;
        // A pixel counts once however many channels differ, hence the break. A step of one is
        // allowed for rounding between the two ways of reading.
        for (const int shift : {0, 8, 16})
            if (std::abs(Channel(filtered[i], shift) - Channel(atPixel[i], shift)) > 1)
            {
                ++differing;
                break;
            }
    }
    // At least an eighth of the frame must be jelly: for a 64 x 32 frame that is more than 256
    // pixels. This also fails if both reads came back empty.
    EXPECT_GT(jelly, static_cast<int>(w * frame.Height / 8)) << "the bodies show as jelly";
    EXPECT_EQ(0, differing) << "pixels more than 1/255 apart";
    ReleaseTextureHandle(&heightMap);
    ReleaseTextureHandle(&scene);
    effect->Release();
}

} // namespace
