#pragma once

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

    /** Counts one benchmark that found its work not done. */
    void failedOnce();

    /** The program's start to its painted window (runs it as a child). */
    void registerStartUpBenchmark();
}
