#include "powder/App/GameTextServices.h"

#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"

CBaseRenderTarget* CGameTextServices::GetSharedTextTarget()
{
    return m_Manager.GetRenderTarget(GAME_RT_SHARED_TEXT);
}

// Before the first frame has set one, the manager's viewport is empty: the defaults' answer then.
D3DVIEWPORT9 CGameTextServices::GetViewport()
{
    if (m_Manager.m_Viewport.Width == 0 || m_Manager.m_Viewport.Height == 0)
        return CTextGameServices::GetViewport();
    return m_Manager.m_Viewport;
}

void CGameTextServices::SetViewportSet(int bSet)
{
    m_Manager.m_bViewportSet = bSet ? 1 : 0;
}

CBaseEffect* CGameTextServices::GetVideoEffect()
{
    return m_Manager.m_pVideoEffect;
}

String CGameTextServices::GetVideoFolder()
{
    return m_Manager.GetGUIFolder() + "Video/";
}
