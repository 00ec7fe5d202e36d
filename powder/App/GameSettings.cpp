#include "powder/App/GameSettings.h"

CGameSettings gGameSettings;
