#pragma once

class CSceneRaster;

// Writes the picture as an 8-bit RGBA PNG; false when the file cannot be written.
bool WritePngFile(const char* pszPath, const CSceneRaster& raster);
