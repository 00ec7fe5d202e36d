#pragma once

// 1 when the path exists in a package or on disk. The path may use either separator and may start
// with the base folder. A path ending in a separator asks for a folder: it exists when a package
// holds that folder's entry or the disk has the folder. An installed file overlay (FileOverlay.h) is
// asked first, as LoadGameFile asks it. Absence is not logged.
int FileExists(const char* path);
