// What the booted game draws and does with its own answers to its hooks, on the null device with the
// sample event loaded: the stunt displayers' lines, the score board's star bar and a debug circle in
// the device's log of a frame, the floating score's digits, the VCR switch on the real render, the wide
// lines and the fonts handed back at the end, and a level played with its unbuilt neighbours absent.

#include "coreengine/Diagnostics/AbsentHook.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "coreengine/Graphics/Render/LineRender.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameTimer.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/DigitFont.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/RoundTargetSprites.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/SplitDisplayer.h"
#include "powder/tests/Wiring/BootedGameFixture.h"
#include "testkit/game/RecordingParticleEmission.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace wiring_test
{
namespace
{

constexpr std::uint32_t kCircleColour = 0xFF12F0E1u;

class WiringFrame : public BootedGameTest
{
protected:
    IDirect3DDevice9* D3DDevice() { return Manager().GetGraphicsDevice()->GetD3DDevice(); }

    std::vector<D3D9DrawRecord> DrawsOfAFrame()
    {
        D3D9TestClearDrawLog(D3DDevice());
        RenderFrame();
        std::vector<D3D9DrawRecord> draws;
        for (UINT i = 0; i < D3D9TestDrawLogSize(D3DDevice()); ++i)
            draws.push_back(*D3D9TestDrawLogEntry(D3DDevice(), i));
        return draws;
    }

    // The colours of the user-pointer vertices of a draw, read at the offset within each vertex.
    static std::vector<std::uint32_t> VertexColours(const D3D9DrawRecord& draw, std::size_t offset)
    {
        std::vector<std::uint32_t> colours;
        if (draw.VertexStride < offset + 4)
            return colours;
        for (std::size_t at = offset; at + 4 <= draw.VertexData.size(); at += draw.VertexStride)
        {
            std::uint32_t colour = 0;
            std::memcpy(&colour, draw.VertexData.data() + at, sizeof colour);
            colours.push_back(colour);
        }
        return colours;
    }
};

bool HasColour(const std::vector<std::uint32_t>& colours, std::uint32_t rgb)
{
    return std::any_of(colours.begin(), colours.end(),
                       [rgb](std::uint32_t c) { return (c & 0xFFFFFFu) == rgb; });
}

// The wide lines (an indexed draw of 16-byte vertices, colour at 8) of the split displayer the combo
// holds, the debug drawing's circle (a plain draw of 16-byte vertices, colour at 12), and the star bar
// of the score board, a picture shown with the game's video effect.
TEST_F(WiringFrame, TheSampleEventsFrameDrawsTheDisplayersLinesTheStarBarAndADebugCircle)
{
    CGameScene& scene = LoadEvent(1, 1, 1);
    ASSERT_NE(nullptr, scene.m_pStuntTracker);
    auto* pSplit = new CSplitDisplayer(D3DXVECTOR2(960.0f, 540.0f), D3DXVECTOR2(400.0f, 0.0f));
    pSplit->m_fAge = 1.0f;
    const std::uint32_t dwLineRgb = pSplit->m_dwColor & 0xFFFFFFu;
    scene.m_pStuntTracker->m_Displayers.Add(pSplit);
    auto* pDebugDraw = GetDeviceDebugDraw();
    ASSERT_NE(nullptr, pDebugDraw);
    ASSERT_EQ(S_OK, pDebugDraw->AddCircle(nullptr, D3DXVECTOR2(200.0f, 200.0f), 50.0f, 24, kCircleColour,
                                          2.0f, FALSE, TRUE));
    const CTextureHandle* pWhite = Manager().m_apSharedTextures[kSharedWhiteTexture];
    ASSERT_NE(nullptr, pWhite) << "White.DDS of the sample content";
    auto* pWhiteTexture = static_cast<IDirect3DBaseTexture9*>(pWhite->GetTexture()->GetD3DPtr());

    const std::vector<D3D9DrawRecord> draws = DrawsOfAFrame();

    const bool bLines = std::any_of(draws.begin(), draws.end(),
                                    [&](const D3D9DrawRecord& d) {
                                        return d.Kind == D3D9LogKind::DrawIndexedPrimitiveUP &&
                                               HasColour(VertexColours(d, 8), dwLineRgb);
                                    });
    EXPECT_TRUE(bLines) << "the split displayer's lines";
    const bool bCircle = std::any_of(draws.begin(), draws.end(),
                                     [&](const D3D9DrawRecord& d)
                                     {
                                         return d.Kind == D3D9LogKind::DrawPrimitiveUP &&
                                                HasColour(VertexColours(d, 12), kCircleColour & 0xFFFFFFu);
                                     });
    EXPECT_TRUE(bCircle) << "the debug circle";
    const bool bStarBar = std::any_of(
        draws.begin(), draws.end(),
        [&](const D3D9DrawRecord& d)
        { return std::find(d.Textures.begin(), d.Textures.end(), pWhiteTexture) != d.Textures.end(); });
    EXPECT_TRUE(bStarBar) << "the star bar's picture";
}

// A score shown at a place floats up in the big digits of "Digits.DDS": the loader's digit font makes one
// glyph particle per character, each with its glyph's rectangle of the sheet (the particles' own
// emission is a recording here: emitting particles is the particle system's).
TEST_F(WiringFrame, AShownScoreFloatsInTheLoadersDigitFont)
{
    CGameScene& scene = LoadEvent(1, 1, 1);
    const DigitFont* pFont = Manager().m_pDigitFont;
    ASSERT_NE(nullptr, pFont);
    ASSERT_NE(nullptr, scene.m_pParticles);
    CRecordingParticleEmission emission;
    scene.m_pParticles->m_pEmission = &emission;

    const D3DXVECTOR2 vAt(500.0f, 400.0f);
    scene.AddScore(1234, true, &vAt, 1.0f, 0xFFFFFFFFu);

    scene.m_pParticles->m_pEmission = nullptr;
    const std::string expected = "1,234";
    ASSERT_EQ(expected.size(), emission.m_Shots.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(expected[i]);
        const CRecordingParticleEmission::TShot& shot = emission.m_Shots[i];
        EXPECT_EQ(pFont->m_vGlyphMin[c][0], shot.vAxis.x) << expected[i];
        EXPECT_EQ(pFont->m_vGlyphMin[c][1], shot.vAxis.y) << expected[i];
        EXPECT_EQ(pFont->m_vGlyphMax[c][0], shot.vAxis.z) << expected[i];
        EXPECT_EQ(pFont->m_fGlyphWidth[c], shot.vVel.z) << expected[i];
    }
    EXPECT_EQ(1234, scene.m_nScore);
}

// The switch to the recorder's look: silent at first, the white flash rises, the look swaps at its
// peak, and the flash is gone when the switch ends; all of it driven by the frames the game draws.
TEST_F(WiringFrame, TheVCRSwitchFlashesSwapsAndEndsOnTheRealRender)
{
    LoadEvent(1, 1, 1);
    CGameManager& manager = Manager();
    ASSERT_EQ(0, manager.m_nVCRMode);
    ASSERT_EQ(1, manager.SetVCRMode(1));
    float fBrightest = 0.0f;
    int nSwapFrame = -1;
    int nBrightestFrame = -1;
    for (int nFrame = 0; nFrame < 60; ++nFrame)
    {
        ++manager.m_nFrameCount;
        RenderFrame();
        if (manager.m_fWhiteAmount > fBrightest)
        {
            fBrightest = manager.m_fWhiteAmount;
            nBrightestFrame = nFrame;
        }
        if (nSwapFrame < 0 && manager.m_nVCRMode == 1)
            nSwapFrame = nFrame;
    }
    EXPECT_GT(fBrightest, 0.9f) << "the flash";
    ASSERT_GE(nSwapFrame, 0) << "the swap";
    EXPECT_LE(nBrightestFrame, nSwapFrame) << "the look swaps once the flash has peaked";
    EXPECT_EQ(0.0f, manager.m_fWhiteAmount);
    EXPECT_EQ(1.0f, manager.m_fVCRAmount);
    EXPECT_FALSE(gGameTimers[kTimerVCRSwitch].IsStarted()) << "the switch ended";
}

// The game gives the wide-line renderer its device when it starts and takes it back at its end, with
// every font of the font list.
TEST_F(WiringFrame, TheGameEndTakesTheWideLinesDeviceAndTheFontsBack)
{
    IDirect3DDevice9* pDevice = D3DDevice();
    const float afLine[] = {10.0f, 10.0f, 200.0f, 40.0f};
    auto linesDrawn = [&]
    {
        D3D9TestClearDrawLog(pDevice);
        GetLineRender()->AddPolyline(afLine, 2, 0xFFFFFFFFu, 3.0f);
        GetLineRender()->Flush();
        return D3D9TestDrawLogSize(pDevice) > 0;
    };
    EXPECT_TRUE(linesDrawn());
    ASSERT_GE(AddFont("SAF", 24, 0, 0.0f), 0);
    EndGame();
    EXPECT_FALSE(linesDrawn()) << "no device, no lines";
    EXPECT_EQ(0, GetFontList().GetSize());
}

// The player's cursor is the game manager's steady aim arrow, shown on a quad of its own that leaves
// the video's play mode as the controller set it (looping).
TEST_F(WiringFrame, ThePlayersCursorIsTheAimArrowOnAQuadOfItsOwn)
{
    CGameScene& scene = LoadEvent(1, 1, 1);
    const CPlayerController* pController = scene.m_apControllers[0];
    ASSERT_NE(nullptr, pController);
    CVideoWrapper* pSteady = Manager().m_apAimArrowVideos[0];
    ASSERT_NE(nullptr, pSteady) << "ArrowSteady_Red of the sample content";
    EXPECT_EQ(pSteady, pController->m_pCursorSprite);
    ASSERT_NE(nullptr, pController->m_pCursorText);
    EXPECT_EQ(pSteady, pController->m_pCursorText->GetVideo());
    EXPECT_EQ(CVideoWrapper::kPlayLoop, pSteady->GetPlayMode());
}

// The developer's chord plays every round of the event from its start and saves a picture of each into
// the player's folder; the installed content is never written.
TEST_F(WiringFrame, TheRoundPicturesGoIntoThePlayersFolder)
{
    // The sample rounds event: its rounds hold no talk bubbles, which are not built yet.
    CGameScene& scene = LoadEvent(1, 1, 7);
    const int nRounds = scene.m_Rounds.GetSize();
    ASSERT_GT(nRounds, 0);
    scene.SaveRoundScreenshots();
    const std::filesystem::path stats = m_Folder.Path() / "data" / "RozarEzadeviz" / "Stats";
    for (int n = 1; n <= nRounds; ++n)
    {
        char szName[32];
        std::snprintf(szName, sizeof szName, "T1_L07_R%02d.jpg", n);
        const std::string picture = testkit::ReadWholeFile(stats / szName);
        ASSERT_GT(picture.size(), 4u) << szName;
        EXPECT_EQ('\xFF', picture[0]) << "a JPEG file";
        EXPECT_EQ('\xD8', picture[1]);
    }
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Path() / "game" / "Stats"));
    EXPECT_EQ(nRounds - 1, scene.m_nCurrentRound) << "the last round was played last";
}

class WiringAbsentHooks : public BootedGameTest
{
};

// Every hook the first seconds of play meet is installed now: with the round targets' sprites taken
// away, the game plays the first seconds of the sample rounds event and draws its frames without them,
// and the absent hook says so once in the log.
TEST_F(WiringAbsentHooks, AnAbsentHookIsALoggedNoOp)
{
    IRoundTargetSprites* pInstalled = SetRoundTargetSprites(nullptr);
    CGameScene& scene = LoadEvent(1, 1, 7);
    for (int nFrame = 0; nFrame < 240; ++nFrame)
    {
        RunUpdates(1);
        if (nFrame % 60 == 0)
            RenderFrame();
    }
    EXPECT_GT(scene.m_Groups.GetSize(), 0) << "the first round's Drobbles came in";
    // Each is logged once a run: this log holds the line unless an earlier test of the same run met the
    // hook first.
    const std::string log = DebugLog();
    for (const char* pszHook : {"IRoundTargetSprites"})
    {
        EXPECT_TRUE(WasAbsentHookReported(pszHook)) << pszHook;
        const std::string line = std::string("No ") + pszHook + " installed";
        const std::size_t at = log.find(line);
        EXPECT_TRUE(at == std::string::npos || log.find(line, at + 1) == std::string::npos)
            << pszHook << " is logged once";
    }
    SetRoundTargetSprites(pInstalled);
}

} // namespace
} // namespace wiring_test
