#pragma once

#include "coreengine/Templates/String.h"

// The overlay's copy of an installed file, ready to be written (its event folder copied first, its
// folders made); the name is matched against the folder's entries without regard to case. Empty when
// the overlay cannot hold it.
String OverlayFileOf(const String& installPath);
