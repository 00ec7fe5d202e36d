/*
 * Lets a loader leave out events it does not need: the handlers' 0 is not negative, so the parse
 * goes on.
 */
#include "coreengine/XML/SAXCallback.h"

int ISAXCallback::OnElementBegin(const char16_t*, int, const TXMLAttribute*, int)
{
    return 0;
}

int ISAXCallback::OnElementContent(const char16_t*, int, bool)
{
    return 0;
}

int ISAXCallback::OnElementEnd(const char16_t*, int)
{
    return 0;
}

int ISAXCallback::OnCDATAData(const char16_t*, int, bool)
{
    return 0;
}

void ISAXCallback::OnError(HRESULT, const char*) {}

void ISAXCallback::OnParseProgress(int) {}
