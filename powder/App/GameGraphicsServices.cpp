/*
 * Lets the rendering layer ask the game for its state without knowing the game manager. One static
 * object, which holds no data of its own, looks the manager up on each call that needs it, so it
 * may be installed before a manager or level exists.
 */
#include "powder/App/GameGraphicsServices.h"

#include "coreengine/Graphics/Render/GraphicsGameServices.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"

namespace
{

class CGameGraphicsServices final : public CGraphicsGameServices
{
public:
    int AreAssetsReady() override { return gGlobalGameManager ? gGlobalGameManager->AreAssetsReady() : 0; }
    float GetLevelScale() override
    {
        const CGameLevelData* level =
            gGlobalGameManager ? gGlobalGameManager->GetCurrentLevelData() : nullptr;
        return level ? level->m_fScale : 1.0f;
    }
    CVideoWrapper* LoadVideo(const String& name) override
    {
        // Stays null without a manager, or when LoadVideo sets nothing.
        CVideoWrapper* video = nullptr;
        if (gGlobalGameManager)
            gGlobalGameManager->LoadVideo(name, &video, 0, 0, 0);
        return video;
    }
    float GetRunningTime() override { return GameClockNow(); }
};

CGameGraphicsServices gGameGraphicsServices;

} // namespace

void InstallGameGraphicsServices()
{
    SetGraphicsGameServices(&gGameGraphicsServices);
}

void RemoveGameGraphicsServices()
{
    // Services installed by someone else since then are left in place.
    if (&GetGraphicsGameServices() == &gGameGraphicsServices)
        SetGraphicsGameServices(nullptr);
}
