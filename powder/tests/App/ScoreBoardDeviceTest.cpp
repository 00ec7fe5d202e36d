// The score boards on the null graphics device with the game's own board effects: a level without
// board art draws its boards through the plain text overlay, one with it through the board effect,
// and the mask comes from the textures folder.

#include "ContentFixture.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "powder/Scoring/ScoreBoard.h"

#include "SourceDir.h"
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

LRESULT NoWindowProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

std::string SourceFile(const std::string& relative)
{
    std::ifstream file(std::string(RE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string WhiteDds()
{
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.width = 4;
    shape.height = 4;
    d3dxtex::TextureImage image;
    d3dxtex::CreateTextureImage(shape, image);
    std::vector<std::uint8_t> file;
    d3dxtex::WriteDds(image, file);
    return std::string(file.begin(), file.end());
}

class ScoreBoardDeviceTest : public ContentTest
{
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        for (const char* effect : {"BasicTextOverlay.fx", "ScoreBoardText.fx"})
            Write(std::string("Shaders/") + effect,
                  SourceFile(std::string("content/Data/Shaders/") + effect));
        Write("Textures/Boards_Alpha.DDS", WhiteDds());
        SetD3D9Backend(D3D9Backend::Null);
        device = std::make_unique<CGraphicsDevice>();
        TWindowDesc desc;
        desc.pfnWndProc = NoWindowProcedure;
        desc.nWidth = 320;
        desc.nHeight = 180;
        ASSERT_EQ(1, device->Initialize(&desc));
        manager->m_pDevice = device->GetDeviceWrapper();
        scene.reset(SceneWithDefaultColours());
    }
    void TearDown() override
    {
        board.reset();
        scene.reset();
        ContentTest::TearDown();
        device.reset();
    }
    // The boards of a map folder with or without the board art.
    void MakeBoard(bool bBoardArt)
    {
        Folder("Maps/Level");
        if (bBoardArt)
            Write("Maps/Level/BoardTotalScore_Box.JPG", "a picture");
        manager->m_strMapFolder = manager->m_strMapsFolder + "Level/";
        board = std::make_unique<CScoreBoard>();
    }
    IDirect3DDevice9* D3DDevice() const { return device->GetDeviceWrapper()->GetD3DDevice(); }
    int CountDraws() const
    {
        int nDraws = 0;
        for (UINT i = 0; i < D3D9TestDrawLogSize(D3DDevice()); ++i)
        {
            const D3D9LogKind kind = D3D9TestDrawLogEntry(D3DDevice(), i)->Kind;
            nDraws += kind == D3D9LogKind::DrawIndexedPrimitive || kind == D3D9LogKind::DrawPrimitive ? 1 : 0;
        }
        return nDraws;
    }
    int DrawBoards(float fAlpha = 1.0f)
    {
        D3D9TestClearDrawLog(D3DDevice());
        EXPECT_EQ(1, device->GetDeviceWrapper()->BeginScene());
        board->RenderComboBar(fAlpha);
        device->GetDeviceWrapper()->EndScene();
        return CountDraws();
    }

    std::unique_ptr<CGraphicsDevice> device;
    std::unique_ptr<CGameScene> scene;
    std::unique_ptr<CScoreBoard> board;
};

TEST_F(ScoreBoardDeviceTest, WithoutBoardArtTheBoardsDrawThroughThePlainOverlay)
{
    MakeBoard(false);
    ASSERT_EQ(1, board->m_bPlainOverlay);
    ASSERT_NE(nullptr, board->m_pTicker);
    CBaseEffect* effect = board->m_pTicker->GetEffect();
    ASSERT_NE(nullptr, effect);
    EXPECT_STREQ("BasicTextOverlay.fx", effect->GetName().c_str());
    for (const CTextObject* pStar : {board->m_apStars[0], board->m_apStars[1], board->m_apStars[2]})
        EXPECT_EQ(effect, pStar->GetEffect()) << "every board object shares the plain overlay";
    EXPECT_NE(nullptr, board->m_pMaskTexture) << "the mask comes from the textures folder";
    EXPECT_EQ(5, DrawBoards()) << "the bar, the three stars and the ticker";
}

TEST_F(ScoreBoardDeviceTest, WithBoardArtTheBoardsDrawThroughTheBoardEffect)
{
    MakeBoard(true);
    ASSERT_EQ(0, board->m_bPlainOverlay);
    ASSERT_NE(nullptr, board->m_pTicker);
    ASSERT_NE(nullptr, board->m_pTicker->GetEffect());
    EXPECT_STREQ("ScoreBoardText.fx", board->m_pTicker->GetEffect()->GetName().c_str());
    // The bar shows a picture, which brings the video effect: it must take the board effect back, or
    // the bar is not drawn (four draws).
    EXPECT_EQ(board->m_pTicker->GetEffect(), board->m_pStarsBar->GetEffect());
    EXPECT_EQ(5, DrawBoards()) << "the bar, the three stars and the ticker, as without the art";
}

// The glow's drawing of the boards fades the ticker in after the level intro; while it is faded out
// entirely the ticker is not drawn (the bar and the stars glow at full strength all along).
TEST_F(ScoreBoardDeviceTest, ATickerFadedOutEntirelyIsNotDrawn)
{
    for (const bool bBoardArt : {false, true})
    {
        SCOPED_TRACE(bBoardArt ? "board art" : "plain overlay");
        MakeBoard(bBoardArt);
        EXPECT_EQ(4, DrawBoards(0.0f)) << "the bar and the three stars";
        EXPECT_EQ(5, DrawBoards(0.25f)) << "and the ticker, fading in";
    }
}

} // namespace
