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
