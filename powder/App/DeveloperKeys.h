#pragma once

// REZ_DEVELOPER_KEYS=1 turns on the keys meant for the game's developers (the screenshot chord, the
// progress keys of the menus, the credits' tuning keys, the scripted runs' "end-event" signal).
bool AreDeveloperKeysOn();
