#pragma once

// The tempo of each music loop as the game's beat clock counts it: beats per minute and the beat the
// loop starts on. The last loop has none of its own: the game keeps the tempo it had.

struct TLoopTempo
{
    float fTempo;
    float fBeatOffset;
};

// Whether the loop has a tempo of its own, and which (loops 0 .. 11).
bool GetLoopTempo(int nLoop, TLoopTempo& out);
