/*
 * Looks up a loop's tempo and starting beat in a table indexed by loop number; a number outside it
 * leaves the caller's output untouched.
 */
#include "coreengine/Audio/MusicTempo.h"

namespace
{

constexpr TLoopTempo kLoopTempos[] = {
    {136.0f, 0.0f},  {136.0f, 0.0f},  {138.0f, 0.0f}, {139.0f, 8.0f}, {141.0f, 30.0f}, {139.0f, 0.0f},
    {141.0f, 26.0f}, {139.0f, 24.0f}, {110.0f, 0.0f}, {111.0f, 0.0f}, {110.0f, 0.0f},  {140.0f, 8.0f},
};
constexpr int kTempoCount = static_cast<int>(sizeof(kLoopTempos) / sizeof(kLoopTempos[0]));

} // namespace

bool GetLoopTempo(int nLoop, TLoopTempo& out)
{
    if (nLoop < 0 || nLoop >= kTempoCount)
        return false;
    out = kLoopTempos[nLoop];
    return true;
}
