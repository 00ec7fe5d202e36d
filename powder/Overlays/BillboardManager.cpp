#include "powder/Overlays/BillboardManager.h"

#include "powder/NotBuiltYet.h"

namespace
{
CBillboardManager* gBillboardManager = nullptr;
}

CBillboardManager* GetBillboardManager()
{
    if (!gBillboardManager)
        gBillboardManager = new CBillboardManager();
    return gBillboardManager;
}

CBillboardManager* GetBillboardManagerIfExists()
{
    return gBillboardManager;
}

void DestroyBillboardManager()
{
    delete gBillboardManager;
    gBillboardManager = nullptr;
}

void InstallBillboardManager(CBillboardManager* pManager)
{
    if (pManager == gBillboardManager)
        return;
    delete gBillboardManager;
    gBillboardManager = pManager;
}

int CBillboardManager::NextQueuedBillboard()
{
    NOT_BUILT_YET("CBillboardManager::NextQueuedBillboard");
    return 0;
}

void CBillboardManager::ShowBillboard(int, const char*, const D3DXVECTOR2&)
{
    NOT_BUILT_YET("CBillboardManager::ShowBillboard");
}

CTempSprite* GetActiveBillboardSprite()
{
    const CBillboardManager* pManager = GetBillboardManagerIfExists();
    return pManager ? pManager->m_pPopupSprite : nullptr;
}

void CBillboardManager::Render()
{
    NOT_BUILT_YET("CBillboardManager::Render");
}

void CBillboardManager::OpenPopup(int, CTutorialElement*)
{
    NOT_BUILT_YET("CBillboardManager::OpenPopup");
}
