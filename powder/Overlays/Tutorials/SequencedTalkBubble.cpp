#include "powder/Overlays/Tutorials/SequencedTalkBubble.h"

#include "coreengine/XML/XMLWriter.h"
#include "powder/NotBuiltYet.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"

bool CSequencedTalkBubble::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CTalkBubble::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    m_nSequenceId = in.Int("SequenceID", kNoSequenceId);
    m_bPauseWhile = in.Int("PauseWhile", 0);
    m_bStayWhilePlay = in.Int("StayWhilePlay", 0);
    return in.Ok();
}

int CSequencedTalkBubble::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = writer.AddAttribute("SeqTalkBubble", "1");
    bOk &= WriteBubble(writer);
    bOk &= WriteSequence(writer);
    return bOk;
}

int CSequencedTalkBubble::WriteSequence(CXMLWriter& writer) const
{
    int bOk = WriteIntAttribute(writer, "SequenceID", m_nSequenceId);
    bOk &= WriteIntAttribute(writer, "PauseWhile", m_bPauseWhile);
    bOk &= WriteIntAttribute(writer, "StayWhilePlay", m_bStayWhilePlay);
    return bOk;
}

void CSequencedTalkBubble::Render(float)
{
    NOT_BUILT_YET("CSequencedTalkBubble::Render");
}

void CSequencedTalkBubble::RenderOverlay(float)
{
    NOT_BUILT_YET("CSequencedTalkBubble::RenderOverlay");
}

void CSequencedTalkBubble::Update()
{
    NOT_BUILT_YET("CSequencedTalkBubble::Update");
}

void CSequencedTalkBubble::Reset()
{
    NOT_BUILT_YET("CSequencedTalkBubble::Reset");
}

void CSequencedTalkBubble::Start()
{
    NOT_BUILT_YET("CSequencedTalkBubble::Start");
}

void CSequencedTalkBubble::Close()
{
    NOT_BUILT_YET("CSequencedTalkBubble::Close");
}
