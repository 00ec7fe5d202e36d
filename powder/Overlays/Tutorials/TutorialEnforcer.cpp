#include "powder/Overlays/Tutorials/TutorialEnforcer.h"

#include "coreengine/XML/XMLWriter.h"
#include "powder/NotBuiltYet.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"

bool CTutorialEnforcer::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CTutorialElement::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    m_nEnforceKind = FoldKind(in.Int("EnforceType", 0), kLastEnforceKind, kUnknownEnforceKind);
    return in.Ok();
}

int CTutorialEnforcer::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = writer.AddAttribute("Enforcer", "1");
    bOk &= WriteIntAttribute(writer, "EnforceType", m_nEnforceKind);
    bOk &= WriteTextAndPlacement(writer);
    return bOk;
}

void CTutorialEnforcer::Render(float)
{
    NOT_BUILT_YET("CTutorialEnforcer::Render");
}

void CTutorialEnforcer::Update()
{
    NOT_BUILT_YET("CTutorialEnforcer::Update");
}
