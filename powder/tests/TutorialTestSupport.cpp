/*
 * Turns round XML into tutorial elements and back into text for the tests. Reading runs a parse
 * whose callback adds each element to the target round, and links are resolved only after it,
 * because an index may name a later element. Writing goes to memory, and the text is copied out
 * before the writer is destroyed.
 */
#include "powder/tests/TutorialTestSupport.h"

#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/Overlays/TutorialFactory.h"

namespace
{

class Collector : public ISAXCallback
{
public:
    Collector(CGameRound& round, std::string& error) : m_Round(round), m_Error(error) {}

    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override
    {
        if (!IsTutorialElementName(name, nameLength))
            return 0;
        std::unique_ptr<CTutorialElement> pElement = ReadTutorialElement(attributes, count, m_Error);
        // The reader has put its reason in m_Error. Elements added before the refused one stay in
        // the round.
        if (!pElement)
            return -1;
        pElement->m_pRound = &m_Round;
        m_Round.m_TutorialElements.Add(pElement.release());
        return 0;
    }

private:
    CGameRound& m_Round;
    std::string& m_Error;
};

} // namespace

bool TutorialTest::ReadInto(CGameRound& target, const std::string& xml, std::string& error)
{
    Collector collector(target, error);
    CXMLParser parser;
    parser.SetCallback(&collector);
    const HRESULT hr = parser.ParseBuffer(xml.data(), xml.size());
    // Runs after a failed parse too, on whatever elements were added by then.
    LinkTutorialElements(target.m_TutorialElements);
    return hr == S_OK;
}

std::string TutorialTest::Write(const CGameRound& source)
{
    CXMLWriter writer;
    EXPECT_EQ(1, writer.OpenInMemory());
    writer.StartElement("Round");
    EXPECT_EQ(1, WriteLevelTutorialElements(writer, source.m_TutorialElements));
    EXPECT_EQ(1, writer.Close());
    const char* pData = nullptr;
    std::size_t nSize = 0;
    writer.GetBuffer(&pData, &nSize);
    return pData ? std::string(pData, nSize) : std::string();
}
