#pragma once

namespace d3d9gl
{

// Keeps the OpenGL driver's libraries loaded for the rest of the process once a context has used
// them: later devices (a reset, a new window) do not load the driver again, and the driver's own
// long-lived allocations stay reachable instead of being orphaned by an unload.
void PinLoadedDriver();

} // namespace d3d9gl
