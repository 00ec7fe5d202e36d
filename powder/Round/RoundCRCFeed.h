#pragma once

class CGameRound;

// The bytes the round and level checksums share, fed into the engine's running CRC-32.

// A float as the four little-endian bytes of its IEEE 754 single.
void FeedFloatToCRC(float fValue);
// Every powder record's ball positions, in record order.
void FeedRoundPositionsToCRC(const CGameRound& round);
