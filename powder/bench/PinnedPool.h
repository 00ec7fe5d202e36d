#pragma once

class CThreadWorkManager;

// Pins the benchmark's threads so that every run places them alike: the calling thread on the first
// processor this process may run on, and, for nWorkers above 0, starts the pool as the game starts its
// pool (that many workers, each with the game's floating-point mode) with worker k pinned to the k-th
// processor after the first, round the list again past its end. Returns once every worker has been
// pinned, so that the next pool numbers its own workers from 1 again.
void StartPinnedPool(CThreadWorkManager& pool, int nWorkers);
