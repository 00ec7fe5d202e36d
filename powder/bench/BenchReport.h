#pragma once

// How the front end's benchmarks report a measure against its yardstick from the same run: both
// medians, their ratio and the goals as counters, and a label that says whether the goals are met.

#include "powder/bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

inline double MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return MillisecondsSince(start) * 1000.0;
}

// fAbsoluteGoal bounds our median in the unit given; 0 means the measure has none.
inline void ReportRatio(benchmark::State& state, const std::vector<double>& ours,
                        const std::vector<double>& yardstick, const char* pszUnit, double fRatioGoal,
                        double fAbsoluteGoal = 0.0)
{
    const double p50 = Percentile(ours, 0.5);
    const double plain = Percentile(yardstick, 0.5);
    const double ratio = plain > 0.0 ? p50 / plain : 0.0;
    state.counters[std::string("p50_") + pszUnit] = p50;
    state.counters[std::string("yardstick_p50_") + pszUnit] = plain;
    state.counters["ratio"] = ratio;
    state.counters["ratio_goal"] = fRatioGoal;
    bool met = ratio <= fRatioGoal;
    std::string label = met ? "ratio within goal" : "ratio over goal";
    if (fAbsoluteGoal > 0.0)
    {
        state.counters[std::string("goal_") + pszUnit] = fAbsoluteGoal;
        met = met && p50 <= fAbsoluteGoal;
        label += p50 <= fAbsoluteGoal ? ", time within goal" : ", time over goal";
    }
    state.SetLabel(label + (met ? "" : " (NOT MET)"));
}
