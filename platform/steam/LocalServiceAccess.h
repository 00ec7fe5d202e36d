#pragma once

#include "platform/steam/LocalServiceConfig.h"

#include <string>

class COnlineStore;

// The local service's own calls beside the client API, for the game's log, the tests and the tools.

// Why the last SteamAPI_Init failed; empty after a successful one.
const std::string& GetLocalServiceProblem();
// The store of the running service, to seed or inspect it; null when none runs.
COnlineStore* GetRunningOnlineStore();
// Reports the overlay opened or closed, as the player would (GameOverlayActivated_t after the
// latency); false when no service runs.
bool SetRunningOverlayActive(bool bActive);
// Changes how calls of one kind fail from now on (LocalServiceConfig.h); false when no service runs.
bool SetRunningOnlineFailure(const std::string& kind, EOnlineFailure mode);
// Results waiting for their pump.
int GetQueuedOnlineResults();
