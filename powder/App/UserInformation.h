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
};
