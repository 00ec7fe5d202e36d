#pragma once

// The player's profile as the level world writes to it; built with the profiles. Null in headless
// runs.
class IUserInformation
{
public:
    virtual ~IUserInformation() = default;
    // Counts one chain of 31 or more bombs.
    virtual void IncrementMammothCount() = 0;
    // Awards the achievement; the profile keeps each to once per run and awards none while a clip
    // plays back.
    virtual void AwardAchievementOnce(int nIndex) = 0;
    // The stunt type is unlocked in the player's progress.
    virtual bool HasStunt(int nStuntType) const = 0;
    // One more stunt of the type in the player's totals (the type's and all stunts'); returns the
    // type's new total.
    virtual int CountStunt(int nStuntType) = 0;
    // One more pod popped in the player's totals.
    virtual void CountPod() = 0;
    // Awards the achievements whose stunt or pod milestones the totals have reached.
    virtual void CheckMilestoneAchievements() = 0;
};
