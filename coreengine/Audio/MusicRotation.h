#pragma once

// The fixed orders in which level loops follow each other: a seven-loop ring and an eight-loop ring,
// kept for the program's life. A pick from one ring skips the loop the other ring points at.

class CMusicRotation
{
public:
    // The next loop of the ring the kind uses: kinds 2 and 3 the eight-loop ring, others the seven.
    int Next(int nKind);
    // Both rings back to their start (the first pick takes their first entry).
    void Reset();

private:
    int m_nSevenIndex = 6;
    int m_nEightIndex = 7;
};
