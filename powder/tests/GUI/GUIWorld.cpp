/*
 * Sets up and takes down a small front end in a temporary folder, and gives tests its frames, draw
 * counts, pixels and textures. The folders, environment variables and working folder are in place
 * once the constructor's member initialisers have run. Start then links the content, makes the
 * device and makes the manager, each step resting on the one before. Stop undoes this with the
 * users of the device going before the device. The frame helpers all need a Start that got as far
 * as a device.
 */
#include "powder/tests/GUI/GUIWorld.h"

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Screen/BackBufferPicture.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"

namespace fs = std::filesystem;

namespace gui_test
{
namespace
{
// Passes nothing on to DefWindowProc, so no default handling, such as destroying the window on
// WM_CLOSE, runs from here.
LRESULT QuietWindowProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
} // namespace

// The package is taken from beside the built data folder, not from inside it. Both calls throw on
// failure, for example when the game folder already has an entry of that name.
void LinkBuiltContent(const fs::path& game, bool bPackage)
{
    const fs::path built(RE_BUILT_DATA_DIR);
    if (bPackage)
        fs::create_symlink(built.parent_path() / "Data.pak", game / "Data.pak");
    else
        fs::create_directory_symlink(built, game / "Data");
}

CGUIWorld::CGUIWorld() = default;

CGUIWorld::~CGUIWorld()
{
    Stop();
}

bool CGUIWorld::MakeFolders() const
{
    // Runs as the initialiser of m_bFolders, declared after m_Root and before the working folder,
    // which needs "game" to exist. The result is there only to give that member a value.
    for (const char* folder : {"game", "home", "data", "cache", "config"})
        fs::create_directories(m_Root.Path() / folder);
    return true;
}

std::string CGUIWorld::Start(const TGUIWorldOptions& options)
{
    // Set before anything is made, so that Stop also clears up after a Start that returned early
    // with an error.
    m_bStarted = true;
    m_nWidth = options.nWidth;
    m_nHeight = options.nHeight;
    RestartDebugLogFile();
    if (options.linkContent)
        options.linkContent(m_Root.Path() / "game");
    else
        LinkBuiltContent(m_Root.Path() / "game", options.bPackage);
    // The working folder is already "game", so relative content paths resolve there.
    SetBaseFolder(fs::current_path().generic_string() + "/");
    // The timers are global and would otherwise carry over from an earlier world in the same
    // process.
    for (int i = 0; i < gGameTimers.GetSize(); ++i)
        gGameTimers[i].Reset();
    SetD3D9Backend(options.eBackend);
    m_pDevice = std::make_unique<CGraphicsDevice>();
    m_pDevice->SetContentFolders("Data/Shaders/", "Data/Textures/");
    const fs::path effects = m_Root.Path() / "cache/RozarEzadeviz/Effects/";
    fs::create_directories(effects);
    m_pDevice->SetEffectCacheFolder(effects.string().c_str());
    TWindowDesc desc;
    desc.pfnWndProc = QuietWindowProcedure;
    desc.nWidth = m_nWidth;
    desc.nHeight = m_nHeight;
    if (m_pDevice->Initialize(&desc) != 1)
        return "no graphics device";
    m_nBackWidth = m_pDevice->GetBackBufferDesc().Width;
    m_nBackHeight = m_pDevice->GetBackBufferDesc().Height;
    if (m_nBackWidth < m_nWidth || m_nBackHeight < m_nHeight)
        return "the device's back buffer is smaller than the screen asked for";

    m_pManager = std::make_unique<CGameManager>();
    gGlobalGameManager = m_pManager.get();
    m_pManager->SetUpFolders();
    if (options.bPackage && m_pManager->LoadPackages() != 1)
        return "the package does not open";
    m_pManager->m_pUserInformation = &m_pManager->m_UserInfo;
    // The manager only borrows the device's wrapper, which is why Stop destroys the manager first.
    m_pManager->m_pDevice = m_pDevice->GetDeviceWrapper();
    m_pManager->m_fSceneBrightness = 1.0f;
    m_pManager->CreateRenderTargets();
    m_pManager->ResetViewport(0);
    // With 1280 x 720 asked for and a back buffer of 1280 x 800, the viewport covers rows 0 to 719
    // and leaves the last 80 alone.
    if (m_nBackWidth != m_nWidth || m_nBackHeight != m_nHeight)
    {
        m_pManager->m_Viewport = D3DVIEWPORT9{0, 0, m_nWidth, m_nHeight, 0.0f, 1.0f};
        m_pManager->m_bViewportSet = 1;
        m_pDevice->SetViewport(&m_pManager->m_Viewport);
    }
    m_pManager->LoadTexture("MissingTexture.DDS", &m_pManager->m_apSharedTextures[0], 0);
    m_pManager->LoadControlAssets();
    if (options.bMenu)
    {
        m_pMenu = new GameMenu();
        m_pManager->m_pGameMenu = m_pMenu;
    }
    return {};
}

void CGUIWorld::Stop()
{
    // Lets a test call Stop itself and the destructor call it again without a second release.
    if (!m_bStarted)
        return;
    m_bStarted = false;
    for (CTextureHandle*& pTexture : m_Textures)
        ReleaseTextureHandle(&pTexture);
    m_Textures.clear();
    m_pManager.reset();
    m_pMenu = nullptr;
    gGlobalGameManager = nullptr;
    DeleteAllFonts();
    m_pDevice.reset();
    CloseGamePackages();
    SetBaseFolder("");
    RestartDebugLogFile();
}

IDirect3DDevice9* CGUIWorld::D3D() const
{
    return m_pDevice->GetDeviceWrapper()->GetD3DDevice();
}

void CGUIWorld::BeginFrame() const
{
    D3D9TestClearDrawLog(D3D());
    m_pDevice->GetDeviceWrapper()->BeginScene();
    m_pDevice->GetDeviceWrapper()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f,
                                         0);
}

void CGUIWorld::EndFrame() const
{
    m_pDevice->GetDeviceWrapper()->EndScene();
}

// Counts just the four kinds of draw call: a log of five entries of which two are draws gives 2.
int CGUIWorld::DrawCount() const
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

std::vector<std::uint32_t> CGUIWorld::ReadBackBuffer() const
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint32_t> pixels;
    // A size other than the device's counts as a failed read, because PixelAt steps through rows
    // by m_nBackWidth.
    if (!ReadBackBufferPixels(*m_pDevice, width, height, pixels) || width != m_nBackWidth ||
        height != m_nBackHeight)
        pixels.clear();
    return pixels;
}

std::uint32_t CGUIWorld::PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) const
{
    if (x < 0 || y < 0 || x >= static_cast<int>(m_nWidth) || y >= static_cast<int>(m_nHeight))
        return 0u;
    // The bounds are the screen's but the row length is the back buffer's: with a back width of
    // 1920, pixel (10, 2) is at 2 * 1920 + 10 = 3850. An empty read gives 0 through the size check
    // below.
    const std::size_t index = static_cast<std::size_t>(y) * m_nBackWidth + static_cast<std::size_t>(x);
    return index < pixels.size() ? pixels[index] : 0u;
}

CTextureHandle* CGUIWorld::GUITexture(const char* pszTexture)
{
    CTextureHandle* pTexture = nullptr;
    m_pManager->LoadGUITexture(pszTexture, &pTexture, 0);
    // Each successful load is kept separately, so a texture asked for twice is also released
    // twice.
    if (pTexture)
        m_Textures.push_back(pTexture);
    return pTexture;
}

CGUILayer* CGUIWorld::TextureLayer(const char* pszTexture, int px, int py, float fScale)
{
    CGUILayer* pLayer = CGUILayer::Create();
    if (!pLayer)
        return nullptr;
    pLayer->SetTexture(GUITexture(pszTexture));
    pLayer->SetPixelCentre(px, py, fScale);
    return pLayer;
}

} // namespace gui_test
