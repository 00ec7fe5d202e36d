#include "powder/Overlays/Tutorials/TipTalkBubble.h"

#include "coreengine/XML/XMLWriter.h"
#include "powder/NotBuiltYet.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"

bool CTipTalkBubble::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CSequencedTalkBubble::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    m_nAppearKind = FoldKind(in.Int("AppearType", kAppearNever), kLastAppearKind, kAppearNever);
    return in.Ok();
}

int CTipTalkBubble::IsLevelElement() const
{
    return m_nAppearKind >= kAppearFailOnBombs && m_nAppearKind <= kAppearShowMeHow ? 0 : 1;
}

int CTipTalkBubble::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = writer.AddAttribute("TipTalkBubble", "1");
    bOk &= WriteIntAttribute(writer, "AppearType", m_nAppearKind);
    bOk &= WriteLinkIndex(writer);
    bOk &= WriteBubble(writer);
    bOk &= WriteSequence(writer);
    return bOk;
}

void CTipTalkBubble::Render(float)
{
    NOT_BUILT_YET("CTipTalkBubble::Render");
}

void CTipTalkBubble::Update()
{
    NOT_BUILT_YET("CTipTalkBubble::Update");
}

void CTipTalkBubble::Reset()
{
    NOT_BUILT_YET("CTipTalkBubble::Reset");
}
