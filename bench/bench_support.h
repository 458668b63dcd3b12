// Small measuring helpers shared by the benchmark and the search tool.
#pragma once

#include <QList>
#include <QStringList>
#include <cstdint>

class TCisBase;

// Bytes the process holds from malloc (small blocks and mapped ones); -1
// where the C library cannot tell.
std::int64_t HeapBytesInUse();

// The process's peak resident size so far, in kilobytes; -1 where unknown.
std::int64_t PeakResidentKb();

// The real CIS files named by CIS_BENCH_FILES (paths separated by the
// platform's list separator); a path that is not a file is reported on
// stderr under `tool`'s name and left out.
QStringList RealFiles(const char* tool);

// What a search lists for the matching lines `found` of `base`: their result
// lines in `results`; returns how many are ticked (on the market).
int ListResults(const TCisBase& base, const QList<int>& found, QStringList& results);
