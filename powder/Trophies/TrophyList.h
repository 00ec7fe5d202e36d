#pragma once

// The game manager's list of in-event trophies, as far as the level world calls it so far; built
// with the trophies.
class CTrophyList
{
public:
    CTrophyList() = default;
    virtual ~CTrophyList() = default;
    CTrophyList(const CTrophyList&) = delete;
    CTrophyList& operator=(const CTrophyList&) = delete;

    // Deletes every trophy of the list.
    void DeleteAll();
    // Tells every trophy of an explosion of a size class (0 smallest .. 3 largest).
    virtual void OnExplosionAll(int nSizeClass);
};
