/*
 * Puts one full-size picture on the front monitor and waits for Back, which leads to the settings
 * screen. Open lays out the line, the picture and the hint layer before it calls Show; Update then
 * only watches for the way out.
 */
#include "powder/GUI/ControlsMenu.h"

#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/SceneSounds.h"

void CControlsMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    Initialize(u"Controls Menu");
    // One invisible line, so the screen has a selection for the Back button's pad hint.
    AddLine(u" Quit ");
    m_vLineOrigin[0] = -0.55f;
    m_vLineOrigin[1] = 0.26f;
    m_fTextScale = 0.0f;
    m_fLineSpacing = -0.14f;
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;
    if (CGUILayer* pPicture = CGUILayer::Create())
    {
        pPicture->SetTexture(pMenu ? pMenu->GetTexture(GUITEX_CONTROLLER_MAP) : nullptr);
        pPicture->SetTransform(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f),
                               kGUIReferenceWidth, kGUIReferenceHeight, 0);
        pPicture->SetColor(0xFFFFFFFFu);
        if (pMenu)
            pPicture->SetMask(pMenu->GetTexture(GUITEX_ONE_MAIN_MONITOR_MATTE), m_pRoot);
        pPicture->Hide();
        if (m_pRoot)
            m_pRoot->AddChild(pPicture);
        // The layer is listed here even when there was no root to attach it to.
        m_OwnedLayers.Add(pPicture);
    }
    CreateControlHintLayer(1);
    Show();
}

int CControlsMenu::Update()
{
    GameMenu* pMenu = GetGameMenu();
    // Back counts only while no transition runs, so a press during one neither changes the state
    // nor plays the sound.
    if (pMenu && !pMenu->m_bTransition && IsBackPressed())
    {
        pMenu->SetState(GMS_SETTINGS, 1);
        PlaySceneSound(kSoundBoxCancel, 1.0f, 1.0f);
    }
    return m_bAccepted;
}
