#include "platform/win32/Unknown.h"

namespace
{
thread_local int tComInitCount = 0;
}

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit)
{
    if (pvReserved != nullptr || (dwCoInit != COINIT_MULTITHREADED && dwCoInit != COINIT_APARTMENTTHREADED))
        return E_INVALIDARG;
    return tComInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // An unbalanced call is a caller's bug; the count never goes below zero.
    if (tComInitCount > 0)
        --tComInitCount;
}

int CoInitializeCountForThread()
{
    return tComInitCount;
}
