#pragma once

#include "powder/Round/RoundFileProblem.h"

#include <cstddef>

class CGameRound;
class CXMLWriter;

// Reads a round file's bytes into a fresh round; the reason it was refused (unset when it was read
// whole). pszName names the file in the report.
TRoundFileProblem ReadRoundBuffer(CGameRound& round, const void* pData, std::size_t nSize,
                                  const char* pszName);

// Writes the round's Round element with everything in it.
void WriteRoundElements(CXMLWriter& writer, const CGameRound& round);
