#pragma once

#include <string>

class CGraphicsDevice;

// Reads the device's back buffer (the display mode's size) and writes it as an 8-bit RGB PNG, opaque;
// false (with the reason printed) when the read-back or the file fails.
bool WriteBackBufferPng(CGraphicsDevice& device, const std::string& path);
