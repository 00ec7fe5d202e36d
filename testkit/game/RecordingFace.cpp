#include "testkit/game/RecordingFace.h"

#include <sstream>

void CRecordingFace::Say(const char* pszText, float fSeconds)
{
    std::ostringstream text;
    text << "say " << (pszText ? pszText : "") << ' ' << fSeconds;
    m_Calls.push_back(text.str());
}

int CRecordingFace::CountOf(const std::string& prefix) const
{
    int n = 0;
    for (const std::string& call : m_Calls)
        n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}
