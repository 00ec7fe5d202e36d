#pragma once

#include <cstddef>

// The database's schema as a list of steps; step i brings user_version i to i + 1. New features
// append steps and never change the ones before them.
std::size_t OnlineSchemaStepCount();
const char* OnlineSchemaStep(std::size_t step);
