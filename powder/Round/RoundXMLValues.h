#pragma once

#include "coreengine/XML/SAXCallback.h"

class CXMLWriter;

// Attribute access shared by the round file's reader and writer. A missing attribute or an empty value
// gives the default; of two equally named attributes the first counts.

int ReadRoundInt(const TXMLAttribute* pAttributes, int nCount, const char* pszName, int nDefault);
float ReadRoundFloat(const TXMLAttribute* pAttributes, int nCount, const char* pszName, float fDefault);

// Integers as "%d", floats through "%f" (six decimals) unless another format is given.
int WriteRoundInt(CXMLWriter& writer, const char* pszName, int nValue);
int WriteRoundFloat(CXMLWriter& writer, const char* pszName, float fValue, const char* pszFormat = "%f");
// The value a float reads back as once written through "%f": a capture holds what its file will hold,
// so the CRC of a captured round is the CRC of the round read back from its file.
float AsWrittenRoundFloat(float fValue);
