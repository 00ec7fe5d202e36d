#include "powder/Overlays/TutorialElement.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/Overlays/Tutorials/TextObjectRelease.h"
#include "powder/Overlays/Tutorials/TutorialDraw.h"
#include "powder/Overlays/Tutorials/TutorialText.h"
#include "powder/Scene/GameScene.h"

namespace
{

// Signs stand behind the bubbles; a sign's own draw puts it nearer the player than its creation does.
constexpr float kSignCreationDepth = -50.0f;
constexpr float kSignDrawDepth = -20.0f;
// The sprite exists before the scene fades it in.
constexpr std::uint32_t kInvisibleWhite = 0x00FFFFFFu;

int MenuFont()
{
    const IGameMenu* pMenu = gGlobalGameManager ? gGlobalGameManager->m_pGameMenu : nullptr;
    return pMenu ? pMenu->GetHUDFont() : -1;
}

// The picture of a sign: an index past the end (or any other negative one, compared unsigned) takes the
// last picture. Content that asks for a picture while there are none shows nothing; that is said once.
CTextureHandle* TutorialImage(int nIndex)
{
    const CGameManager* pManager = gGlobalGameManager;
    const int nCount = pManager ? pManager->m_aTutorialImages.GetSize() : 0;
    if (nCount == 0)
    {
        static bool s_bSaid = false;
        if (!s_bSaid)
            DEBUG_LOG_AT("tutorial picture %d asked for, but there are no tutorial pictures", nIndex);
        s_bSaid = true;
        return nullptr;
    }
    const unsigned nLast = static_cast<unsigned>(nCount - 1);
    const unsigned nAt = static_cast<unsigned>(nIndex) > nLast ? nLast : static_cast<unsigned>(nIndex);
    return pManager->m_aTutorialImages[static_cast<int>(nAt)];
}

CTextObject* MakeTextSprite(const String& text)
{
    auto* pSprite = new CTextObject();
    if (!pSprite)
        return nullptr;
    if (gGlobalGameManager && gGlobalGameManager->m_pTextOverlayEffect)
        pSprite->SetEffect(gGlobalGameManager->m_pTextOverlayEffect);
    int nLines = 1;
    int nLongest = 0;
    MeasureLines(text.c_str(), nLines, nLongest);
    pSprite->SetFontWithSharedTarget(nLongest + 2, nLines, MenuFont());
    pSprite->SetText(text);
    return pSprite;
}

} // namespace

CTutorialElement::~CTutorialElement()
{
    Deactivate();
}

void CTutorialElement::LeaveShownList()
{
    if (!gGlobalPointerToScene)
        return;
    // The shown list is drawn in order, so the others keep their places.
    DynArray<CTutorialElement*>& shown = gGlobalPointerToScene->m_TutorialElements;
    const int nIndex = shown.Find(this);
    if (nIndex >= 0)
        shown.RemoveAt(nIndex);
}

void CTutorialElement::Deactivate()
{
    m_bActive = 0;
    LeaveShownList();
    ReleaseTextObject(m_pSprite);
}

void CTutorialElement::LinkTo(CTutorialElement* pOther)
{
    m_pLinked = pOther;
    m_nLinkIndex = kNoTutorialLink;
}

void CTutorialElement::CreateSprite()
{
    ReleaseTextObject(m_pSprite);
    m_pImage = HasImage() ? TutorialImage(m_nImageIndex) : nullptr;
    if (HasImage() && !m_pImage)
        return;
    m_pSprite = m_pImage ? MakeLevelPicture(m_pImage) : MakeTextSprite(m_Text);
    if (!m_pSprite)
        return;
    if (!m_pImage)
    {
        const CGameScene* pScene = gGlobalPointerToScene;
        if (CGraphicsLayer* pMain = pScene ? pScene->GetMainLayer() : nullptr)
            m_pSprite->PlaceOnLayer(pMain, D3DXVECTOR2(0.0f, 0.0f));
        m_pSprite->SetFlags(kTutorialTextFlags);
    }
    // What the player sees is white text or an untinted picture whose alpha the scene fades in.
    m_Color.m_dwColor = kInvisibleWhite;
    m_pSprite->SetColor(m_Color.m_dwColor);
    PlaceInLevel(*m_pSprite, D3DXVECTOR3(m_vPos.x, m_vPos.y, kSignCreationDepth), m_fScale, &m_vDir);
    m_bActive = 1;
    if (gGlobalPointerToScene && gGlobalPointerToScene->m_TutorialElements.Find(this) < 0)
        gGlobalPointerToScene->m_TutorialElements.Add(this);
}

void CTutorialElement::Render(float)
{
    if (!m_pSprite)
        CreateSprite();
    if (!m_pSprite)
        return;
    if (CBaseEffect* pEffect = m_pSprite->GetEffect())
        pEffect->SetTechnique(pEffect->GetTechnique(0));
    DrawInLevel(*m_pSprite, D3DXVECTOR3(m_vPos.x, m_vPos.y, kSignDrawDepth), m_fScale, &m_vDir);
}

void CTutorialElement::RenderOverlay(float) {}

void CTutorialElement::Update() {}
