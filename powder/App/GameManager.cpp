#include "powder/App/GameManager.h"

CGameManager* gGlobalGameManager = nullptr;
