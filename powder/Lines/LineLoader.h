#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/XML/SAXCallback.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Lines/LineLoadContext.h"
#include "powder/Lines/LineObjectElement.h"
#include "powder/Lines/OutlineText.h"
#include "powder/Physics/LayerFrame.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLineObject;

// Kinds of the numbered line files of a map folder.
inline constexpr int kLineTypeObject = 0;
inline constexpr int kLineTypeSpike = 1;
inline constexpr int kLineTypeSlide = 2;

// Reads the two XML formats collision lines come in.
//
// Outline files ("Object%d.XML", "Spike%d.XML", "Slide%d.XML", "<line name>0.XML" and the other
// outlines of a level) hold one closed polygon: a "count" of points, then "data" with count x y pixel
// pairs of the 1920 x 1080 level picture (y down), and optionally a hexadecimal "color". Any root
// element. Map files hold "LineObject" elements, each a line object with its surface values, visual,
// collision outline and pivot animation, with nested "Trigger" elements.
//
// Every operation reads one file completely or takes nothing from it: a file that is missing, does
// not parse, or holds a value that is not what it should be is logged with its name (and line) and
// yields no outline and no line object.
class CLineLoader final : public ISAXCallback
{
public:
    CLineLoader();
    ~CLineLoader() override;
    CLineLoader(const CLineLoader&) = delete;
    CLineLoader& operator=(const CLineLoader&) = delete;

    // Outline mode: the file's points stay in pixels. 1 when it held an outline; then GetPoints()
    // holds count + 1 points (closed), GetCount() the count and GetColor() the colour. Outlines that
    // only mark a place (the score boards) may hold fewer points than a polygon's three.
    int LoadOutline(const char* pszPath, int nMinPoints = kMinOutlinePoints);
    // The same for an outline file's bytes (named for the problems it logs).
    int LoadOutlineFromMemory(const void* pData, std::size_t nSize, const char* pszName,
                              int nMinPoints = kMinOutlinePoints);
    // Line-object mode: the outline becomes a line object of the given kind, named "Object%d",
    // "Spike%d" or "Slide%d" after nIndex, its points mapped onto the layer. 1 (and IsValid()) when
    // one was made; TakeLine() hands it over.
    int LoadLineObjects(const char* pszPath, int nType, int nIndex, const TLayerFrame& layer);
    // Element mode: every LineObject element of the map file becomes a line object (the scene adds
    // them). A LineObject whose collision outline does not load is left out (logged); a map file that
    // does not parse, or whose elements hold bad values, yields none at all. 1 when the file was read.
    int LoadSceneLines(const char* pszPath, const TLineLoadContext& context);

    bool IsValid() const { return m_bValid != 0; }
    // Why the last load took nothing, as logged: the file's name, the line when the parser had
    // one, and the problem. Empty after a load that succeeded.
    const std::string& Problem() const { return m_Problem; }
    const DynArray<D3DXVECTOR2>& GetPoints() const { return m_Points; }
    int GetCount() const { return m_nCount; }
    std::uint32_t GetColor() const { return m_dwColor; }
    std::unique_ptr<CLineObject> TakeLine();
    // The lines of the last LoadSceneLines, in file order.
    std::vector<std::unique_ptr<CLineObject>> TakeSceneLines();

    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;
    int OnElementContent(const char16_t* text, int length, bool moreFollows) override;
    int OnElementEnd(const char16_t* name, int nameLength) override;
    void OnError(HRESULT code, const char* message) override;

private:
    void Reset();
    bool Parse(const char* pszPath);
    // The bytes of a file, named for the problems it logs.
    bool ParseBuffer(const void* pData, std::size_t nSize, const char* pszName);
    // What a parse's result leaves: false (and the problem) when it failed.
    bool ParseFinished(HRESULT hr);
    // Outline mode over what a parse left: its points, or nothing.
    int FinishOutline(bool bParsed);
    int BeginLineObject(const TXMLAttribute* attributes, int count);
    int BeginTrigger(const TXMLAttribute* attributes, int count);
    int EndColor();
    int EndCount();
    int EndData();
    bool CheckOutlineRead();
    void BuildLineObject();
    void BuildSceneLines(const TLineLoadContext& context);
    // Logs the first problem of a file (with the line the parser was at while parsing) and stops.
    int Fail(const std::string& problem);

    int m_nType = kLineTypeObject;
    int m_nIndex = 0;
    int m_bValid = 0;
    std::uint32_t m_dwColor = 0;
    int m_nCount = 0;
    // The fewest points the file's count may give (a polygon's three, unless an outline load asks less).
    int m_nMinPoints = kMinOutlinePoints;
    int m_bOutlineOnly = 0;
    DynArray<D3DXVECTOR2> m_Points;
    int m_bElements = 0;
    int m_bInCount = 0;
    int m_bInData = 0;
    int m_bInColor = 0;
    // Text of the open color, count or data element, its pieces joined.
    std::string m_Text;
    TLayerFrame m_Layer;
    // Element mode: the LineObject elements read so far with their triggers, built into line objects
    // once the whole file has been read; the open one takes the Trigger elements.
    struct TPendingLine
    {
        TLineObjectElement element;
        DynArray<TriggerAction> triggers;
    };
    std::vector<TPendingLine> m_PendingLines;
    TPendingLine* m_pPending = nullptr;
    std::unique_ptr<CLineObject> m_pMadeLine;
    std::vector<std::unique_ptr<CLineObject>> m_SceneLines;
    const char* m_pszPath = "";
    bool m_bParsing = false;
    bool m_bFailed = false;
    std::string m_Problem;
};

// Hands the loader's problem to the context's reporter, when it has one.
void ReportLoadProblem(const TLineLoadContext& context, const CLineLoader& loader);
