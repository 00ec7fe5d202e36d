// The same soft-body piles stepped by our physics and by the other engines found at build time:
// bars of 2 x 6 balls joined by damped springs, resting in piles on three platforms, stepped at
// 1/600 s. Each run builds the engine's world from the shared workload, lets the piles settle, then
// times updates of 8 substeps. Beside each time stand the contacts per ball, the mean height, the
// balls that fell below their platform and the non-finite positions, all measured from the final
// positions the same way for every engine, so a fast step that gets the piles wrong shows. A table
// of medians over the repetitions and the ratios to Chipmunk closes the run.
#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "powder/bench/BenchFlags.h"
#include "powder/bench/PhysicsComparison/PileEngines.h"
#include "powder/bench/PhysicsComparison/PileOutcome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kSubstepsPerUpdate = 8;
// At 1/600 s a substep this is 1.5 s of simulated time, run before the clock starts.
constexpr int kSettleSubsteps = 900;
// With 8 substeps each, one repetition times 320 substeps.
constexpr int kTimedUpdates = 40;
constexpr int kRepetitions = 5;
// Keep these ascending: PrintGoal takes the last size that has results as the largest.
constexpr int kSizes[] = {120, 500, 1000, 2000, 4000};
// Our step against Chipmunk's, and against Bullet's, at the largest size.
constexpr double kGoalRatioToChipmunk = 0.08;

using PileMaker = std::unique_ptr<IPileEngine> (*)(const TPileWorkload&, std::string&);

// One row of the comparison. The name serves as part of the benchmark's name and as the key of its
// results, and PrintSizeTable and PrintGoal look some engines up by literal name, so a renamed
// engine must be renamed there too.
struct TEngineEntry
{
    const char* pszName;
    PileMaker pfnMake;
    const char* pszNote;
};

// The whole update at the largest size on 8 processors, the serial update per ball-substep, the update
// on 2 workers against the serial one at the largest size, and above 1,000 balls no slower than serial.
constexpr double kGoalPooledUpdateUs = 1300.0;
constexpr double kGoalSerialNs = 60.0;
constexpr double kGoalTwoWorkerSpeedup = 1.6;
constexpr double kGoalPooledAboveThousand = 1.0;

// With zero workers the pile gets a pool that was never started, which keeps the work on the
// calling thread. These wrappers fix the worker count so that our pile fits the PileMaker
// signature.
std::unique_ptr<IPileEngine> MakeOursSerial(const TPileWorkload& work, std::string& error)
{
    return MakeOursPile(work, 0, error);
}

std::unique_ptr<IPileEngine> MakeOursOnTwoWorkers(const TPileWorkload& work, std::string& error)
{
    return MakeOursPile(work, 2, error);
}

std::unique_ptr<IPileEngine> MakeOursOnSevenWorkers(const TPileWorkload& work, std::string& error)
{
    return MakeOursPile(work, 7, error);
}

// The list is static because RegisterPiles hands out pointers to its entries, which the benchmarks
// use later, when they run. An engine not found at build time has no entry, so it is neither
// registered nor given a table row.
const std::vector<TEngineEntry>& Engines()
{
    static const std::vector<TEngineEntry> engines = {
        {"ours", &MakeOursSerial, "serial update; area elements too"},
        {"ours_pool2", &MakeOursOnTwoWorkers, "whole update on 2 workers and the caller"},
        {"ours_pool7", &MakeOursOnSevenWorkers, "whole update on 7 workers and the caller"},
#ifdef RE_HAVE_CHIPMUNK
        {"chipmunk", &MakeChipmunkPile, "spatial hash, 10 iterations"},
#endif
#ifdef RE_HAVE_BOX2D
        {"box2d", &MakeBox2DPile, "soft distance joints, 8+3 iterations"},
#endif
#ifdef RE_HAVE_BULLET
        {"bullet", &MakeBulletPile, "NO body-body contacts (links only)"},
#endif
    };
    return engines;
}

// Builds the workload for a size on first request and keeps it, so each engine and repetition gets
// the same one. Adding to a std::map does not move its other elements, so references returned
// earlier stay valid.
const TPileWorkload& Workload(int nBalls)
{
    static std::map<int, TPileWorkload> built;
    auto it = built.find(nBalls);
    if (it == built.end())
        it = built.emplace(nBalls, BuildPileWorkload(nBalls)).first;
    return it->second;
}

struct TRunResult
{
    double fNsPerBallStep;
    TPileOutcome outcome;
};

using ResultKey = std::pair<int, std::string>;

// Collects one result per finished repetition, keyed by requested ball count and engine name. The
// key keeps runs apart even though repetitions of different engines are interleaved.
std::map<ResultKey, std::vector<TRunResult>>& Results()
{
    static std::map<ResultKey, std::vector<TRunResult>> results;
    return results;
}

// Takes its values by copy because it sorts them. An even count averages the middle two: 3, 1, 10,
// 2 gives 2.5. An empty list gives 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double TimeUpdate(IPileEngine& engine)
{
    const auto start = std::chrono::steady_clock::now();
    engine.StepUpdate(kSubstepsPerUpdate);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void SetOutcomeCounters(benchmark::State& state, const TPileOutcome& outcome)
{
    state.counters["contacts_per_ball"] = outcome.fContactsPerBall;
    state.counters["mean_height"] = outcome.fMeanHeight;
    state.counters["fallen"] = outcome.nFallen;
    state.counters["nonfinite"] = outcome.nNonFinite;
    state.counters["deep_overlaps_per_ball"] = outcome.fDeepOverlapsPerBall;
}

// Runs one repetition: builds a fresh engine, settles the piles, times the updates, then measures
// the final positions. Building, settling and measuring stay outside the timed calls, so they do
// not count towards the reported time. The result goes both to the library's counters and to
// Results, from which the closing tables are made.
void BM_Pile(benchmark::State& state, const TEngineEntry* pEntry, int nWanted)
{
    const TPileWorkload& work = Workload(nWanted);
    std::string error;
    std::unique_ptr<IPileEngine> pEngine = pEntry->pfnMake(work, error);
    if (!pEngine)
    {
        // No result is stored for an engine that could not be built, so the tables leave it out.
        state.SkipWithError(error.c_str());
        return;
    }
    pEngine->StepUpdate(kSettleSubsteps);

    std::vector<double> samples;
    for (auto _ : state)
    {
        const double fNanoseconds = TimeUpdate(*pEngine);
        // The benchmark library expects seconds here, while the samples stay in nanoseconds.
        state.SetIterationTime(fNanoseconds * 1e-9);
        samples.push_back(fNanoseconds);
    }
    std::vector<TPileVec> positions;
    pEngine->ReadPositions(positions);
    // Uses the number of balls actually built, since the requested size need not divide evenly
    // into bars. With 120 balls, an update is 960 ball-substeps, so a median of 96,000 ns comes
    // out as 100 ns.
    const double fBallSteps = static_cast<double>(work.balls.size()) * kSubstepsPerUpdate;
    // The median keeps a few updates slowed by other load from shifting the result.
    const TRunResult result{Median(samples) / fBallSteps, MeasurePile(work, positions)};
    Results()[{nWanted, pEntry->pszName}].push_back(result);
    state.counters["balls"] = static_cast<double>(work.balls.size());
    state.counters["ns_per_ball_step"] = result.fNsPerBallStep;
    SetOutcomeCounters(state, result.outcome);
    state.SetLabel(pEntry->pszNote);
}

void RegisterPiles()
{
    for (const TEngineEntry& entry : Engines())
    {
        for (int nBalls : kSizes)
        {
            const std::string name = std::string("Pile/") + entry.pszName + "/" + std::to_string(nBalls);
            // The iteration count is fixed so that each engine is timed over the same stretch of
            // simulation after settling; otherwise a fast engine would be given more updates and
            // its piles measured at a later moment. Manual time makes the library report what
            // TimeUpdate measured.
            benchmark::RegisterBenchmark(name.c_str(), &BM_Pile, &entry, nBalls)
                ->Iterations(kTimedUpdates)
                ->Repetitions(kRepetitions)
                ->DisplayAggregatesOnly(true)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

// Medians over the repetitions of one engine at one size.
struct TSummary
{
    double fNsPerBallStep = 0.0;
    double fContactsPerBall = 0.0;
    double fMeanHeight = 0.0;
    double fDeepOverlapsPerBall = 0.0;
    int nFallen = 0;
    int nNonFinite = 0;
};

TSummary Summarise(const std::vector<TRunResult>& runs)
{
    std::vector<double> times, contacts, heights, overlaps;
    TSummary summary;
    for (const TRunResult& run : runs)
    {
        times.push_back(run.fNsPerBallStep);
        contacts.push_back(run.outcome.fContactsPerBall);
        heights.push_back(run.outcome.fMeanHeight);
        overlaps.push_back(run.outcome.fDeepOverlapsPerBall);
        // These two counts take the worst repetition instead of the median, so a single run that
        // lost a ball or produced a non-finite position still shows.
        summary.nFallen = std::max(summary.nFallen, run.outcome.nFallen);
        summary.nNonFinite = std::max(summary.nNonFinite, run.outcome.nNonFinite);
    }
    summary.fNsPerBallStep = Median(times);
    summary.fContactsPerBall = Median(contacts);
    summary.fMeanHeight = Median(heights);
    summary.fDeepOverlapsPerBall = Median(overlaps);
    return summary;
}

// Returns null both for a missing key and for an empty list, so a caller with a pointer has at
// least one run to summarise. Using find avoids creating empty entries, which operator[] would do.
const std::vector<TRunResult>* FindRuns(int nBalls, const char* pszEngine)
{
    const auto it = Results().find({nBalls, pszEngine});
    return it == Results().end() || it->second.empty() ? nullptr : &it->second;
}

bool AnyRuns(int nBalls)
{
    for (const TEngineEntry& entry : Engines())
    {
        if (FindRuns(nBalls, entry.pszName))
            return true;
    }
    return false;
}

void PrintSizeTable(int nBalls)
{
    // A size left out by a benchmark filter prints nothing, and its workload is not built just for
    // the heading.
    if (!AnyRuns(nBalls))
        return;
    const TPileWorkload& work = Workload(nBalls);
    std::printf("\n%zu balls, %zu springs, %zu bodies; start mean height %.2f\n", work.balls.size(),
                work.springs.size(), work.bodies.size(), StartMeanHeight(work));
    std::printf("  %-10s %12s %10s %9s %11s %7s %9s %13s  %s\n", "engine", "ns/ball-sub", "x chipmunk",
                "contacts", "mean height", "fallen", "nonfinite", "deep overlaps", "note");
    const std::vector<TRunResult>* pChipmunk = FindRuns(nBalls, "chipmunk");
    // Zero marks the absence of Chipmunk results; the ratio column then prints 0.000 instead of
    // dividing by zero.
    const double fChipmunk = pChipmunk ? Summarise(*pChipmunk).fNsPerBallStep : 0.0;
    for (const TEngineEntry& entry : Engines())
    {
        const std::vector<TRunResult>* pRuns = FindRuns(nBalls, entry.pszName);
        if (!pRuns)
            continue;
        const TSummary s = Summarise(*pRuns);
        std::printf("  %-10s %12.1f %10.3f %9.2f %11.2f %7d %9d %13.3f  %s\n", entry.pszName,
                    s.fNsPerBallStep, fChipmunk > 0.0 ? s.fNsPerBallStep / fChipmunk : 0.0,
                    s.fContactsPerBall, s.fMeanHeight, s.nFallen, s.nNonFinite, s.fDeepOverlapsPerBall,
                    entry.pszNote);
    }
}

// Compares our medians with the goals and prints a line for each comparison whose engines have
// results. Everything hangs on the serial runs of our step: without them there is no largest size
// and nothing is printed.
void PrintGoal()
{
    int nLargest = 0;
    for (int nBalls : kSizes)
    {
        if (FindRuns(nBalls, "ours"))
            nLargest = nBalls;
    }
    // If no size has serial results, nLargest is still 0, a size that is not benchmarked, so the
    // lookup gives null.
    const std::vector<TRunResult>* pOurs = FindRuns(nLargest, "ours");
    if (!pOurs)
        return;
    const TSummary ours = Summarise(*pOurs);
    std::printf("\nGoals at %d balls, measured beside each (goals assume a quiet 8-processor machine):\n",
                nLargest);
    if (const std::vector<TRunResult>* pChipmunk = FindRuns(nLargest, "chipmunk"))
    {
        // Below 1 means ours is faster: 40 ns against 800 ns gives 0.05, which meets a goal of
        // 0.08.
        const double fRatio = ours.fNsPerBallStep / Summarise(*pChipmunk).fNsPerBallStep;
        std::printf("  ours / chipmunk = %.3f (goal <= %.2f): %s\n", fRatio, kGoalRatioToChipmunk,
                    fRatio <= kGoalRatioToChipmunk ? "met" : "NOT met");
    }
    if (const std::vector<TRunResult>* pBullet = FindRuns(nLargest, "bullet"))
    {
        const double fBullet = Summarise(*pBullet).fNsPerBallStep;
        std::printf("  ours %.1f ns vs bullet %.1f ns per ball-substep (goal: below): %s\n",
                    ours.fNsPerBallStep, fBullet, ours.fNsPerBallStep < fBullet ? "met" : "NOT met");
    }
    std::printf("  ours serial %.1f ns per ball-substep (goal <= %.0f): %s\n", ours.fNsPerBallStep,
                kGoalSerialNs, ours.fNsPerBallStep <= kGoalSerialNs ? "met" : "NOT met");
    const double fBallSteps = static_cast<double>(Workload(nLargest).balls.size()) * kSubstepsPerUpdate;
    if (const std::vector<TRunResult>* pSeven = FindRuns(nLargest, "ours_pool7"))
    {
        // Turns time per ball-substep back into time per update, in microseconds: 4,000 balls make
        // 32,000 ball-substeps, so 40 ns each is 1,280 us, just within the goal of 1,300.
        const double fUpdateUs = Summarise(*pSeven).fNsPerBallStep * fBallSteps * 1e-3;
        std::printf("  ours on 7 workers %.1f us per update, serial %.1f us (goal <= %.0f us): %s\n",
                    fUpdateUs, ours.fNsPerBallStep * fBallSteps * 1e-3, kGoalPooledUpdateUs,
                    fUpdateUs <= kGoalPooledUpdateUs ? "met" : "NOT met");
    }
    for (int nBalls : kSizes)
    {
        const std::vector<TRunResult>* pSerial = FindRuns(nBalls, "ours");
        const std::vector<TRunResult>* pTwo = FindRuns(nBalls, "ours_pool2");
        // The two-worker goals apply above 1,000 balls, so smaller sizes are skipped, as are sizes
        // lacking either run.
        if (nBalls <= 1000 || !pSerial || !pTwo)
            continue;
        // Serial time over pooled time, so above 1 means the workers help: 60 ns against 30 ns is
        // 2.0.
        const double fSpeedup = Summarise(*pSerial).fNsPerBallStep / Summarise(*pTwo).fNsPerBallStep;
        // The largest size with serial results must reach the full speedup; the sizes between it
        // and 1,000 need only match the serial update.
        const double fGoal = nBalls == nLargest ? kGoalTwoWorkerSpeedup : kGoalPooledAboveThousand;
        std::printf("  %d balls: 2 workers %.2fx the serial update (goal >= %.1fx): %s\n", nBalls, fSpeedup,
                    fGoal, fSpeedup >= fGoal ? "met" : "NOT met");
    }
    // Covers the serial runs at the largest size; the size tables carry these counts for the other
    // engines and sizes.
    if (ours.nNonFinite > 0 || ours.nFallen > 0)
        std::printf("  ours left %d non-finite positions and %d fallen balls\n", ours.nNonFinite,
                    ours.nFallen);
}

void PrintSummary()
{
    // Nothing was recorded, for example when the flags only list the benchmarks or the filter
    // matches none.
    if (Results().empty())
        return;
    std::printf(
        "\nMedians over %d repetitions of %d updates of %d substeps of 1/600 s, after %d settling "
        "substeps.\nContacts: touching pairs of different bodies (both balls) and ball-segment touches "
        "within %.2f units, per ball.\nDeep overlaps: pairs of different bodies closer than half their "
        "radii, per ball.\n",
        kRepetitions, kTimedUpdates, kSubstepsPerUpdate, kSettleSubsteps, static_cast<double>(kContactGap));
#ifndef __OPTIMIZE__
    std::printf("This build is not optimised: compare engines only in a release build.\n");
#endif
    for (int nBalls : kSizes)
        PrintSizeTable(nBalls);
    PrintGoal();
#ifndef RE_HAVE_CHIPMUNK
    std::printf("Chipmunk2D was not found at build time.\n");
#endif
#ifndef RE_HAVE_BOX2D
    std::printf("Box2D was not found at build time.\n");
#endif
#ifndef RE_HAVE_BULLET
    std::printf("Bullet was not found at build time.\n");
#endif
}

} // namespace

// Registers the piles, lets the library parse the flags, runs the benchmarks and then prints the
// summary. Registration must come before the run, and the summary after it, because the tables
// read what BM_Pile stored.
int main(int argc, char** argv)
{
    SetFloatingPointControlMode(false);
    RegisterPiles();
    // The engines' repetitions interleaved at random: on a shared machine, load that comes and goes
    // then falls on every engine alike.
    std::vector<std::string> storage;
    std::vector<char*> args =
        WithDefaultFlags(argc, argv, storage, {"--benchmark_enable_random_interleaving=true"});
    // Initialize takes out the flags it recognises and lowers the count, so whatever remains after
    // the program name is unknown. A mistyped flag then ends the program before anything is timed.
    int nArgs = static_cast<int>(args.size());
    benchmark::Initialize(&nArgs, args.data());
    if (benchmark::ReportUnrecognizedArguments(nArgs, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
