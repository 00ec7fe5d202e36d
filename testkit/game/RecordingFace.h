#pragma once

#include "powder/Effects/JellyFace.h"

#include <string>
#include <vector>

// A face for tests: notes each call as text ("smile", "say <text> <seconds>", "update", "explosion",
// "placed").
// Take it off the group (m_pFace := null) before the group is released.
class CRecordingFace final : public CJellyFace
{
public:
    void Smile() override { m_Calls.push_back("smile"); }
    void Say(const char* pszText, float fSeconds) override;
    void Update() override { m_Calls.push_back("update"); }
    void ReactToExplosion(CPowderBall*) override { m_Calls.push_back("explosion"); }
    void InitFromGroup(CPowderGroup*) override { m_Calls.push_back("placed"); }

    int CountOf(const std::string& prefix) const;

    std::vector<std::string> m_Calls;
};
