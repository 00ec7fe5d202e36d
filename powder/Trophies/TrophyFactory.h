#pragma once

#include "coreengine/Templates/String.h"

class CBaseTrophy;

// A new trophy of the type (1..24) with its value as target; null for any other type.
CBaseTrophy* CreateTrophy(int nType, int nValue);
// The trophy's name key ("Slides_3", "Never_Fail" ...), by which the HUD finds its pictures; "Nothing"
// for a type outside 1..24.
void GetTrophyName(String& name, int nType, int nValue);
