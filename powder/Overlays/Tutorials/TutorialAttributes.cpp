/*
 * Turns the XML attributes of a tutorial element into typed values, and numbers back into
 * attribute text. Each read goes through FindValue, which treats an empty value as missing. The
 * first bad value clears m_bOk through Fail, after which the reads return defaults, so a caller
 * can read everything and check Ok once at the end.
 */
#include "powder/Overlays/Tutorials/TutorialAttributes.h"

#include "coreengine/XML/SAXCallback.h"
#include "coreengine/XML/XMLText.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/Animation/AnimationAttributeValues.h"
#include "powder/Overlays/TutorialElement.h"

#include <charconv>
#include <cstdio>

namespace
{

constexpr int kColorByteMask = 0xFF;
constexpr int kOpaqueByte = 255;
constexpr int kNumberTextSize = 64;

} // namespace

const TXMLAttribute* CTutorialAttributes::FindValue(const char* pszName) const
{
    const TXMLAttribute* pAttribute = FindXMLAttribute(pszName, m_pAttributes, m_nCount);
    return pAttribute && pAttribute->m_nValueLength > 0 ? pAttribute : nullptr;
}

void CTutorialAttributes::Fail(const char* pszName, const char* pszWhat)
{
    // Later problems are dropped, so the message names the attribute that failed first.
    if (!m_bOk)
        return;
    m_bOk = false;
    m_Problem = std::string("TutorialElement attribute ") + pszName + " " + pszWhat;
}

bool CTutorialAttributes::Has(const char* pszName) const
{
    return FindValue(pszName) != nullptr;
}

int CTutorialAttributes::Int(const char* pszName, int nDefault)
{
    const TXMLAttribute* pAttribute = FindValue(pszName);
    if (!m_bOk || !pAttribute)
        return nDefault;
    int nValue = 0;
    const EAttributeRead result = ReadDecimalInt(pAttribute, nValue);
    if (result == EAttributeRead::Ok)
        return nValue;
    Fail(pszName, result == EAttributeRead::NotANumber ? "is not a number" : "is out of range");
    return nDefault;
}

float CTutorialAttributes::Float(const char* pszName, float fDefault)
{
    const TXMLAttribute* pAttribute = FindValue(pszName);
    if (!m_bOk || !pAttribute)
        return fDefault;
    float fValue = 0.0f;
    const EAttributeRead result = ReadDecimalFloat(pAttribute, fValue);
    if (result == EAttributeRead::Ok)
        return fValue;
    Fail(pszName, result == EAttributeRead::NotANumber ? "is not a number" : "is out of range");
    return fDefault;
}

int CTutorialAttributes::ColorByte(const char* pszName)
{
    // Out-of-range numbers wrap instead of failing: 256 gives 0, 300 gives 44 and -1 gives 255.
    return Int(pszName, kOpaqueByte) & kColorByteMask;
}

String CTutorialAttributes::Text(const char* pszName)
{
    String text;
    const TXMLAttribute* pAttribute = FindValue(pszName);
    if (!m_bOk || !pAttribute)
        return text;
    // The length is checked on the stored value, before conversion. The limit in the message is a
    // literal and has to change together with kMaxTutorialTextLength.
    if (pAttribute->m_nValueLength > kMaxTutorialTextLength)
    {
        Fail(pszName, "is longer than 2039 characters");
        return text;
    }
    XMLTextToString(pAttribute->m_pValue, pAttribute->m_nValueLength, text);
    return text;
}

int WriteFloatAttribute(CXMLWriter& writer, const char* pszName, float fValue)
{
    // As "%.2f" prints it, but with a '.' whatever the process locale.
    char szValue[kNumberTextSize];
    // Rounds to two decimals, so 12.346 becomes "12.35" and 0.004 becomes "0.00". The largest
    // float needs 43 characters, well inside the buffer; to_chars adds no terminator, so one byte
    // is held back for it.
    const std::to_chars_result result =
        std::to_chars(szValue, szValue + sizeof(szValue) - 1, fValue, std::chars_format::fixed, 2);
    *result.ptr = '\0';
    return writer.AddAttribute(pszName, szValue);
}

int WriteIntAttribute(CXMLWriter& writer, const char* pszName, int nValue)
{
    char szValue[kNumberTextSize];
    std::snprintf(szValue, sizeof(szValue), "%d", nValue);
    return writer.AddAttribute(pszName, szValue);
}

int FoldKind(int nValue, int nLast, int nFallback)
{
    // Out-of-range values are replaced, not clamped: with last 9 and fallback 10, both -3 and 42
    // give 10.
    return nValue >= 0 && nValue <= nLast ? nValue : nFallback;
}
