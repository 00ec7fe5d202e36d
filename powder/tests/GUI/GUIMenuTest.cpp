// The menu base: list navigation (wrap, clamp, key repeat), the 2 x 3 grid, the list door, the
// pointer and the cursor, the Back button, the 100-line window, accepts under a message box, the
// palette and the faded colours (null device).
#include "platform/win32/VirtualKeys.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/tests/GUI/GUIFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using gui_test::GUITest;

// Uses no fixture, because the palette call is a plain function that needs no menu or device.
TEST(GUIPalette, ColoursTakeTheirAlphaAndUnknownNumbersAreBlack)
{
    // Half alpha expects 0x7F: 0.5 x 255 is 127.5 and the fraction is dropped. Alpha 2.0 stops at
    // 0xFF, and alpha 0 still keeps the RGB part, so number 13 gives 0x00FFFFFF. Numbers 6, 25 and
    // -1 expect black that still takes the alpha.
    const struct
    {
        int index;
        float alpha;
        D3DCOLOR colour;
    } cases[] = {
        {1, 1.0f, 0xFFF57227u},  {1, 0.5f, 0x7FF57227u},  {6, 1.0f, 0xFF000000u},  {25, 1.0f, 0xFF000000u},
        {-1, 1.0f, 0xFF000000u}, {13, 0.0f, 0x00FFFFFFu}, {11, 2.0f, 0xFFE6D2C8u},
    };
    for (const auto& c : cases)
    {
        D3DCOLOR out = 0;
        // The call returns the address it was given, so it can stand inside a larger expression;
        // the colour itself is checked through out.
        EXPECT_EQ(&out, GetGUIColor(&out, c.index, c.alpha));
        EXPECT_EQ(c.colour, out) << c.index << " " << c.alpha;
    }
}

class GUIMenuTest : public GUITest
{
protected:
    // A list of n lines with the cursor hidden (the keyboard in use).
    void MakeList(int nLines, std::uint32_t dwFlags = MENUF_VERTICAL, bool bSameText = false)
    {
        menu.Initialize(u"Test");
        for (int i = 0; i < nLines; ++i)
            menu.AddLine(String(bSameText ? "Line" : ("Line " + std::to_string(i)).c_str()));
        // Written after Initialize, so these flags replace whatever it left there.
        menu.m_dwFlags = dwFlags;
        Menu().m_bCursorShown = 0;
    }
    // n item layers in the pattern given (pixel centres).
    void MakeItems(const std::vector<std::pair<int, int>>& centres)
    {
        for (const auto& [x, y] : centres)
        {
            // The layer goes into both lists: the item list, whose index the selection uses, and
            // the owned list. The tests do not destroy these layers themselves.
            CGUILayer* pItem = TextureLayer("LevelRect.dds", x, y);
            menu.m_ItemLayers.Add(pItem);
            menu.m_OwnedLayers.Add(pItem);
        }
    }
    CBaseMenu menu;
};

TEST_F(GUIMenuTest, DownOnTheLastLineWrapsOrStaysByTheClampFlag)
{
    const struct
    {
        std::uint32_t flags;
        int from;
        int key;
        int to;
    } cases[] = {
        {MENUF_VERTICAL, 2, VK_DOWN, 0},    {MENUF_VERTICAL | MENUF_CLAMP, 2, VK_DOWN, 2},
        {MENUF_VERTICAL, 0, VK_UP, 2},      {MENUF_VERTICAL | MENUF_CLAMP, 0, VK_UP, 0},
        {MENUF_HORIZONTAL, 1, VK_RIGHT, 2}, {MENUF_HORIZONTAL, 1, VK_DOWN, 1},
    };
    for (const auto& c : cases)
    {
        MakeList(3, c.flags);
        menu.m_nSelection = c.from;
        // A step without keys releases the key of the case before. The first two cases both press
        // Down, and without the gap the second would count as a held key instead of a new press.
        StepMenu(menu);
        StepMenu(menu, {c.key});
        EXPECT_EQ(c.to, menu.m_nSelection) << "flags " << c.flags << " from " << c.from << " key " << c.key;
    }
}

TEST_F(GUIMenuTest, HoldingAKeyMovesAtThePressAfterSevenTenthsAndThenEveryFifteenHundredths)
{
    // A hundred lines, so that no move in the 90 steps reaches the end and wraps.
    MakeList(100);
    StepMenu(menu);
    std::vector<int> movedAt;
    for (int step = 0; step < 90; ++step)
    {
        // Only a step that changes the selection is recorded; its number counts updates from the
        // press, which is step 0.
        const int before = menu.m_nSelection;
        StepMenu(menu, {VK_DOWN});
        if (menu.m_nSelection != before)
            movedAt.push_back(step);
    }
    // 0.7 s is 42 updates and 0.15 s is 9; a repeat fires on the update after the delay has fully
    // passed, so one update later than the delay alone.
    ASSERT_GE(movedAt.size(), 4u);
    EXPECT_EQ(0, movedAt[0]);
    // 42 updates of delay and one more give 43. After that each repeat takes 9 + 1 = 10 updates,
    // hence 53 and 63.
    EXPECT_EQ(43, movedAt[1]);
    EXPECT_EQ(53, movedAt[2]);
    EXPECT_EQ(63, movedAt[3]);
    const std::vector<int> moves = m_Sounds.PlayedIds();
    ASSERT_FALSE(m_Sounds.Played().empty());
    EXPECT_FLOAT_EQ(1.0f, m_Sounds.Played()[0].fVolume) << "the press at full volume";
    EXPECT_FLOAT_EQ(0.5f, m_Sounds.Played()[1].fVolume) << "repeats at half";
}

// Down from 2 would land on cell 5, which does not exist with five items, so it falls back to the
// last item, 4. Up from 1 and Down from 4 wrap between the rows within column 1. Right from the
// last item goes to the first, and Left from the first to the last.
TEST_F(GUIMenuTest, AGridOfFiveOnTwoRowsOfThreeMovesByRowsAndColumns)
{
    // Items 0 1 2 on the top row, 3 4 below.
    const struct
    {
        int from;
        int key;
        int to;
    } cases[] = {{2, VK_DOWN, 4}, {1, VK_UP, 4}, {4, VK_DOWN, 1}, {4, VK_RIGHT, 0},
                 {0, VK_LEFT, 4}, {3, VK_UP, 0}, {0, VK_DOWN, 3}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.to,
                  [&]
                  {
                      // An empty input round first, so that the key that follows is a new press in
                      // every case.
                      BeginInput({});
                      EndInput();
                      BeginInput({c.key});
                      // Called between BeginInput and EndInput, while the key just fed is the
                      // current input. The arguments are the start, 2 rows, 3 columns and the
                      // number of items; no menu is involved.
                      const int to = NavigateGrid(c.from, 2, 3, 5);
                      EndInput();
                      return to;
                  }())
            << "from " << c.from << " key " << c.key;
    }
    EXPECT_EQ(0, NavigateGrid(3, 2, 3, 0)) << "an empty grid";
}

TEST_F(GUIMenuTest, TheListDoorLeadsFromTheListToTheButtonsAndBack)
{
    MakeList(3, MENUF_LIST_DOOR);
    // Item 0 stands for the list; item 1 lies level with it to the right, item 2 right and lower.
    MakeItems({{300, 360}, {700, 360}, {700, 500}});
    menu.m_ItemLayers[0]->m_bSkip = 1;
    // Starts on the last of the three lines, so the first Down already has to leave the list.
    menu.m_bInLineList = 1;
    menu.m_nSelection = 2;
    const struct
    {
        int key;
        int inList;
        int selection;
        const char* what;
    } steps[] = {
        {VK_DOWN, 0, 2, "down past the last line leaves the list for the button below it"},
        {VK_UP, 0, 1, "up from there: the button straight above beats the door off to the side"},
        {VK_LEFT, 1, 0, "left reaches the door: the list is entered at its first line"},
        {VK_UP, 1, 0, "up past the first line finds no button above: the list takes the selection back"},
    };
    for (const auto& s : steps)
    {
        StepMenu(menu);
        StepMenu(menu, {s.key});
        EXPECT_EQ(s.inList, menu.m_bInLineList) << s.what;
        EXPECT_EQ(s.selection, menu.m_nSelection) << s.what;
    }
    EXPECT_EQ(1, menu.m_ItemLayers[0]->m_bSkip) << "the door keeps its skip flag";
}

TEST_F(GUIMenuTest, AKeyHidesTheCursorAndSixPixelsAcrossShowIt)
{
    MakeList(3);
    // MakeList hides the cursor, so it is shown again for the key press to have something to hide.
    Menu().m_bCursorShown = 1;
    Pointer(200, 200, false);
    StepMenu(menu);
    StepMenu(menu, {VK_DOWN});
    EXPECT_FALSE(Menu().m_bCursorShown);
    EXPECT_EQ(200, Menu().m_nPointerX);
    // The pointer rests at x 200 when the key is pressed. Five pixels across are too few, 60
    // pixels down do not count, and six across bring the cursor back.
    const struct
    {
        int x;
        int y;
        bool shown;
    } moves[] = {{205, 200, false}, {200, 260, false}, {206, 200, true}};
    for (const auto& m : moves)
    {
        Pointer(m.x, m.y, false);
        StepMenu(menu);
        EXPECT_EQ(m.shown, Menu().m_bCursorShown != 0) << m.x << ", " << m.y;
    }
}

TEST_F(GUIMenuTest, ReleasingTheButtonOverBackIsSeenThatStepAndOverNothingIsJustAClick)
{
    MakeList(2);
    Menu().m_bCursorShown = 1;
    menu.m_pRoot = TextureLayer("LevelRect.dds", 640, 360);
    menu.m_OwnedLayers.Add(menu.m_pRoot);
    menu.CreateControlHintLayer(0);
    // A fatal check, because the button is dereferenced right below.
    ASSERT_NE(nullptr, menu.m_pBackButton);
    float afMin[2] = {};
    float afMax[2] = {};
    menu.m_pBackButton->GetScreenRect(afMin, afMax);
    const int x = static_cast<int>((afMin[0] + afMax[0]) / 2.0f);
    const int y = static_cast<int>((afMin[1] + afMax[1]) / 2.0f);
    Pointer(x, y, true);
    StepMenu(menu);
    Pointer(x, y, false);
    // Written out instead of calling StepMenu, so that IsBackPressed is asked before EndInput
    // closes the step of the release.
    BeginInput({});
    menu.CBaseMenu::Update();
    EXPECT_TRUE(menu.IsBackPressed()) << "in the step of the release";
    EndInput();
    EXPECT_FALSE(menu.m_bAccepted);

    // Forgets the sounds of the first half, so the count below covers only the click over nothing.
    m_Sounds.Clear();
    Pointer(5, 5, true);
    StepMenu(menu);
    Pointer(5, 5, false);
    StepMenu(menu);
    EXPECT_FALSE(menu.m_bAccepted);
    EXPECT_FALSE(menu.IsBackPressed());
    EXPECT_EQ(2, m_Sounds.CountOf(13)) << "press and release over nothing";
}

TEST_F(GUIMenuTest, TheBackHintFollowsTheLastDevice)
{
    MakeList(2);
    menu.m_pRoot = TextureLayer("LevelRect.dds", 640, 360);
    menu.m_OwnedLayers.Add(menu.m_pRoot);
    menu.CreateControlHintLayer(1);
    ASSERT_NE(nullptr, menu.m_pBackButton);
    // Goes to the pad, away and back, so the icon has to change in both directions after the hint
    // was created.
    for (int pad : {1, 0, 1})
    {
        Manager().m_bPadInputMode = pad;
        StepMenu(menu);
        EXPECT_EQ(Manager().GetControlIcon(pad ? 21 : 20), menu.m_pBackButton->m_pTexture) << pad;
    }
}

// On a 4:3 screen the menus sit in the 16:9 frame between bars: the pointer over a line's text, as it
// is drawn there, finds that line.
class GUIMenuBetweenBarsTest : public GUIMenuTest
{
protected:
    void SetUp() override
    {
        // Set before the base set-up, which builds the screen from these options. A 16:9 frame
        // 1024 wide is 576 high; the remaining 192 rows make two bars of 96.
        m_Options.nWidth = 1024;
        m_Options.nHeight = 768;
        GUIMenuTest::SetUp();
    }
};

TEST_F(GUIMenuBetweenBarsTest, ThePointerOverALineFindsThatLine)
{
    Menu().m_bShowMenus = 1;
    MakeList(3);
    menu.m_fTextScale = 0.3f;
    menu.m_fLineSpacing = -0.05f;
    StepMenu(menu);
    // The line rectangles are filled by drawing, so the list is drawn once before the pointer can
    // find a line.
    BeginFrame();
    menu.DrawText(1.0f);
    EndFrame();
    const int top = static_cast<int>(GetGUIBackBufferLetterbox().Y);
    ASSERT_EQ(96, top) << "the frame's bar above";
    const RECT& line = menu.m_LineRects[1];
    ASSERT_GT(line.bottom, line.top);
    Menu().m_bCursorShown = 1;
    // The rectangles count from the frame's top, the pointer from the screen's, so the bar's
    // height is added to y. The frame is as wide as the screen, so x needs no shift.
    Pointer((line.left + line.right) / 2, top + (line.top + line.bottom) / 2, false);
    StepMenu(menu);
    EXPECT_EQ(1, menu.m_nHovered);
}

TEST_F(GUIMenuTest, OfHundredAndFiftyLinesAHundredAreDrawnAroundTheSelection)
{
    Menu().m_bShowMenus = 1;
    // Every line reads the same, so the draws differ only by the "more" markers: none for a list
    // that fits, one below at the top of a longer list, one on each side further down.
    const auto draws = [&](int nLines, int nSelection)
    {
        MakeList(nLines, MENUF_VERTICAL, true);
        menu.m_nSelection = nSelection;
        StepMenu(menu);
        BeginFrame();
        menu.DrawText(1.0f);
        EndFrame();
        return DrawCount();
    };
    const int fits = draws(100, 0);
    const int below = draws(101, 0);
    const int both = draws(150, 120);
    EXPECT_EQ(21, menu.m_nFirstVisibleLine);
    EXPECT_EQ(0, menu.m_LineRects[20].bottom) << "above the window";
    EXPECT_GT(menu.m_LineRects[21].bottom, 0) << "the first line drawn";
    EXPECT_GT(menu.m_LineRects[120].bottom, 0) << "the last line drawn";
    EXPECT_EQ(0, menu.m_LineRects[121].bottom) << "below the window";
    EXPECT_GT(below, fits);
    // The extra draws of the 101-line list are the cost of one marker; two markers must cost twice
    // that.
    EXPECT_EQ(2 * (below - fits), both - fits);
}

TEST_F(GUIMenuTest, NoAcceptHappensUnderAMessageBox)
{
    MakeList(2);
    StepMenu(menu);
    EXPECT_TRUE(StepMenu(menu, {VK_RETURN})) << "without a box Return accepts";
    Menu().ShowYesNoBox(u"Sure?");
    // Releases Return, so the next one is a new press. Otherwise the refusal could come from the
    // key still being held and not from the box.
    StepMenu(menu);
    EXPECT_FALSE(StepMenu(menu, {VK_RETURN}));
    EXPECT_FALSE(menu.CanReceiveInput());
    EXPECT_TRUE(Menu().m_pMessageBoxMenu->CanReceiveInput()) << "the box's own menu takes input";
}

TEST_F(GUIMenuTest, WithTheBoxFullyShownEveryFadedColourIsTransparent)
{
    Menu().m_fGUIAlpha = 1.0f;
    D3DCOLOR colour = 0;
    // The value without a box, as a reference: half alpha gives 0x7F.
    Menu().GetFadedGUIColor(&colour, 1, 0.5f);
    EXPECT_EQ(0x7FF57227u, colour);
    Menu().ShowYesNoBox(u"Sure?");
    // Enough steps for the fade to run out; the check below wants exactly 0.
    for (int i = 0; i < 10; ++i)
    {
        Step();
        Menu().UpdateMessageBoxFade();
    }
    EXPECT_EQ(0.0f, Menu().m_fMessageBoxFade);
    for (int index : {1, 5, 11, 13})
    {
        // Full alpha is asked for and the GUI alpha is 1, so only the box's fade can bring the top
        // byte to zero.
        Menu().GetFadedGUIColor(&colour, index, 1.0f);
        EXPECT_EQ(0u, colour >> 24) << index;
    }
}

} // namespace
