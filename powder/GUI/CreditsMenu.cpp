/*
 * Runs the credits roll as a menu screen. Open starts the roll, shows its texture on a backdrop
 * layer and, away from the pause menu, brings up the credits music. Update then advances the roll
 * until it ends or a key or pad button asks to leave, when it returns to the settings screen and
 * turns the music back. Render draws the roll, and the destructor clears it.
 */
#include "powder/GUI/CreditsMenu.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/xinput/XInput.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/GUI/CreditsRoll.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/SceneSounds.h"

namespace
{

constexpr int kCreditsMusicLoop = 4;
constexpr float kCreditsMusicLevel = 0.75f;

CGameManager* Manager()
{
    return gGlobalGameManager;
}

} // namespace

CCreditsMenu::~CCreditsMenu()
{
    // The roll is reached through free functions and is no member, so it would not go away with
    // this object by itself.
    ClearCreditsRoll();
}

void CCreditsMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    Initialize(u"Credits");
    m_vLineOrigin[0] = -0.55f;
    m_vLineOrigin[1] = 0.26f;
    m_fTextScale = 0.5f;
    m_fLineSpacing = -0.14f;
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;
    m_bFullList = 1;
    // This comes before the backdrop is made, because the backdrop takes the roll's texture.
    StartCreditsRoll(pMenu ? pMenu->m_pLabelText : nullptr);
    if (CGUILayer* pBackdrop = CGUILayer::Create())
    {
        // One texel per pixel: the roll's target has the back buffer's size.
        const CGraphicsDevice* pGraphics = GetGraphicsDevice();
        const UINT width = pGraphics ? pGraphics->GetBackBufferDesc().Width : 0;
        // A back buffer half as wide as the reference gives a scale of 2. Without a known width
        // the scale is 1, which also avoids a division by zero.
        const float scale = width > 0 ? kGUIReferenceWidth / static_cast<float>(width) : 1.0f;
        pBackdrop->SetTexture(GetCreditsRollTexture());
        pBackdrop->SetTransform(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(scale, scale, scale),
                                kGUIReferenceWidth, kGUIReferenceHeight, 0);
        if (pMenu)
            pBackdrop->SetMask(pMenu->GetTexture(GUITEX_ONE_MAIN_MONITOR_MATTE), m_pRoot);
        pBackdrop->SetColor(0xFFFFFFFFu);
        pBackdrop->Hide();
        if (m_pRoot)
            m_pRoot->AddChild(pBackdrop);
        m_OwnedLayers.Add(pBackdrop);
    }
    // Opened from the pause menu's side the event's music stays as it is.
    IGameAudio* pAudio = GetGameAudio();
    if (pMenu && !pMenu->m_bPauseVisible && pAudio && Manager())
    {
        Manager()->PlayLevelMusic(kCreditsMusicLoop);
        const float factor = static_cast<float>(gGameSettings.MusicVolume) * 0.1f;
        // Dividing by the volume setting raises the target as the setting falls: 10 gives 0.75 /
        // 1.01, about 0.74, and 5 gives 0.75 / 0.51, about 1.47. The added 0.01 keeps a setting of
        // 0 from dividing by zero; the target is then 75.
        pAudio->SetLevelMusicTarget(kCreditsMusicLevel / (factor + 0.01f), 200.0f, 1.0f, 100.0f);
        pAudio->SetMenuMusicTarget(0.0f, 5.0f, 1.0f, 2.5f);
    }
    Show();
}

bool CCreditsMenu::WantsToLeave() const
{
    const CGameManager* pManager = Manager();
    // The end of the roll is tested before the manager, so the screen can still be left when there
    // is no manager to read keys from.
    if (IsCreditsRollFinished())
        return true;
    if (!pManager)
        return false;
    const std::uint16_t pad = pManager->m_MergedPad.wPressed;
    // Escape, Return, Start and Back all leave; the pad mask holds two buttons, and either one is
    // enough.
    return pManager->IsKeyPressed(VK_ESCAPE) || pManager->IsKeyPressed(VK_RETURN) ||
           (pad & (XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_BACK)) != 0;
}

int CCreditsMenu::Update()
{
    GameMenu* pMenu = GetGameMenu();
    // During a transition the roll keeps moving but input is not looked at, so the state change
    // and its sound are not asked for again meanwhile.
    if (!pMenu || pMenu->m_bTransition)
    {
        TickCreditsRoll();
        return m_bAccepted;
    }
    if (!WantsToLeave())
    {
        TickCreditsRoll();
        return m_bAccepted;
    }
    pMenu->SetState(GMS_SETTINGS, 1);
    PlaySceneSound(kSoundBoxCancel, 1.0f, 1.0f);
    if (IGameAudio* pAudio = GetGameAudio())
    {
        // The reverse of the fade in Open: the level music goes to 0 while the menu music comes
        // back to 1.
        pAudio->SetLevelMusicTarget(0.0f, 5.0f, 1.0f, 5.0f);
        pAudio->SetMenuMusicTarget(1.0f, 5.0f, 1.0f, 5.0f);
    }
    return m_bAccepted;
}

void CCreditsMenu::Render(float)
{
    DrawCreditsRoll(1);
}
