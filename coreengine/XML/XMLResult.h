#pragma once

#include "platform/win32/WinTypes.h"

// Result of a parse that met a syntax or encoding error; the message went to the callback's OnError.
// The other results are S_OK, E_ABORT (a callback asked to stop) and E_NOINTERFACE (no callback).
inline constexpr HRESULT XML_E_SYNTAX = static_cast<HRESULT>(0x861B0002u);
