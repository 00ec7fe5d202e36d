#include "powder/Player/PlayerController.h"

#include "powder/App/GameTimer.h"
#include "powder/NotBuiltYet.h"
#include "powder/NotDrawnYet.h"
#include "powder/Scene/GameScene.h"

CPlayerController::CPlayerController(int nPlayer, int nColorFilter)
    : m_nPlayer(nPlayer), m_nColorFilter(nColorFilter)
{
    gGameTimers[kTimerControllerSelection].Start(kControllerSelectionDelay, 1);
}

CPlayerController::~CPlayerController()
{
    Release();
}

void CPlayerController::Release()
{
    m_pCursorSprite = nullptr;
    if (!m_pCursorText)
        return;
    NOT_BUILT_YET("CPlayerController::Release");
}

void CPlayerController::OnGroupRemoved(CPowderGroup* pGroup)
{
    if (m_pGroup == pGroup)
        SelectGroup(nullptr, 0);
}

void CPlayerController::ResetMoves()
{
    m_nMoves = 0;
    m_nRoundMoves = 0;
    m_fNextIdleVoice = FLT_MAX;
    m_fLastIdleVoice = FLT_MAX;
}

void CPlayerController::StampInputTime()
{
    if (gGlobalPointerToScene)
        m_fLastInputTime = gGlobalPointerToScene->m_fRealTime;
}

void CPlayerController::Update()
{
    NOT_BUILT_YET("CPlayerController::Update");
}

void CPlayerController::SetActive(int)
{
    NOT_BUILT_YET("CPlayerController::SetActive");
}

void CPlayerController::SelectNextGroup()
{
    NOT_BUILT_YET("CPlayerController::SelectNextGroup");
}

void CPlayerController::ResetAim()
{
    NOT_BUILT_YET("CPlayerController::ResetAim");
}

int CPlayerController::IsContinuePressed() const
{
    NOT_BUILT_YET("CPlayerController::IsContinuePressed");
    return 0;
}

void CPlayerController::Render()
{
    NOT_DRAWN_YET("CPlayerController::Render");
}

void CPlayerController::RenderGlow()
{
    NOT_DRAWN_YET("CPlayerController::RenderGlow");
}

void CPlayerController::BeginCharge()
{
    NOT_BUILT_YET("CPlayerController::BeginCharge");
}

void CPlayerController::CancelCharge()
{
    NOT_BUILT_YET("CPlayerController::CancelCharge");
}

void CPlayerController::QuickLaunch()
{
    NOT_BUILT_YET("CPlayerController::QuickLaunch");
}

void CPlayerController::Launch()
{
    NOT_BUILT_YET("CPlayerController::Launch");
}

int CPlayerController::IsFlipInput(int) const
{
    NOT_BUILT_YET("CPlayerController::IsFlipInput");
    return 0;
}
