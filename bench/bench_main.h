// What every benchmark program does in its main: the options of the
// benchmark library, then every benchmark registered.
#pragma once

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A fixed threshold: every large block is mapped afresh and returned on
// free, so that each iteration meets fresh memory as the program's single
// load or read does, instead of reusing what the previous one freed.
inline void MapLargeBlocksAfresh() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// Runs the registered benchmarks with the command line's options; 1 for an
// option the library does not know.
inline int RunRegisteredBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
