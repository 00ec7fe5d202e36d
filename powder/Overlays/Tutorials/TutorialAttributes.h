#pragma once

#include "coreengine/Templates/String.h"

#include <string>

class CXMLWriter;
struct TXMLAttribute;

// Reads the attributes of one "TutorialElement": names without regard to case, the first of a
// repeated name counts, a missing or empty attribute gives the default. The first damaged value is
// kept as the problem; reads after it return their defaults.
class CTutorialAttributes
{
public:
    CTutorialAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& problem)
        : m_pAttributes(pAttributes), m_nCount(nCount), m_Problem(problem)
    {
    }

    bool Ok() const { return m_bOk; }
    // Present with a value.
    bool Has(const char* pszName) const;
    int Int(const char* pszName, int nDefault);
    float Float(const char* pszName, float fDefault);
    // The low 8 bits of an integer, 255 when missing.
    int ColorByte(const char* pszName);
    // Empty when missing; a text over the format's limit is a problem.
    String Text(const char* pszName);

private:
    const TXMLAttribute* FindValue(const char* pszName) const;
    void Fail(const char* pszName, const char* pszWhat);

    const TXMLAttribute* m_pAttributes;
    int m_nCount;
    std::string& m_Problem;
    bool m_bOk = true;
};

// Numbers as the round files hold them: floats with two decimals, integers in decimal.
int WriteFloatAttribute(CXMLWriter& writer, const char* pszName, float fValue);
int WriteIntAttribute(CXMLWriter& writer, const char* pszName, int nValue);

// Each keeps the value when it lies in [0, last] and gives `fallback` otherwise.
int FoldKind(int nValue, int nLast, int nFallback);
