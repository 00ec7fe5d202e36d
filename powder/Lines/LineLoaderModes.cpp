// The three ways of reading line files, and what each makes of a file that read completely.
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/XML/XMLText.h"
#include "powder/Lines/LineLoader.h"
#include "powder/Lines/LineObjectSetup.h"
#include "powder/Physics/LineObject.h"

#include <algorithm>

namespace
{

// Outline files are drawn on the level picture itself.
const D3DXVECTOR2 kPictureSize(1920.0f, 1080.0f);

// Gives the line its name and the surface of its kind: kind 1 with index 4 becomes "Spike4" and is
// spiky. A slide loses stickiness, glue, damping and both frictions, while a plain object keeps
// the values CLineObject starts with.
void ApplyKind(CLineObject& line, int nType, int nIndex)
{
    switch (nType)
    {
    case kLineTypeSpike:
        line.m_Name.Format("Spike%d", nIndex);
        line.m_bSpiky = 1;
        break;
    case kLineTypeSlide:
        line.m_Name.Format("Slide%d", nIndex);
        line.m_bSticky = 0;
        line.m_fHitDamping = 0.0f;
        line.m_fGlue = 0.0f;
        line.m_fDFriction = 0.0f;
        line.m_fSFriction = 0.0f;
        break;
    default:
        line.m_Name.Format("Object%d", nIndex);
        break;
    }
}

// For the log: which LineObject a bad value belongs to.
std::string NameOf(const TXMLAttribute* attributes, int count)
{
    String name;
    // Without a Name attribute the result is empty, and the log shows an empty pair of quotes.
    const TXMLAttribute* pName = FindXMLAttribute("Name", attributes, count);
    if (pName)
        XMLTextToString(pName->m_pValue, pName->m_nValueLength, name);
    return name.c_str();
}

} // namespace

// A file can parse without error and still have no data element, so the points are checked
// separately. The parse is over by then, and the message carries no line number.
bool CLineLoader::CheckOutlineRead()
{
    if (m_Points.IsEmpty())
    {
        Fail("the file holds no outline (a count and its data)");
        return false;
    }
    return true;
}

int CLineLoader::LoadOutline(const char* pszPath, int nMinPoints)
{
    Reset();
    // Set after Reset, which puts the default minimum back.
    m_nMinPoints = nMinPoints;
    m_bOutlineOnly = 1;
    m_bElements = 0;
    return FinishOutline(Parse(pszPath));
}

int CLineLoader::LoadOutlineFromMemory(const void* pData, std::size_t nSize, const char* pszName,
                                       int nMinPoints)
{
    Reset();
    m_nMinPoints = nMinPoints;
    m_bOutlineOnly = 1;
    m_bElements = 0;
    return FinishOutline(ParseBuffer(pData, nSize, pszName));
}

// A failed load may have left a colour or a count behind; Reset removes them, while the problem
// text survives for the caller.
int CLineLoader::FinishOutline(bool bParsed)
{
    if (!bParsed || !CheckOutlineRead())
    {
        Reset();
        return 0;
    }
    m_bValid = 1;
    return 1;
}

int CLineLoader::LoadLineObjects(const char* pszPath, int nType, int nIndex, const TLayerFrame& layer)
{
    Reset();
    m_nType = nType;
    m_nIndex = nIndex;
    m_Layer = layer;
    m_bOutlineOnly = 0;
    m_bElements = 0;
    // The check relies on object, spike and slide being the consecutive values 0 to 2. A new kind
    // needs this range extended and a case in ApplyKind, where it would otherwise be named as a
    // plain object.
    if (nType < kLineTypeObject || nType > kLineTypeSlide)
    {
        // Parse has not run yet, so the name that Fail puts in the message has to be set here.
        m_pszPath = pszPath != nullptr ? pszPath : "";
        Fail("line kind " + std::to_string(nType) + " is none of object, spike and slide");
        return 0;
    }
    if (!Parse(pszPath) || !CheckOutlineRead())
    {
        Reset();
        return 0;
    }
    BuildLineObject();
    m_bValid = 1;
    return 1;
}

void CLineLoader::BuildLineObject()
{
    auto pLine = std::make_unique<CLineObject>();
    // Colour 0 counts as no colour, so a file that gives 0 is treated like one without a color
    // element.
    if (m_dwColor != 0)
        pLine->m_bHasColor = 1;
    // m_nCount is passed rather than the size of m_Points, which includes the closing point: a
    // square has a count of 4 and 5 stored points.
    pLine->SetPointsFromOutline(m_Points.GetData(), static_cast<std::uint32_t>(m_nCount), 0.0f, 0.0f,
                                kPictureSize, m_Layer);
    ApplyKind(*pLine, m_nType, m_nIndex);
    m_pMadeLine = std::move(pLine);
}

int CLineLoader::LoadSceneLines(const char* pszPath, const TLineLoadContext& context)
{
    Reset();
    m_bElements = 1;
    m_bOutlineOnly = 0;
    m_Layer = context.m_Layer;
    const bool bRead = Parse(pszPath);
    // m_pPending points into m_PendingLines and must not outlive the entries, which are cleared
    // below.
    m_pPending = nullptr;
    if (bRead)
        BuildSceneLines(context);
    m_PendingLines.clear();
    // The result speaks only for the parse: it is 1 even if some lines were left out or the file
    // had no LineObject at all.
    return bRead ? 1 : 0;
}

// The element is read into a local entry, so one with a bad value never reaches the pending list.
int CLineLoader::BeginLineObject(const TXMLAttribute* attributes, int count)
{
    TPendingLine pending;
    std::string problem;
    if (!ReadLineObjectElement(attributes, count, pending.element, problem))
        return Fail("LineObject \"" + NameOf(attributes, count) + "\": " + problem);
    m_PendingLines.push_back(std::move(pending));
    // Taken after the push_back, because a growing vector moves its entries and makes earlier
    // pointers invalid.
    m_pPending = &m_PendingLines.back();
    return 0;
}

int CLineLoader::BeginTrigger(const TXMLAttribute* attributes, int count)
{
    // A Trigger outside a LineObject has no line to belong to and is skipped without a problem.
    if (!m_pPending)
        return 0;
    TriggerAction trigger;
    std::string problem;
    if (!ReadTriggerElement(attributes, count, trigger, problem))
        return Fail("Trigger of LineObject \"" + std::string(m_pPending->element.m_Name.c_str()) +
                    "\": " + problem);
    if (m_pPending->triggers.Add(std::move(trigger)) < 0)
        return Fail("no memory for a trigger");
    return 0;
}

// Only now, with the whole file read, do outlines, pictures and animations get loaded.
void CLineLoader::BuildSceneLines(const TLineLoadContext& context)
{
    for (TPendingLine& pending : m_PendingLines)
    {
        auto pLine = std::make_unique<CLineObject>();
        // A line that cannot be set up is dropped together with its triggers; the remaining ones
        // are still built, in file order.
        if (!SetUpLineObject(*pLine, pending.element, context))
            continue;
        for (TriggerAction& trigger : pending.triggers)
            pLine->m_Triggers.Add(std::move(trigger));
        m_SceneLines.push_back(std::move(pLine));
    }
}
