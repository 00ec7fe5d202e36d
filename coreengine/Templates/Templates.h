#pragma once

// The engine's containers in one include.
#include "coreengine/Templates/AlignedMemory.h"
#include "coreengine/Templates/BlockPool.h"
#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/LinkedList.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/Templates/String.h"
