// The front end drawn on OpenGL and read back: a masked layer and its child seen only through a
// matte's hole, a list with its highlight frame, a message box, texts whose height follows their scale,
// the HUD's panels, and a pad-only input script walking a list, a grid and a list door and answering a
// box through the window's events and a virtual pad. RE_TEST_SCREENSHOTS keeps the pictures.
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Render/LineRender.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "platform/win32/InputScript.h"
#include "platform/win32/Window.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/ProgramGlobals.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/tests/GUI/FlyingIcons.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "powder/tests/GUI/HUDScene.h"
#include "testkit/Screenshot.h"
#include "testkit/game/RecordingRoundFlowServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace
{
using gui_test::GUITest;

// The expected colour where nothing is drawn. The probes compare only red, green and blue, so its
// alpha byte plays no part.
constexpr std::uint32_t kBlack = 0xFF000000u;

// Dark means that red, green and blue are all below 24, which leaves room for slight differences
// in rendering. 0xFF171717 (23 each) is dark, 0xFF180000 (red 24) is lit. Alpha is ignored.
bool IsDark(std::uint32_t argb)
{
    return ((argb >> 16) & 0xFF) < 24 && ((argb >> 8) & 0xFF) < 24 && (argb & 0xFF) < 24;
}

// The shift picks the byte: 16 is red, 8 green, 0 blue. From 0xFFF57227 they give 245, 114 and 39.
// The result is a signed int, so two channels can be subtracted.
int Channel(std::uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFFu);
}

class GUIPixelTest : public GUITest
{
protected:
    void SetUp() override
    {
        // Chosen before the base set-up creates the device; these tests need real pixels to read
        // back.
        m_Options.eBackend = D3D9Backend::OpenGL;
        // A fatal failure inside the base set-up returns only from there. The wrapper stops this
        // function too, before it uses a device that may not exist.
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        GetLineRender()->Initialize(Device().GetDeviceWrapper());
        Menu().m_bShowMenus = 1;
        // The English texts, for the box's labels.
        GetLocalizedStringsBank().LoadLanguage(0);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the base last, so the device is still there
        // when the line renderer is released.
        GetLocalizedStringsBank().FreeAll();
        GetLineRender()->Release();
        GUITest::TearDown();
    }
    // Saves and returns the same read-back, so a kept picture shows exactly the pixels the test
    // went on to check.
    std::vector<std::uint32_t> Shoot(const std::string& name)
    {
        std::vector<std::uint32_t> pixels = ReadBackBuffer();
        testkit::SaveScreenshot(name, m_World.BackWidth(), m_World.BackHeight(), pixels);
        return pixels;
    }
    // The rows (top, bottom) holding lit pixels within the columns.
    std::pair<int, int> LitRows(const std::vector<std::uint32_t>& pixels, int left, int right) const
    {
        // Both stay -1 when nothing is lit, which callers can test for. Otherwise both rows are
        // inclusive, so a height is bottom - top + 1.
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < static_cast<int>(m_World.Height()); ++y)
            for (int x = left; x < right; ++x)
                if (!IsDark(PixelAt(pixels, x, y)))
                {
                    // Rows are scanned downwards: the first lit pixel fixes the top, and each
                    // later one moves the bottom along.
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
        return {top, bottom};
    }
};

TEST_F(GUIPixelTest, AMaskedLayerAndItsChildShowOnlyThroughTheMattesHole)
{
    // The mask quad: 256 x 128 pixels centred at (640, 360); the matte's border is 4 of its 64 x 36
    // texels, 16 x 14 pixels here.
    CGUILayer* pMaskQuad = TextureLayer("LevelRect.dds", 640, 360, 2.0f);
    // Scaled up to reach well beyond the mask quad. Otherwise the black probes would prove nothing
    // about the mask.
    CGUILayer* pRed = TextureLayer("White.DDS", 640, 360, 100.0f);
    pRed->SetColor(0xFFFF0000u);
    CGUILayer* pGreen = pRed->AddChild(TextureLayer("White.DDS", 700, 360, 10.0f));
    pGreen->SetColor(0xFF00FF00u);
    CTextureHandle* pMatte = GUITexture("SmallMonitor_Matte.dds");
    ASSERT_NE(nullptr, pMatte);
    // The mask is set on the parent alone; the green probe shows that it holds for the child as
    // well.
    pRed->SetMask(pMatte, pMaskQuad);
    BeginFrame();
    pRed->Render(1.0f);
    EndFrame();
    const std::vector<std::uint32_t> pixels = Shoot("gui-mask");
    // The quad covers x 512 to 768 and y 296 to 424. Without the borders of 16 and 14 pixels, the
    // hole is about x 528 to 752 and y 310 to 410. So x 520 and y 300 lie in the border, and x 470
    // lies outside the quad altogether.
    const struct
    {
        int x;
        int y;
        std::uint32_t colour;
        const char* where;
    } probes[] = {
        {600, 360, 0xFFFF0000u, "in the hole"},           {700, 360, 0xFF00FF00u, "the child in the hole"},
        {520, 360, kBlack, "in the matte's left border"}, {640, 300, kBlack, "in the matte's top border"},
        {470, 360, kBlack, "outside the mask quad"},
    };
    for (const auto& p : probes)
    {
        const std::uint32_t got = PixelAt(pixels, p.x, p.y);
        // Each channel may be off by 8, to allow for filtering and rounding.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(Channel(p.colour, shift), Channel(got, shift), 8)
                << p.where << std::hex << " 0x" << got;
    }
    // Only the two top layers are destroyed here; the green one was handed to pRed by AddChild.
    CGUILayer::Destroy(pMaskQuad);
    CGUILayer::Destroy(pRed);
}

// An opaque clip is drawn unblended: over the matte's clear edge, where the mask lets nothing through,
// it shows the same colours as without the mask.
TEST_F(GUIPixelTest, AnOpaqueClipOverTheMattesClearEdgeShowsAsUnmasked)
{
    CGUILayer* pMaskQuad = CentredMaskQuad();
    CTextureHandle* pMatte = SmallMatte();
    ASSERT_NE(nullptr, pMatte);
    CVideoWrapper* pOpaque = LoadOpaqueClip();
    ASSERT_NE(nullptr, pOpaque);
    float afMin[2] = {};
    float afMax[2] = {};
    // Draws the clip alone on a fresh layer, so no mask carries over from one shot to the next.
    // Both shots use the same video object and place, and the rectangle is left in afMin and afMax
    // for the comparison below.
    const auto shoot = [&](bool bMasked)
    {
        CGUILayer* pClip = CGUILayer::Create();
        pClip->SetVideoObject(pOpaque, 1);
        pClip->SetPixelCentre(300, 360, 1.0f);
        if (bMasked)
            pClip->SetMask(pMatte, pMaskQuad);
        pClip->GetScreenRect(afMin, afMax);
        BeginFrame();
        pClip->Render(1.0f);
        EndFrame();
        CGUILayer::Destroy(pClip);
        return ReadBackBuffer();
    };
    const std::vector<std::uint32_t> unmasked = shoot(false);
    const std::vector<std::uint32_t> masked = shoot(true);
    // The quad's left edge is at x 512, so a clip that ends before it is covered only by the
    // matte's clear edge.
    ASSERT_LT(afMax[0], 512.0f) << "the clip lies left of the mask quad";
    int lit = 0;
    // One pixel is left out on each side, as the clip's edge may cover those pixels only partly.
    for (int y = static_cast<int>(afMin[1]) + 1; y < static_cast<int>(afMax[1]) - 1; ++y)
        for (int x = static_cast<int>(afMin[0]) + 1; x < static_cast<int>(afMax[0]) - 1; ++x)
        {
            // Fatal, so a broken mask reports its first wrong pixel and not thousands of them.
            ASSERT_EQ(PixelAt(unmasked, x, y), PixelAt(masked, x, y)) << x << ", " << y;
            lit += IsDark(PixelAt(masked, x, y)) ? 0 : 1;
        }
    // Two black pictures would also be equal, so some of the clip has to be visible.
    EXPECT_GT(lit, 0) << "the clip shows";
    CGUILayer::Destroy(pMaskQuad);
    // The test owns the video object; both layers that showed it are already destroyed.
    delete pOpaque;
}

TEST_F(GUIPixelTest, AListShowsItsLinesAndTheFrameOfItsSelection)
{
    CBaseMenu menu;
    menu.Initialize(u"List");
    for (const char* line : {"Play", "Options", "Credits"})
        menu.AddLine(String(line));
    menu.m_vLineOrigin[0] = -0.3f;
    menu.m_fTextScale = 0.4f;
    menu.m_fLineSpacing = -0.05f;
    Menu().m_bCursorShown = 0;
    menu.m_nSelection = 1;
    // A line's place depends on the heights of its neighbours, known once every line has been drawn;
    // the frame follows the rectangles of the drawing before its step.
    for (int i = 0; i < 2; ++i)
    {
        StepMenu(menu);
        BeginFrame();
        menu.DrawText(1.0f);
        EndFrame();
    }
    // One more step, so that the frame takes the rectangles of the second drawing, which are
    // final.
    StepMenu(menu);
    ASSERT_NE(0u, menu.m_dwHighlightColor) << "the selected line has its frame";
    BeginFrame();
    menu.DrawText(1.0f);
    menu.DrawHighlights();
    EndFrame();
    const std::vector<std::uint32_t> pixels = Shoot("gui-list");
    const RECT& selected = menu.m_LineRects[1];
    // The frame's top-left corner bracket, and the selected line's text in the selection colour.
    const int frameX = static_cast<int>(selected.left) - 10;
    const int frameY = static_cast<int>(selected.top) - 3;
    bool frame = false;
    // Searches 5 rows by 8 columns and is content with one lit pixel, so a bracket that lands a
    // pixel or two away still counts.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = 0; dx < 8; ++dx)
            frame = frame || !IsDark(PixelAt(pixels, frameX + dx, frameY + dy));
    EXPECT_TRUE(frame) << "corner bracket at " << frameX << ", " << frameY;
    int orange = 0;
    int grey = 0;
    for (int y = selected.top; y < selected.bottom; ++y)
        for (int x = selected.left; x < selected.right; ++x)
        {
            const std::uint32_t c = PixelAt(pixels, x, y);
            // Adds 1 for an orange pixel. 0xFFF57227 splits into 245, 114 and 39 and passes all
            // the limits, the blue one only just.
            orange += Channel(c, 16) > 200 && Channel(c, 8) > 90 && Channel(c, 8) < 160 && Channel(c, 0) < 40;
        }
    const RECT& other = menu.m_LineRects[0];
    for (int y = other.top; y < other.bottom; ++y)
        for (int x = other.left; x < other.right; ++x)
        {
            const std::uint32_t c = PixelAt(pixels, x, y);
            // Grey is taken as red and blue less than 12 apart, with red above 80 so that the
            // background and faint glyph edges do not count.
            grey += Channel(c, 16) > 80 && std::abs(Channel(c, 16) - Channel(c, 0)) < 12;
        }
    EXPECT_GT(orange, 20) << "the selected line is orange";
    EXPECT_GT(grey, 20) << "the others grey";
}

TEST_F(GUIPixelTest, AMessageBoxShowsItsTextItsLabelsAndTheSelectedButtonsFrame)
{
    Menu().m_bCursorShown = 0;
    Menu().ShowYesNoBox(u"Quit the game?");
    // Eight updates let the box fade in before the picture is taken. Each pass moves the fade and
    // the box's menu before drawing, so the frame shows the state of its own update.
    for (int i = 0; i < 8; ++i)
    {
        BeginInput({});
        Menu().UpdateMessageBoxFade();
        Menu().m_pMessageBoxMenu->CBaseMenu::Update();
        EndInput();
        BeginFrame();
        Menu().DrawMessageBox(1.0f);
        EndFrame();
    }
    const std::vector<std::uint32_t> pixels = Shoot("gui-box");
    // The text at y 0.5 (pixel row 180), the labels on the button row at y 0.0625 (row 337), Yes at
    // x -0.15 (column 544) highlighted, No at 0.15 (column 736) dimmed.
    const auto [textTop, textBottom] = LitRows(pixels, 500, 780);
    EXPECT_LT(textTop, 180);
    EXPECT_GT(textBottom, 180);
    // Takes the strongest red in an area 80 wide and 40 high around the centre. A single pixel
    // could fall between two letters or on a soft edge.
    const auto brightest = [&](int cx, int cy)
    {
        int best = 0;
        for (int y = cy - 20; y < cy + 20; ++y)
            for (int x = cx - 40; x < cx + 40; ++x)
                best = std::max(best, Channel(PixelAt(pixels, x, y), 16));
        return best;
    };
    EXPECT_GT(brightest(544, 337), 200) << "Yes, highlighted";
    // Checked from both sides: below 160 shows that No is dimmed, and above 30 that it is there at
    // all.
    EXPECT_LT(brightest(736, 337), 160) << "No, at half alpha";
    EXPECT_GT(brightest(736, 337), 30) << "but drawn";
}

TEST_F(GUIPixelTest, ATextsHeightFollowsItsScale)
{
    CTextObject& text = *Menu().m_pMenuText;
    const float scales[] = {0.0004f, 0.0008f};
    int heights[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        BeginFrame();
        text.SetFlags(0x1400);
        text.m_fScale = scales[i];
        text.m_fStretchX = 1.0f;
        text.SetColor(0xFFFFFFFFu);
        // Capitals without descenders, flat at top and bottom, so the lit rows measure the letter
        // height cleanly.
        text.SetTextW(u"HHHH");
        text.SetPosition(D3DXVECTOR3(0.0f, 0.0f, 1.0f), nullptr);
        text.Draw();
        EndFrame();
        const auto [top, bottom] = LitRows(ReadBackBuffer(), 400, 880);
        // LitRows gives -1 when nothing was drawn, and the height would then be meaningless.
        ASSERT_GE(top, 0);
        heights[i] = bottom - top + 1;
        // The font's line is 88 pixels; a capital takes a good part of it.
        const float line = 88.0f * scales[i] * 720.0f;
        // At scale 0.0004 the line is 88 x 0.0004 x 720 = 25.3 pixels, so the letters must be
        // between about 13 and 25 high. At 0.0008 the limits double to about 25 and 51.
        EXPECT_GT(heights[i], 0.5f * line) << scales[i];
        EXPECT_LT(heights[i], 1.0f * line) << scales[i];
    }
    // Two pixels of slack, since each measured height is a whole number of rows and the first one
    // is doubled.
    EXPECT_NEAR(2.0f * heights[0], heights[1], 2.0f) << "twice the scale, twice the height";
}

// A text kept as glyph quads and drawn as a picture puts the pixels the font puts there itself: the
// first frame (laid out), the next (kept) and after its text or colour changed.
TEST_F(GUIPixelTest, AKeptTextDrawsThePixelsOfTheFontsOwnDrawing)
{
    // Both texts share the HUD font and differ only in whether the glyph quads are kept, so any
    // difference in the pixels comes from the keeping.
    const auto make = [&](bool keep)
    {
        std::unique_ptr<CTextObject> text(new CTextObject());
        text->SetFont(Menu().GetHUDFont());
        if (keep)
        {
            EXPECT_TRUE(text->KeepGlyphQuads(GetGUIEffect(), kGUIPlainPictureTechnique));
        }
        return text;
    };
    // One object of each kind serves all the cases, so the kept text carries its quads from one
    // case into the next and has to notice what changed.
    const std::unique_ptr<CTextObject> plain = make(false);
    const std::unique_ptr<CTextObject> kept = make(true);
    // Sets every property again on each frame, even to the same value. The second frame of a case
    // therefore also shows that setting equal values leaves the picture right.
    const auto shoot =
        [&](CTextObject& text, const char* pszText, float x, float y, float scale, D3DCOLOR colour)
    {
        BeginFrame();
        text.m_fScale = scale;
        text.m_fStretchX = 0.85f;
        text.SetFlags(0x1400);
        text.SetText(pszText);
        text.SetColor(colour);
        text.m_vPosition = D3DXVECTOR3(x, y, 0.0f);
        text.Draw();
        EndFrame();
        return ReadBackBuffer();
    };
    // Counts pixels, not channels: the first channel more than 4 apart counts the pixel, and the
    // break goes on to the next. Alpha is not compared.
    const auto differing = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
    {
        int count = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            for (int shift : {0, 8, 16})
                if (std::abs(Channel(a[i], shift) - Channel(b[i], shift)) > 4)
                {
                    ++count;
                    break;
                }
        return count;
    };
    // The second case changes only the colour and the third only the text, so each kind of change
    // is tried alone. The fourth also moves the text, and the last changes its scale too.
    const struct
    {
        const char* text;
        float x, y, scale;
        D3DCOLOR colour;
    } cases[] = {
        {"7", -0.8125f, 0.8667f, 0.0012f, 0xFFFFD040u},  {"7", -0.8125f, 0.8667f, 0.0012f, 0x60FFD040u},
        {"8", -0.8125f, 0.8667f, 0.0012f, 0x60FFD040u},  {"1234567890", 0.1f, -0.3f, 0.0012f, 0xFFFFFFFFu},
        {"x12 WAVY", 0.33f, 0.25f, 0.003f, 0xC040C0FFu},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::uint32_t> wanted = shoot(*plain, c.text, c.x, c.y, c.scale, c.colour);
        int lit = 0;
        for (std::uint32_t pixel : wanted)
            lit += IsDark(pixel) ? 0 : 1;
        // Without some lit pixels in the reference, two empty frames would pass as equal.
        EXPECT_GT(lit, 20) << c.text;
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_EQ(0, differing(wanted, shoot(*kept, c.text, c.x, c.y, c.scale, c.colour)))
                << c.text << " " << std::hex << c.colour << " frame " << frame;
    }
    // Both objects hold the last case's text at this point, so their measurements can be compared
    // directly.
    EXPECT_EQ(plain->GetTextRect().right, kept->GetTextRect().right) << "measured as the font measures";
    EXPECT_EQ(plain->GetUnitsPerPixelX(), kept->GetUnitsPerPixelX());
}

class HUDPixelTest : public GUIPixelTest, protected CHUDScene
{
protected:
    void TearDown() override
    {
        // The HUD goes first, while the device and the managers set up by the base still exist.
        ClearHUD();
        GUIPixelTest::TearDown();
    }
    // Steps and draws the HUD, by default 60 times, which is one second of updates. The last frame
    // stays in the back buffer for Shoot.
    void Show(int nUpdates = 60)
    {
        for (int i = 0; i < nUpdates; ++i)
        {
            BeginInput({});
            hud->Update();
            EndInput();
            BeginFrame();
            hud->Render();
            EndFrame();
        }
    }
    // Counts the pixels that are not dark. The right column and the bottom row are left out, as in
    // a RECT, so {0, 0, 128, 64} covers 128 x 64 pixels.
    int LitIn(const std::vector<std::uint32_t>& pixels, int left, int top, int right, int bottom) const
    {
        int lit = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                lit += IsDark(PixelAt(pixels, x, y)) ? 0 : 1;
        return lit;
    }
};

TEST_F(HUDPixelTest, TheComboPanelTheMarkersAndTheClockShowWhereTheyBelong)
{
    // Each row names a mode, its picture and the rectangle where that mode's panel has to appear.
    const struct
    {
        int type;
        const char* shot;
        RECT lit;
    } cases[] = {
        {GAME_MODE_FREESTYLE, "hud-combo", {0, 0, 128, 64}},
        {GAME_MODE_MASTER_SHOTS, "hud-markers", {30, 30, 80, 80}},
        {GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, "hud-mode40", {0, 0, 256, 64}},
    };
    for (const auto& c : cases)
    {
        MakeHUD(c.type);
        if (c.type == GAME_MODE_MASTER_SHOTS)
        {
            // One target of each of the three types, added before the HUD is shown so that there
            // are markers to draw.
            for (int type : {6, 7, 8})
                round.m_Targets.AddNew()->m_nType = type;
            scene->m_pCurrentRound = &round;
        }
        if (c.type == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
        {
            // 16.55 seconds after a first control at 0 is well inside the limit of 100, so the
            // clock is seen while it still runs.
            scene->m_fAirStrikeTimeLimit = 100.0f;
            scene->m_fFirstControlTime = 0.0f;
            scene->m_fRealTime = 16.55f;
        }
        scene->m_nStuntsPerformed = 7;
        Show();
        const std::vector<std::uint32_t> pixels = Shoot(c.shot);
        EXPECT_GT(LitIn(pixels, c.lit.left, c.lit.top, c.lit.right, c.lit.bottom), 200) << c.shot;
        // Not one lit pixel is allowed in the 280 x 120 area around the screen's centre.
        EXPECT_EQ(0, LitIn(pixels, 500, 300, 780, 420)) << c.shot << ": the middle stays clear";
        ClearHUD();
        // The round is shared by all the cases, so the three targets must not reach the next one.
        round.m_Targets.RemoveAll();
    }
}

// Pad-only scripts through the real window: the display library's events and a virtual pad.
class GUIScriptTest : public GUIPixelTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIPixelTest::SetUp());
        Menu().m_eState = GMS_MAIN;
        Menu().m_bMenusActive = 1;
        list.Initialize(u"List");
        for (const char* line : {"Play", "Options", "Credits"})
            list.AddLine(String(line));
        list.m_fTextScale = 0.4f;
        list.m_fLineSpacing = -0.05f;
        grid.Initialize(u"Grid");
        grid.m_dwFlags = MENUF_GRID_2X3;
        // Fills the grid row by row: column i % 3 and row i / 3. Item 4 is in column 1 of row 1,
        // at 400 + 240 = 640 and 260 + 200 = 460.
        for (int i = 0; i < 5; ++i)
            AddItem(grid, 400 + 240 * (i % 3), 260 + 200 * (i / 3));
        door.Initialize(u"Door");
        door.m_dwFlags = MENUF_LIST_DOOR;
        for (const char* line : {"One", "Two", "Three"})
            door.AddLine(String(line));
        door.m_fTextScale = 0.4f;
        door.m_fLineSpacing = -0.05f;
        // Item 0 stands for the list, and item 1 lies level with it, 500 pixels to the right, so
        // right and left lead between the two.
        AddItem(door, 300, 360);
        AddItem(door, 800, 360);
        door.m_ItemLayers[0]->m_bSkip = 1;
    }
    void AddItem(CBaseMenu& menu, int x, int y)
    {
        CGUILayer* pItem = TextureLayer("LevelRect.dds", x, y);
        menu.m_ItemLayers.Add(pItem);
        menu.m_OwnedLayers.Add(pItem);
    }
    // One update of the game with the script: its input, the window's messages, the menu's step, a
    // frame and the pictures it asks for.
    void Run(CInputScript& script, int nUpdates)
    {
        // The limit on updates ends the loop even if the script never finishes; the test then sees
        // that in IsFinished.
        for (int i = 0; i < nUpdates && !script.IsFinished(); ++i)
        {
            // The order matters: the script posts its events, pumping the messages delivers them,
            // and BeginInput then takes them in. Pumped before the script's step, they would
            // arrive an update late.
            script.Step();
            Device().GetContext()->PumpMessages();
            BeginInput(m_KeysDown);
            // While the box is open only its own menu is stepped, so the button that answers it
            // cannot also act on the menu behind.
            if (Menu().m_bMessageBoxOpen)
            {
                Menu().m_pMessageBoxMenu->CBaseMenu::Update();
                Menu().UpdateMessageBox();
            }
            else if (current)
                current->CBaseMenu::Update();
            // Runs with or without a box, so the fade can also go back after the box has closed.
            Menu().UpdateMessageBoxFade();
            BeginFrame();
            if (current)
            {
                current->DrawText(1.0f);
                current->DrawHighlights();
            }
            Menu().DrawMessageBox(1.0f);
            EndFrame();
            // Taken after EndFrame, so a picture shows the update just made. The selection is
            // noted at the same moment, as later script lines move it on; -1 stands for no menu.
            for (const std::string& shot : script.TakeShots())
            {
                Shoot(shot);
                selections[shot] = current ? current->m_nSelection : -1;
            }
            EndInput();
        }
    }

    CBaseMenu list;
    CBaseMenu grid;
    CBaseMenu door;
    // The menu that is stepped and drawn; null means none, as while only the box is up.
    CBaseMenu* current = nullptr;
    std::map<std::string, int> selections;
};

TEST_F(GUIScriptTest, APadOnlyScriptWalksAListAGridAListDoorAndAnswersABox)
{
    CInputScript script;
    std::string error;
    // The game looks for a newly plugged pad once a second; the wait spans two looks, so that a pad the
    // display library reports late (a busy machine) is still found.
    ASSERT_TRUE(script.Parse("pad-only\n"
                             "plug\n"
                             "wait 130\n"
                             "signal list\n"
                             "wait 3\n"
                             "pad DOWN\nwait 3\npad DOWN\nwait 3\npad UP\nwait 3\n"
                             "shot gui-pad-list\n"
                             "signal grid\n"
                             "wait 3\n"
                             "pad RIGHT\nwait 3\npad RIGHT\nwait 3\npad DOWN\nwait 3\n"
                             "shot gui-pad-grid\n"
                             "signal door\n"
                             "wait 3\n"
                             "stick 1 0 for 2\nwait 3\npad LEFT\nwait 3\npad DOWN\nwait 3\n"
                             "shot gui-pad-door\n"
                             "signal box\n"
                             "wait 10\n"
                             "shot gui-pad-box\n"
                             "pad A\n"
                             "wait 3\n",
                             "pad.txt", error))
        << error;
    std::unique_ptr<IInputScriptSink> pSink = CreateWindowInputSink(gMainWindow);
    ASSERT_NE(nullptr, pSink);
    // The script gets a plain pointer, so pSink has to stay alive for as long as the script is
    // stepped.
    script.SetSink(pSink.get());
    TInputScriptHandlers handlers;
    handlers.signal = [&](const std::string& name)
    {
        // Any other name, "box" included, leaves no current menu, so the box is then the only
        // thing stepped.
        current = name == "list" ? &list : name == "grid" ? &grid : name == "door" ? &door : nullptr;
        if (name == "box")
            Menu().ShowYesNoBox(u"Ready?");
        if (current)
            current->m_nSelection = 0;
        return true;
    };
    // Turns an error reported by the script into a test failure without stopping the run.
    handlers.fail = [](const std::string& message) { ADD_FAILURE() << message; };
    script.SetHandlers(handlers);
    // The script's waits add up to 179 updates, so 300 leave room for its other commands.
    Run(script, 300);
    EXPECT_TRUE(script.IsFinished());
    EXPECT_TRUE(Manager().m_bPadInputMode) << "the pad is the input";
    // From 0 the selection goes to 1, 2 and back to 1. A picture never taken would read as 0 here,
    // since the map's operator[] inserts a zero, so it fails too.
    EXPECT_EQ(1, selections["gui-pad-list"]) << "down, down, up";
    // From 0 to 1 to 2; below 2 there is no sixth item, so Down goes to item 4.
    EXPECT_EQ(4, selections["gui-pad-grid"]) << "right, right, then down to the last of five";
    EXPECT_EQ(1, selections["gui-pad-door"]) << "the stick to the button, back through the door, down";
    EXPECT_TRUE(door.m_bInLineList);
    // Fatal, because the answer is taken on the next line and makes sense only once there is one.
    ASSERT_TRUE(Menu().IsMessageBoxAnswered());
    EXPECT_EQ(1, Menu().TakeMessageBoxAnswer()) << "A on the selected Yes";
    pSink.reset();
}

} // namespace
