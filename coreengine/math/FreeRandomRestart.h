#pragma once

// The free generator (Random.h) back to the words every process starts it from. The game never calls
// this: it draws one sequence from the start of the process. A headless story or test that must take the
// same course however much was drawn before it in the same process calls it as it begins.
void DCR_RestartFreeGenerator();
