// The developer's round pictures: every round of the level played from its start, drawn and saved.
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"
#include "powder/App/GameManager.h"
#include "powder/App/SaveFolder.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundFlowServices.h"

#include <cstdio>
#include <filesystem>

namespace
{
// Each picture is the frame drawn this many times over, so that trails and accumulations settle.
constexpr int kRendersPerPicture = 8;

// The pictures go into the player's folder: the content tree is never written.
String StatsFolder()
{
    String folder;
    GetSaveFolder(folder);
    folder += "Stats/";
    std::error_code error;
    std::filesystem::create_directories(folder.c_str(), error);
    return folder;
}

// One update as the game runs it, unless something holds the scene or the front end pauses a playback.
void UpdateUnlessHeld(CGameScene& scene)
{
    IRoundFlowServices* pServices = GetRoundFlowServices();
    const bool bMenuPaused = pServices && pServices->IsMenuPaused();
    if (scene.m_PauseHolders.IsEmpty() && (!bMenuPaused || !scene.IsClipPlayback()))
    {
        scene.Update();
        scene.PostStepUpdate();
    }
}

void RenderAndSave(CGameScene& scene, const String& path)
{
    CGraphicsDevice* pGraphics = GetGraphicsDevice();
    CWGraphicsDevice* pDevice = pGraphics ? pGraphics->GetDeviceWrapper() : nullptr;
    if (!pDevice || !pDevice->BeginScene())
        return;
    for (int i = 0; i < kRendersPerPicture; ++i)
        scene.Render();
    pDevice->EndScene();
    CWGraphicsSurface* pBackBuffer = pGraphics->GetBackBufferSurface();
    auto* pSurface = pBackBuffer ? static_cast<IDirect3DSurface9*>(pBackBuffer->GetD3DPtr()) : nullptr;
    if (!pSurface || FAILED(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_JPG, pSurface, nullptr, nullptr)))
        DebugLogAt("CGameScene::SaveRoundScreenshots", __FILE__, __LINE__, "cannot write %s", path.c_str());
}
} // namespace

void CGameScene::SaveRoundScreenshots()
{
    const CGameManager* pManager = gGlobalGameManager;
    const String folder = StatsFolder();
    for (int n = 1; n <= m_Rounds.GetSize(); ++n)
    {
        RemoveAllPowderGroups();
        UpdateUnlessHeld(*this);
        m_nCurrentRound = n - 1;
        m_pCurrentRound = m_Rounds[n - 1];
        if (!m_pCurrentRound)
            continue;
        m_pCurrentRound->Start();
        m_pCurrentRound->SpawnAllNow();
        UpdateUnlessHeld(*this);
        String name;
        name.Format("T%d_L%02d_R%02d.jpg", pManager ? pManager->m_nCurrentTheme + 1 : 1,
                    pManager ? pManager->m_nCurrentEvent + 1 : 1, n);
        RenderAndSave(*this, folder + name);
    }
}
