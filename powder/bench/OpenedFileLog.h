#pragma once

// The files the process opens for reading through the C library's fopen (which the engine's disk
// files and the standard streams use) while recording is on: the list a comparator reads again.

#include <string>
#include <vector>

void StartRecordingOpenedFiles();
// The paths opened since the start, each once, in the order of their first opening.
std::vector<std::string> StopRecordingOpenedFiles();
