// Small measuring helpers shared by the benchmark and the search tool.
#pragma once

#include <cstdint>

// Bytes the process holds from malloc (small blocks and mapped ones); -1
// where the C library cannot tell.
std::int64_t HeapBytesInUse();

// The process's peak resident size so far, in kilobytes; -1 where unknown.
std::int64_t PeakResidentKb();
