/*
 * Receives the XML parser's events and turns them into outline points or a list of pending line
 * objects. Parse and ParseBuffer register the loader as the parser's callback and let
 * ParseFinished judge the result. m_bElements decides what the events do: read LineObject and
 * Trigger attributes, or gather the text of color, count and data in m_Text and convert it when
 * the element ends. A data element is read against the count that came before it. The first
 * failure sets m_bFailed, which stops the parse and makes the load fail, so Reset has to run
 * before each parse.
 */
#include "powder/Lines/LineLoader.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/XML/XMLParser.h"
#include "powder/Lines/OutlineText.h"
#include "powder/Physics/LineObject.h"

#include <cstdio>
#include <string>

namespace
{

// The parser stops at a negative answer from an event.
constexpr int kStopParse = -1;

// Outline numbers are ASCII; anything else is kept as a character no number contains, so the
// reader reports it instead of skipping it.
void AppendText(std::string& text, const char16_t* pText, int nLength)
{
    text.reserve(text.size() + static_cast<std::size_t>(nLength));
    for (int i = 0; i < nLength; ++i)
        text += pText[i] < 0x80 ? static_cast<char>(pText[i]) : '?';
}

} // namespace

void ReportLoadProblem(const TLineLoadContext& context, const CLineLoader& loader)
{
    if (context.m_ReportProblem)
        context.m_ReportProblem(loader.Problem());
}

// The constructor and destructor are defined here because the header only declares CLineObject,
// and the unique_ptr members need the complete type to delete one.
CLineLoader::CLineLoader() = default;

CLineLoader::~CLineLoader() = default;

// Hands over ownership; a second call returns null until another line has been made.
std::unique_ptr<CLineObject> CLineLoader::TakeLine()
{
    return std::move(m_pMadeLine);
}

std::vector<std::unique_ptr<CLineObject>> CLineLoader::TakeSceneLines()
{
    return std::move(m_SceneLines);
}

// Drops the results and the parse state of the previous load. The mode, kind, index and layer are
// not touched, and m_nMinPoints goes back to its default, so a load sets its own values after this
// call, not before it.
void CLineLoader::Reset()
{
    m_bValid = 0;
    m_dwColor = 0;
    m_nCount = 0;
    m_nMinPoints = kMinOutlinePoints;
    m_Points.RemoveAll();
    m_bInCount = 0;
    m_bInData = 0;
    m_bInColor = 0;
    m_Text.clear();
    m_pMadeLine.reset();
    m_SceneLines.clear();
    m_PendingLines.clear();
    m_pPending = nullptr;
    m_bFailed = false;
}

bool CLineLoader::Parse(const char* pszPath)
{
    // Only the pointer is kept, and Fail reads the text through it, so the caller's string must
    // stay valid until the load returns.
    m_pszPath = pszPath != nullptr ? pszPath : "";
    // Kept through the Reset() that follows a failure, so the caller can still ask why.
    m_Problem.clear();
    if (m_pszPath[0] == '\0' || FileExists(m_pszPath) == 0)
    {
        Fail("the file cannot be found");
        return false;
    }
    CXMLParser parser;
    parser.SetCallback(this);
    // While this is set, Fail adds the parser's current line to the message; outside a parse there
    // is no line to ask for.
    m_bParsing = true;
    const HRESULT hr = parser.ParseFile(m_pszPath);
    m_bParsing = false;
    return ParseFinished(hr);
}

bool CLineLoader::ParseBuffer(const void* pData, std::size_t nSize, const char* pszName)
{
    m_pszPath = pszName != nullptr ? pszName : "";
    m_Problem.clear();
    CXMLParser parser;
    parser.SetCallback(this);
    m_bParsing = true;
    const HRESULT hr = parser.ParseBuffer(pData, nSize);
    m_bParsing = false;
    return ParseFinished(hr);
}

// A problem found by one of the events comes first, since it has been logged already and says more
// than the parser's code. Otherwise anything but S_OK counts as a failure, including other success
// codes such as S_FALSE.
bool CLineLoader::ParseFinished(HRESULT hr)
{
    if (m_bFailed)
        return false;
    if (hr != S_OK)
    {
        char szProblem[64];
        std::snprintf(szProblem, sizeof(szProblem), "the file cannot be parsed (0x%08X)",
                      static_cast<unsigned>(hr));
        Fail(szProblem);
        return false;
    }
    return true;
}

int CLineLoader::Fail(const std::string& problem)
{
    if (!m_bFailed)
    {
        m_bFailed = true;
        m_Problem = "Line file \"" + std::string(m_pszPath) + "\"";
        if (m_bParsing)
            m_Problem += ", line " + std::to_string(GetLine());
        m_Problem += ": " + problem;
        DEBUG_LOG_AT("%s", m_Problem.c_str());
    }
    return kStopParse;
}

void CLineLoader::OnError(HRESULT, const char* message)
{
    Fail(std::string("broken XML: ") + (message != nullptr ? message : ""));
}

int CLineLoader::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                                int count)
{
    if (m_bFailed)
        return kStopParse;
    if (m_bElements)
    {
        if (MatchXMLName("LineObject", name, nameLength))
            return BeginLineObject(attributes, count);
        if (MatchXMLName("Trigger", name, nameLength))
            return BeginTrigger(attributes, count);
        // Outlines in a map file would have no layer to map them onto.
        return 0;
    }
    if (MatchXMLName("color", name, nameLength))
        m_bInColor = 1;
    else if (MatchXMLName("count", name, nameLength))
        m_bInCount = 1;
    else if (MatchXMLName("data", name, nameLength))
        m_bInData = 1;
    else
        return 0;
    // Reached only for the three known elements; an unknown one has returned above and leaves the
    // gathered text alone.
    m_Text.clear();
    return 0;
}

int CLineLoader::OnElementContent(const char16_t* text, int length, bool)
{
    if (m_bInColor || m_bInCount || m_bInData)
        AppendText(m_Text, text, length);
    return 0;
}

int CLineLoader::OnElementEnd(const char16_t* name, int nameLength)
{
    if (m_bFailed)
        return kStopParse;
    if (m_bElements)
    {
        // With no element open, BeginTrigger ignores a Trigger that follows outside a LineObject.
        if (MatchXMLName("LineObject", name, nameLength))
            m_pPending = nullptr;
        return 0;
    }
    if (m_bInColor && MatchXMLName("color", name, nameLength))
        return EndColor();
    if (m_bInCount && MatchXMLName("count", name, nameLength))
        return EndCount();
    if (m_bInData && MatchXMLName("data", name, nameLength))
        return EndData();
    return 0;
}

int CLineLoader::EndColor()
{
    m_bInColor = 0;
    std::string problem;
    if (!ReadOutlineColor(m_Text, m_dwColor, problem))
        return Fail(problem);
    return 0;
}

int CLineLoader::EndCount()
{
    m_bInCount = 0;
    // Once points have been read, a new count would no longer match them, so it is refused before
    // m_nCount changes.
    if (!m_Points.IsEmpty())
        return Fail("a second outline; an outline file holds one");
    std::string problem;
    if (!ReadOutlineCount(m_Text, m_nCount, problem, m_nMinPoints))
        return Fail(problem);
    return 0;
}

int CLineLoader::EndData()
{
    m_bInData = 0;
    if (!m_Points.IsEmpty())
        return Fail("a second outline; an outline file holds one");
    std::string problem;
    if (!ReadOutlinePoints(m_Text, m_nCount, m_Points, problem, m_nMinPoints))
        return Fail(problem);
    // The text of the points is no longer needed; clear alone would normally keep its memory for
    // as long as the loader lives.
    m_Text.clear();
    m_Text.shrink_to_fit();
    return 0;
}
