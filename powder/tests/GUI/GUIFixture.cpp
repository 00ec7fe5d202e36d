#include "powder/tests/GUI/GUIFixture.h"

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Screen/BackBufferPicture.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace gui_test
{
namespace
{
LRESULT QuietWindowProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
} // namespace

bool GUITest::MakeFolders() const
{
    for (const char* folder : {"game", "home", "data", "cache", "config"})
        fs::create_directories(m_Root.Path() / folder);
    return true;
}

void GUITest::SetUp()
{
    RestartDebugLogFile();
    LinkContent();
    SetBaseFolder(fs::current_path().generic_string() + "/");
    for (int i = 0; i < gGameTimers.GetSize(); ++i)
        gGameTimers[i].Reset();
    SetD3D9Backend(m_Backend);
    m_pDevice = std::make_unique<CGraphicsDevice>();
    m_pDevice->SetContentFolders("Data/Shaders/", "Data/Textures/");
    const fs::path effects = m_Root.Path() / "cache/RozarEzadeviz/Effects/";
    fs::create_directories(effects);
    m_pDevice->SetEffectCacheFolder(effects.string().c_str());
    TWindowDesc desc;
    desc.pfnWndProc = QuietWindowProcedure;
    desc.nWidth = m_nWidth;
    desc.nHeight = m_nHeight;
    ASSERT_EQ(1, m_pDevice->Initialize(&desc));
    // A display may offer only bigger modes (a virtual screen of 1280 x 800, say): the game's screen
    // is then the top-left part of the back buffer of the size asked for.
    m_nBackWidth = m_pDevice->GetBackBufferDesc().Width;
    m_nBackHeight = m_pDevice->GetBackBufferDesc().Height;
    ASSERT_GE(m_nBackWidth, m_nWidth);
    ASSERT_GE(m_nBackHeight, m_nHeight);

    m_pManager = std::make_unique<CGameManager>();
    gGlobalGameManager = m_pManager.get();
    m_pManager->SetUpFolders();
    if (m_bPackage)
    {
        ASSERT_EQ(1, m_pManager->LoadPackages());
    }
    m_pManager->m_pUserInformation = &m_pManager->m_UserInfo;
    m_pManager->m_pDevice = m_pDevice->GetDeviceWrapper();
    m_pManager->m_fSceneBrightness = 1.0f;
    m_pManager->CreateRenderTargets();
    m_pManager->ResetViewport(0);
    if (m_nBackWidth != m_nWidth || m_nBackHeight != m_nHeight)
    {
        m_pManager->m_Viewport = D3DVIEWPORT9{0, 0, m_nWidth, m_nHeight, 0.0f, 1.0f};
        m_pManager->m_bViewportSet = 1;
        m_pDevice->SetViewport(&m_pManager->m_Viewport);
    }
    m_pManager->LoadTexture("MissingTexture.DDS", &m_pManager->m_apSharedTextures[0], 0);
    m_pManager->LoadControlAssets();
    if (m_bMenu)
    {
        m_pMenu = new GameMenu();
        m_pManager->m_pGameMenu = m_pMenu;
    }
}

void GUITest::LinkContent()
{
    const fs::path built(RE_BUILT_DATA_DIR);
    if (m_bPackage)
        fs::create_symlink(built.parent_path() / "Data.pak", m_Root.Path() / "game" / "Data.pak");
    else
        fs::create_directory_symlink(built, m_Root.Path() / "game" / "Data");
}

void GUITest::TearDown()
{
    for (CTextureHandle*& pTexture : m_Textures)
        ReleaseTextureHandle(&pTexture);
    m_pManager.reset();
    gGlobalGameManager = nullptr;
    DeleteAllFonts();
    m_pDevice.reset();
    CloseGamePackages();
    SetBaseFolder("");
    RestartDebugLogFile();
}

void GUITest::BeginInput(const std::vector<int>& keys)
{
    CGameManager& manager = *m_pManager;
    ++manager.m_nFrameCount;
    manager.m_fTotalTime += kGameFrameStep;
    manager.m_fFrameStep = kGameFrameStep;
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
    m_pManager->EndInputFrame();
}

void GUITest::Step(const std::vector<int>& keys)
{
    BeginInput(keys);
    EndInput();
}

void GUITest::Pointer(int x, int y, bool bLeft)
{
    m_pManager->OnMouse(x, y, bLeft ? 1 : 0, 0, 0, 0);
}

int GUITest::StepMenu(CBaseMenu& menu, const std::vector<int>& keys)
{
    BeginInput(keys);
    const int accepted = menu.CBaseMenu::Update();
    EndInput();
    return accepted;
}

IDirect3DDevice9* GUITest::D3D() const
{
    return m_pDevice->GetDeviceWrapper()->GetD3DDevice();
}

void GUITest::BeginFrame()
{
    D3D9TestClearDrawLog(D3D());
    m_pDevice->GetDeviceWrapper()->BeginScene();
    m_pDevice->GetDeviceWrapper()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
}

void GUITest::EndFrame()
{
    m_pDevice->GetDeviceWrapper()->EndScene();
}

int GUITest::DrawCount() const
{
    int draws = 0;
    const UINT size = D3D9TestDrawLogSize(D3D());
    for (UINT i = 0; i < size; ++i)
    {
        const D3D9LogKind kind = D3D9TestDrawLogEntry(D3D(), i)->Kind;
        draws += kind == D3D9LogKind::DrawPrimitive || kind == D3D9LogKind::DrawIndexedPrimitive ||
                         kind == D3D9LogKind::DrawPrimitiveUP || kind == D3D9LogKind::DrawIndexedPrimitiveUP
                     ? 1
                     : 0;
    }
    return draws;
}

std::vector<std::uint32_t> GUITest::ReadBackBuffer() const
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(ReadBackBufferPixels(*m_pDevice, width, height, pixels));
    EXPECT_EQ(m_nBackWidth, width);
    EXPECT_EQ(m_nBackHeight, height);
    return pixels;
}

std::uint32_t GUITest::PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) const
{
    if (x < 0 || y < 0 || x >= static_cast<int>(m_nWidth) || y >= static_cast<int>(m_nHeight))
        return 0u;
    const std::size_t index = static_cast<std::size_t>(y) * m_nBackWidth + static_cast<std::size_t>(x);
    return index < pixels.size() ? pixels[index] : 0u;
}

CTextureHandle* GUITest::GUITexture(const char* pszTexture)
{
    CTextureHandle* pTexture = nullptr;
    m_pManager->LoadGUITexture(pszTexture, &pTexture, 0);
    if (pTexture)
        m_Textures.push_back(pTexture);
    return pTexture;
}

CGUILayer* GUITest::TextureLayer(const char* pszTexture, int px, int py, float fScale)
{
    CGUILayer* pLayer = CGUILayer::Create();
    if (!pLayer)
        return nullptr;
    pLayer->SetTexture(GUITexture(pszTexture));
    pLayer->SetPixelCentre(px, py, fScale);
    return pLayer;
}

} // namespace gui_test
