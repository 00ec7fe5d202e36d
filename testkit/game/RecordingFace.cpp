/*
 * Turns face calls into text lines that a test can compare or count, and makes such faces up to a
 * limit. Both ways of placing a face log first, then share Placed for the outcome.
 */
#include "testkit/game/RecordingFace.h"

#include "powder/Bodies/PowderGroup.h"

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
    // rfind from position 0 matches only at the start, so "prop 1" also counts "prop 12 ...".
    for (const std::string& call : m_Calls)
        n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

bool CRecordingFace::Load(CPowderGroup* pGroup, float fCenterX, float fCenterY, float fDirX, float fDirY)
{
    std::ostringstream text;
    text << "load " << fCenterX << ' ' << fCenterY << ' ' << fDirX << ' ' << fDirY;
    m_Calls.push_back(text.str());
    return Placed(pGroup);
}

bool CRecordingFace::InitFromGroup(CPowderGroup* pGroup)
{
    m_Calls.push_back("placed");
    return Placed(pGroup);
}

bool CRecordingFace::Placed(CPowderGroup* pGroup)
{
    // A failing face clears the group's pointer only if it still points to this face.
    if (!m_bPlaces && pGroup && pGroup->m_pFace == this)
        pGroup->m_pFace = nullptr;
    return m_bPlaces;
}

void CRecordingFace::AddProp(int nProp, float fCenterX, float fCenterY, float fAxisX, float fAxisY)
{
    std::ostringstream text;
    text << "prop " << nProp << ' ' << fCenterX << ' ' << fCenterY << ' ' << fAxisX << ' ' << fAxisY;
    m_Calls.push_back(text.str());
}

CJellyFace* CRecordingFacePool::AllocateFace()
{
    if (static_cast<int>(m_Faces.size()) >= m_nLimit)
        return nullptr;
    m_Faces.push_back(std::make_unique<CRecordingFace>());
    // Settings are copied at creation, so later changes to the pool don't reach faces already
    // made.
    m_Faces.back()->m_pType = m_pType;
    m_Faces.back()->m_bPlaces = m_bPlaces;
    return m_Faces.back().get();
}
