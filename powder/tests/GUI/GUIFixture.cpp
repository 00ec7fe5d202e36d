/*
 * Drives a game world through single updates for the interface tests. BeginInput moves the clocks
 * and turns the list of held keys into presses and releases, the caller does its work, and
 * EndInput closes the input frame, so the two calls belong in pairs. The held keys are remembered
 * from one update to the next, and MenuFrame adds the menus' update and a drawn frame.
 */
#include "powder/tests/GUI/GUIFixture.h"

#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GameMenu.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace gui_test
{

void GUITest::SetUp()
{
    // Set before Start so the world can call it; it goes through the virtual LinkContent, which a
    // derived fixture may replace.
    m_Options.linkContent = [this](const fs::path& game) { LinkContent(game); };
    ASSERT_EQ("", m_World.Start(m_Options));
}

CVideoWrapper* GUITest::LoadOpaqueClip()
{
    CVideoWrapper* pClip = nullptr;
    Manager().LoadGUIVideo("EventsMenu/FreeStyle.bik", &pClip, 0, 0, 0);
    return pClip;
}

void GUITest::LinkContent(const fs::path& game)
{
    LinkBuiltContent(game, m_Options.bPackage);
}

void GUITest::TearDown()
{
    m_World.Stop();
}

void GUITest::BeginInput(const std::vector<int>& keys)
{
    CGameManager& manager = Manager();
    ++manager.m_nFrameCount;
    manager.m_fTotalTime += kGameFrameStep;
    manager.m_fFrameStep = kGameFrameStep;
    // Only changes are sent: with Left held before and Return asked now, Left gets 0 and Return
    // gets 1, while a key in both lists gets nothing.
    for (int key : m_KeysDown)
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            manager.SetKey(key, 0);
    for (int key : keys)
        if (std::find(m_KeysDown.begin(), m_KeysDown.end(), key) == m_KeysDown.end())
            manager.SetKey(key, 1);
    m_KeysDown = keys;
}

void GUITest::EndInput()
{
    Manager().EndInputFrame();
}

void GUITest::Step(const std::vector<int>& keys)
{
    BeginInput(keys);
    EndInput();
}

void GUITest::Pointer(int x, int y, bool bLeft)
{
    Manager().OnMouse(x, y, bLeft ? 1 : 0, 0, 0, 0);
}

void GUITest::MenuFrame(const std::vector<int>& keys)
{
    BeginInput(keys);
    Menu().Update();
    EndInput();
    BeginFrame();
    Menu().Render();
    EndFrame();
}

void GUITest::PressInMenus(int nKey)
{
    MenuFrame({nKey});
    MenuFrame();
}

int GUITest::StepMenu(CBaseMenu& menu, const std::vector<int>& keys)
{
    BeginInput(keys);
    const int accepted = menu.CBaseMenu::Update();
    EndInput();
    return accepted;
}

std::vector<std::uint32_t> GUITest::ReadBackBuffer() const
{
    std::vector<std::uint32_t> pixels = m_World.ReadBackBuffer();
    EXPECT_FALSE(pixels.empty()) << "the back buffer could not be read";
    return pixels;
}

} // namespace gui_test
