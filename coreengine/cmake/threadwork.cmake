# The worker-thread pool and the floating-point mode its threads run in.
target_sources(coreengine PRIVATE
  ThreadWork/FloatingPointMode.cpp
  ThreadWork/PointerQueue.cpp
  ThreadWork/ProcessorCount.cpp
  ThreadWork/ShareCountdown.cpp
  ThreadWork/StageRegion.cpp
  ThreadWork/ThreadWorkEvents.cpp
  ThreadWork/ThreadWorkJobs.cpp
  ThreadWork/ThreadWorkManager.cpp
  ThreadWork/ThreadWorkParallelFor.cpp
  ThreadWork/WorkItem.cpp
  ThreadWork/WorkerPollBudget.cpp
  ThreadWork/WorkerWakeSignals.cpp
)
target_link_libraries(coreengine PUBLIC lockfree)

list(APPEND COREENGINE_TEST_SOURCES
  tests/ThreadWork/FloatingPointModeTest.cpp
  tests/ThreadWork/ProcessorCountTest.cpp
  tests/ThreadWork/WorkerPollBudgetTest.cpp
)
list(APPEND COREENGINE_THREAD_TEST_SOURCES
  tests/ThreadWork/ThreadWorkHandOverTest.cpp
  tests/ThreadWork/ThreadWorkJobsTest.cpp
  tests/ThreadWork/ThreadWorkLifecycleTest.cpp
  tests/ThreadWork/ThreadWorkParallelForTest.cpp
  tests/ThreadWork/ThreadWorkSlicesTest.cpp
  tests/ThreadWork/ThreadWorkStagesTest.cpp
  tests/ThreadWork/WorkerWakeSignalsTest.cpp
)

if(RE_BUILD_BENCHMARKS)
  re_add_benchmark(NAME coreengine_bench_threadwork SOURCES bench/ThreadWorkBench.cpp LIBS coreengine)
  re_add_benchmark(NAME coreengine_bench_stage_region SOURCES bench/StageRegionBench.cpp LIBS coreengine)
endif()
