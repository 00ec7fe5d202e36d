#pragma once

// The online service the game talks to: a local one of our own that keeps accounts, friends,
// presence and achievements in an SQLite database and cloud files as files, under one root folder
// (LocalServiceConfig.h says where and how it behaves). It keeps the client API's names, so the
// game's code reads as it was written.

#include "platform/steam/SteamCallbackObjects.h"
#include "platform/steam/SteamCallbacks.h"
#include "platform/steam/SteamInterfaces.h"
#include "platform/steam/SteamTypes.h"

// Starts the service: false (and every interface null) when it is configured offline or its root or
// database cannot be had. A second call while it runs returns true.
bool SteamAPI_Init();
// Stops the service; undelivered results are dropped. Registered receivers stay registered.
void SteamAPI_Shutdown();
// Delivers, in the order they were made, the callbacks and call results that are due: each waits the
// configured number of pumps (calls of this function) after its request.
void SteamAPI_RunCallbacks();
