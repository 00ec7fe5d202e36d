#pragma once

#include "coreengine/Templates/String.h"

// The player's folder: the user data folder + "/RozarEzadeviz/" (created when missing); the working
// folder's "RozarEzadeviz/" when there is no user data folder.
void GetSaveFolder(String& out);
