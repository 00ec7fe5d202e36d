#pragma once

// The gate through which play awards achievements. The profile's user manager installs it; it awards
// each achievement at most once per run and none while a clip plays back. Without one (tests, tools,
// a game without a profile) nothing is awarded.
class IAchievementGate
{
public:
    virtual ~IAchievementGate() = default;
    virtual void AwardOnce(int nIndex) = 0;
};

// Installs the gate (null removes it); returns the previous one.
IAchievementGate* SetAchievementGate(IAchievementGate* pGate);
void AwardAchievementOnce(int nIndex);
