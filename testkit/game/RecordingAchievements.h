#pragma once

#include "powder/App/Achievements.h"

#include <vector>

// An achievement gate for tests: notes every award asked of it. Installs itself while it lives.
class CRecordingAchievements final : public IAchievementGate
{
public:
    CRecordingAchievements() { m_pPrevious = SetAchievementGate(this); }
    ~CRecordingAchievements() override { SetAchievementGate(m_pPrevious); }
    CRecordingAchievements(const CRecordingAchievements&) = delete;
    CRecordingAchievements& operator=(const CRecordingAchievements&) = delete;

    void AwardOnce(int nIndex) override { m_Awards.push_back(nIndex); }

    std::vector<int> m_Awards;

private:
    IAchievementGate* m_pPrevious = nullptr;
};
