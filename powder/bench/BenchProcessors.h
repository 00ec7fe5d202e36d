#pragma once

#include <pthread.h>

#include <vector>

// The processors this process may run on (its affinity mask when it started), in order.
std::vector<int> AllowedProcessors();

// Pins the thread to one processor; false when the system refuses.
bool PinThreadTo(pthread_t thread, int nProcessor);
