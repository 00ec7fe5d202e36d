#include "powder/Overlays/TutorialElement.h"

#include "powder/NotBuiltYet.h"
#include "powder/Overlays/Tutorials/TextObjectRelease.h"
#include "powder/Scene/GameScene.h"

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
    NOT_BUILT_YET("CTutorialElement::CreateSprite");
}

void CTutorialElement::Render(float)
{
    NOT_BUILT_YET("CTutorialElement::Render");
}

void CTutorialElement::RenderOverlay(float) {}

void CTutorialElement::Update() {}
