// The score boards on OpenGL (llvmpipe under xvfb-run), read back from the screen: the sample event's
// boards lie where their outlines put them on the level picture and are seen through the scene's
// camera, as the picture is. At a score half-way between the first and the second star the stars
// board's bar lights its left half and leaves its right half dark, and the total-score board shows its
// ticker; each against the same frame drawn without the boards.
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/App/GameLevelData.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreBoard.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/LevelShotPicture.h"
#include "tools/levelshot/tests/SessionFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

// A target type the stars count the score for, and targets the score is half-way through the second
// third of: the bar stands at one half.
constexpr int kScoreCountingTargetType = 0;
constexpr int kTargets[3] = {1000, 2000, 3000};
constexpr int kHalfWayScore = 1500;
constexpr float kHalfBar = 0.5f;
// The bar adds its dark red (0x7D) onto the picture.
constexpr int kLitRise = 0x50;
constexpr int kTolerance = 4;

struct TPixelBox
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

// Shares of a box's pixels whose red rose by at least kLitRise (or reached full red), and whose colour
// changed by more than the tolerance, from the frame without the boards to the frame with them.
struct TChange
{
    double lit = 0.0;
    double changed = 0.0;
};

TChange ChangeIn(const TSurfacePicture& with, const TSurfacePicture& without, const TPixelBox& box)
{
    int nLit = 0, nChanged = 0, nAll = 0;
    for (int y = std::max(box.y0, 0); y < std::min(box.y1, static_cast<int>(with.nHeight)); ++y)
    {
        for (int x = std::max(box.x0, 0); x < std::min(box.x1, static_cast<int>(with.nWidth)); ++x)
        {
            const std::size_t i = (static_cast<std::size_t>(y) * with.nWidth + x) * 4;
            const int nRise = with.rgba[i] - without.rgba[i];
            nLit += nRise >= kLitRise || (with.rgba[i] == 255 && nRise > 0) ? 1 : 0;
            bool bChanged = false;
            for (int c = 0; c < 3; ++c)
                bChanged = bChanged || std::abs(with.rgba[i + c] - without.rgba[i + c]) > kTolerance;
            nChanged += bChanged ? 1 : 0;
            ++nAll;
        }
    }
    TChange change;
    if (nAll > 0)
    {
        change.lit = static_cast<double>(nLit) / nAll;
        change.changed = static_cast<double>(nChanged) / nAll;
    }
    return change;
}

class ScoreBoardPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (xvfb-run -a -s \"-screen 0 1280x800x24\")";
        m_Folders = std::make_unique<TSessionFolders>();
        TLevelShotOptions options;
        options.nDrobbles = 0;
        options.bLoadLevel = false;
        m_Session = std::make_unique<CLevelShotSession>(options);
        ASSERT_TRUE(m_Session->HasEvent());
        // The boards write with the first font of the list, which the session's front end made.
        ASSERT_FALSE(GetFontList().IsEmpty());
        ASSERT_TRUE(m_Session->LoadLevel());
        m_Session->RunUpdates(30);
        ASSERT_NE(nullptr, Scene().m_pScoreBoard);
        ASSERT_NE(nullptr, Scene().m_pLevelData);
    }
    void TearDown() override { m_Session.reset(); }

    CGameScene& Scene() { return *m_Session->Scene(); }
    CScoreBoard& Board() { return *Scene().m_pScoreBoard; }

    // The frame as the game draws it, and the same frame without the boards.
    void DrawWithAndWithoutBoards()
    {
        m_Session->DrawFrame();
        ASSERT_TRUE(ReadBackBuffer(m_Session->Device(), m_With));
        CScoreBoard* pBoard = Scene().m_pScoreBoard;
        Scene().m_pScoreBoard = nullptr;
        m_Session->DrawFrame();
        Scene().m_pScoreBoard = pBoard;
        ASSERT_TRUE(ReadBackBuffer(m_Session->Device(), m_Without));
        ASSERT_EQ(m_With.rgba.size(), m_Without.rgba.size());
    }

    // The pixels of a level rectangle through the scene's camera, a fraction of its width from its
    // left edge to another, shrunk by a margin of pixels against the edges' rounding.
    TPixelBox OnScreen(const D3DXVECTOR3& vMin, const D3DXVECTOR3& vMax, float fFrom, float fTo, int nMargin)
    {
        D3DXVECTOR2 a, b;
        EXPECT_TRUE(LevelPointToPixel(Scene(), vMin, a));
        EXPECT_TRUE(LevelPointToPixel(Scene(), vMax, b));
        const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        const float top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        TPixelBox box;
        box.x0 = static_cast<int>(std::ceil(left + (right - left) * fFrom)) + nMargin;
        box.x1 = static_cast<int>(std::floor(left + (right - left) * fTo)) - nMargin;
        box.y0 = static_cast<int>(std::ceil(top)) + nMargin;
        box.y1 = static_cast<int>(std::floor(bottom)) - nMargin;
        return box;
    }

    // The bar's quad as it was last drawn: its lower-left and upper-right corners in level units.
    void BarCorners(D3DXVECTOR3& vMin, D3DXVECTOR3& vMax)
    {
        const CTextObject& bar = *Board().m_pStarsBar;
        vMin = vMax = bar.GetCorner(0);
        for (int i = 1; i < 4; ++i)
        {
            const D3DXVECTOR3 c = bar.GetCorner(i);
            vMin = D3DXVECTOR3(std::min(vMin.x, c.x), std::min(vMin.y, c.y), c.z);
            vMax = D3DXVECTOR3(std::max(vMax.x, c.x), std::max(vMax.y, c.y), c.z);
        }
    }

    std::unique_ptr<TSessionFolders> m_Folders;
    std::unique_ptr<CLevelShotSession> m_Session;
    TSurfacePicture m_With;
    TSurfacePicture m_Without;
};

TEST_F(ScoreBoardPictureTest, TheStarsBarFillsItsBoardOnTheLevelUpToTheScore)
{
    CGameLevelData& level = *Scene().m_pLevelData;
    level.m_nTargetType = kScoreCountingTargetType;
    for (int i = 0; i < 3; ++i)
        level.m_nScoreTarget[i] = kTargets[i];
    Scene().m_nScore = kHalfWayScore;
    m_Session->RunUpdate();
    ASSERT_NEAR(kHalfBar, Board().m_fBarValue, 1e-4);
    DrawWithAndWithoutBoards();

    D3DXVECTOR3 vMin, vMax;
    BarCorners(vMin, vMax);
    const TPixelBox filled = OnScreen(vMin, vMax, 0.0f, kHalfBar, 2);
    const TPixelBox empty = OnScreen(vMin, vMax, kHalfBar, 1.0f, 2);
    ASSERT_GT(filled.Width(), 10) << "the bar is on screen, a board's size";
    ASSERT_GT(filled.Height(), 4);
    const TBoardGeometry& stars = Board().GetBoard(kBoardStars);
    EXPECT_NEAR(0.5f * (vMin.x + vMax.x), stars.vCentre.x, 1.0f) << "the bar sits on the stars board";
    EXPECT_NEAR(0.5f * (vMin.y + vMax.y), stars.vCentre.y, 1.0f);
    EXPECT_GE(ChangeIn(m_With, m_Without, filled).lit, 0.95) << "the bar's left half is lit";
    EXPECT_LE(ChangeIn(m_With, m_Without, empty).changed, 0.02) << "its right half is not";
}

TEST_F(ScoreBoardPictureTest, AtScoreZeroTheBarIsDarkAndTheTickerStaysOnItsBoard)
{
    m_Session->RunUpdate();
    ASSERT_EQ(0.0f, Board().m_fBarValue);
    DrawWithAndWithoutBoards();
    D3DXVECTOR3 vMin, vMax;
    BarCorners(vMin, vMax);
    EXPECT_LE(ChangeIn(m_With, m_Without, OnScreen(vMin, vMax, 0.0f, 1.0f, 2)).changed, 0.02);
    // What the boards draw lies on the total-score board (the ticker), nowhere else.
    const TBoardGeometry& total = Board().GetBoard(kBoardTotalScore);
    const TPixelBox board = OnScreen(D3DXVECTOR3(total.vMin.x, total.vMin.y, 0.0f),
                                     D3DXVECTOR3(total.vMax.x, total.vMax.y, 0.0f), 0.0f, 1.0f, -2);
    ASSERT_GT(board.Width(), 10) << "the board is on screen";
    const int w = static_cast<int>(m_With.nWidth);
    const int h = static_cast<int>(m_With.nHeight);
    const double fOnBoard = ChangeIn(m_With, m_Without, board).changed;
    EXPECT_GT(fOnBoard, 0.0) << "the ticker is drawn";
    const double fBoardShare =
        static_cast<double>(board.Width()) * board.Height() / (static_cast<double>(w) * h);
    const TPixelBox screen{0, 0, w, h};
    EXPECT_NEAR(fOnBoard * fBoardShare, ChangeIn(m_With, m_Without, screen).changed, 1e-9)
        << "every pixel the boards change lies on the board";
}

} // namespace
