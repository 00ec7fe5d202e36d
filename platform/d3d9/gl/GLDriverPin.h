#pragma once

namespace d3d9gl
{

// Keeps the OpenGL driver's libraries (and the windowing libraries SDL opened for it) loaded for the
// rest of the process once a context has used them: later devices do not load the driver again,
// and the libraries' own long-lived allocations stay reachable instead of being orphaned by an unload.
void PinLoadedDriver();

// Loads and keeps the display libraries SDL probes while its video starts (EGL, GLX, Wayland), so
// that a probe that opens and closes them again does not unload them each time.
void PinDisplayLibraries();

} // namespace d3d9gl
