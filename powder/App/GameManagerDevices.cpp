#include "coreengine/CoreEngine.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "powder/App/GameManager.h"

// The device comes back through the graphics device, which restores every resource it lists; the
// game's own device resources (fonts, lines, billboards, the scene's particles) join with them.
int CGameManager::ResumeDevices()
{
    CCoreEngine* engine = GetCoreEngine();
    CGraphicsDevice* graphics = engine ? engine->GetGraphicsDevice() : nullptr;
    if (!graphics)
        return 0;
    const int restored = graphics->OnResetDevice();
    m_bDevicesActive = restored ? 1 : 0;
    return restored;
}
