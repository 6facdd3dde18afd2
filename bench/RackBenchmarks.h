#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench
{
    /** Registers every benchmark, in the order they run. */
    void registerRackBenchmarks();

    /** Stops a recall the benchmarks left running and goes back to the main view. */
    void stopRunningRecall();

    /** How many benchmarks found their work not done. */
    int failures();

    /** How many benchmarks reported a figure as slow (their work happened). */
    int slowReports();

    /** A benchmark whose work did not happen gives no figure, and the run
        ends in failure (the library itself would still exit with 0). */
    void fail (benchmark::State& state, const std::string& why);

    /** Reports a figure as slow in the benchmark's label (its work happened). */
    void reportSlow (benchmark::State& state, const std::string& what);

    /** The loads of recall stores at the bounds of what a store may hold. */
    void registerHostileStoreBenchmarks();

    /** The program's start to its painted window (runs it as a child). */
    void registerStartUpBenchmark();
}
