#include "powder/Overlays/Tutorials/TutorialFlipBarrier.h"

#include "coreengine/XML/XMLWriter.h"
#include "powder/NotBuiltYet.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"

namespace
{

// A barrier line is 100 units per unit of scale.
constexpr float kDefaultBarrierScale = 5.0f;

} // namespace

CTutorialFlipBarrier::CTutorialFlipBarrier()
{
    m_nKind = kTutorialFlipBarrier;
    m_Text = "Press Flip now!";
    m_fScale = kDefaultBarrierScale;
}

bool CTutorialFlipBarrier::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CTutorialElement::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    m_nBarrierKind =
        FoldKind(in.Int("BarrierType", kBarrierForBombs), kBarrierForSlammed, kBarrierForAnyDrobble);
    return in.Ok();
}

int CTutorialFlipBarrier::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = writer.AddAttribute("FlipBarrier", "1");
    bOk &= WriteIntAttribute(writer, "BarrierType", m_nBarrierKind);
    bOk &= WriteTextAndPlacement(writer);
    return bOk;
}

void CTutorialFlipBarrier::Render(float)
{
    NOT_BUILT_YET("CTutorialFlipBarrier::Render");
}

void CTutorialFlipBarrier::Update()
{
    NOT_BUILT_YET("CTutorialFlipBarrier::Update");
}
