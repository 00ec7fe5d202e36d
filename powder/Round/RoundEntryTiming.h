#pragma once

class CGameScene;

// Seconds from one timed group entry to the next, drawn from the counted generator (replays draw the
// same): 0.01 to 0.03 on a repeated attempt outside clips, else 0.025 to 0.075 in Diz Eduvor Oruzivoz
// and 0.05 to 0.25 in the other modes.
float NextEntryDelay(const CGameScene& scene);
