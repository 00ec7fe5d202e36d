#include "powder/Round/RoundXMLValues.h"

#include "coreengine/XML/XMLWriter.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Wide enough for "%f" of the largest float (39 digits, point and six decimals).
constexpr int kNumberTextSize = 64;
} // namespace

int ReadRoundInt(const TXMLAttribute* pAttributes, int nCount, const char* pszName, int nDefault)
{
    const TXMLAttribute* pAttribute = FindXMLAttribute(pszName, pAttributes, nCount);
    return pAttribute ? pAttribute->GetInt(nDefault) : nDefault;
}

float ReadRoundFloat(const TXMLAttribute* pAttributes, int nCount, const char* pszName, float fDefault)
{
    const TXMLAttribute* pAttribute = FindXMLAttribute(pszName, pAttributes, nCount);
    return pAttribute ? pAttribute->GetFloat(fDefault) : fDefault;
}

int WriteRoundInt(CXMLWriter& writer, const char* pszName, int nValue)
{
    char text[kNumberTextSize];
    std::snprintf(text, sizeof(text), "%d", nValue);
    return writer.AddAttribute(pszName, text);
}

int WriteRoundFloat(CXMLWriter& writer, const char* pszName, float fValue, const char* pszFormat)
{
    char text[kNumberTextSize];
    // The format is always one of the writer's own float formats.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof(text), pszFormat, static_cast<double>(fValue));
#pragma GCC diagnostic pop
    return writer.AddAttribute(pszName, text);
}

float AsWrittenRoundFloat(float fValue)
{
    char text[kNumberTextSize];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(fValue));
    // Read as the reader reads it: a double, then the nearest float.
    return static_cast<float>(std::strtod(text, nullptr));
}
