#include "powder/Overlays/Tutorials/TutorialHUDTip.h"

#include "coreengine/XML/XMLWriter.h"
#include "powder/NotBuiltYet.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"

bool CTutorialHUDTip::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CTutorialElement::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    m_nTipKind = FoldKind(in.Int("HUDTipType", kNoHUDTip), kLastStoredHUDTipKind, kFastForwardHUDTip);
    return in.Ok();
}

// The tip kind is the HUD tip's marker; it has no other.
int CTutorialHUDTip::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = WriteLinkIndex(writer);
    bOk &= WriteIntAttribute(writer, "HUDTipType", m_nTipKind);
    bOk &= WriteTextAndPlacement(writer);
    return bOk;
}

void CTutorialHUDTip::Render(float)
{
    NOT_BUILT_YET("CTutorialHUDTip::Render");
}
