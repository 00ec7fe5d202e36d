#pragma once

// The player's profile as the level world writes to it; built with the profiles. Null in headless
// runs.
class IUserInformation
{
public:
    virtual ~IUserInformation() = default;
    // Counts one chain of 31 or more bombs.
    virtual void IncrementMammothCount() = 0;
};
