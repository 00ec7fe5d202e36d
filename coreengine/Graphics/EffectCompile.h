#pragma once

#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/Templates/String.h"

// The compiled form of an effect text (read through the packages, then the disk) with the engine's
// macros. Compiler messages are logged: warnings on success, the parse and compile errors on failure.
// 0 on failure, with `code` empty.
int CompileEffectSource(const String& sourcePath, CMemoryStream& code);

// Whether `code` is the compiled form of the effect text as it is now (a copy of an edited text
// may well be newer than it, so dates cannot tell); 0 when either cannot be read.
int CompiledEffectMatchesSource(const String& sourcePath, const CMemoryStream& code);

// Writes the compiled form beside the others in the cache folder; 0 (logged) when it cannot.
int WriteCompiledEffect(const String& path, const CMemoryStream& code);
