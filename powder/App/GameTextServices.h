#pragma once

#include "coreengine/Graphics/Text/TextGameServices.h"

class CGameManager;

// The game manager's answers to the text objects: its shared 1024 x 1024 text target, its viewport
// (letterboxed, as the frame last set it) and viewport-set flag, its "DivXVideo.fx" for pictures and
// clips, and its folder of interface videos.
class CGameTextServices final : public CTextGameServices
{
public:
    explicit CGameTextServices(CGameManager& manager) : m_Manager(manager) {}

    CBaseRenderTarget* GetSharedTextTarget() override;
    D3DVIEWPORT9 GetViewport() override;
    void SetViewportSet(int bSet) override;
    CBaseEffect* GetVideoEffect() override;
    String GetVideoFolder() override;

private:
    CGameManager& m_Manager;
};
