/*
 * Measuring helpers for the benchmarks: heap and peak-memory figures from the C library, the list
 * of real files named in the environment, and the result listing a search produces for its
 * matching lines.
 */
#include "bench_support.h"

#include "cis_file.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif

std::int64_t HeapBytesInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // mallinfo2 exists only from glibc 2.33; the sum is bytes handed out from the heap arenas plus
    // bytes in separately mapped blocks.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

std::int64_t PeakResidentKb() {
#if defined(__unix__) || defined(__APPLE__)
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
#if defined(__APPLE__)
    // ru_maxrss is counted in bytes on Apple systems and in kilobytes elsewhere, so only Apple
    // needs the division.
    return static_cast<std::int64_t>(usage.ru_maxrss) / 1024; // bytes there
#else
    return static_cast<std::int64_t>(usage.ru_maxrss);
#endif
#else
    return -1;
#endif
}

QStringList RealFiles(const char* tool) {
    QStringList files;
    const QString list = qEnvironmentVariable("CIS_BENCH_FILES");
    // SkipEmptyParts drops empty entries, so a doubled or trailing separator adds no path.
    for (const QString& path : list.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QFileInfo(path).isFile())
            files.append(path);
        else
            std::fprintf(stderr, "%s: %s is not a file, left out\n", tool, qPrintable(path));
    }
    return files;
}

int ListResults(const TCisBase& base, const QList<int>& found, QStringList& results) {
    results.clear();
    results.reserve(found.size());
    int ticked = 0;
    for (int index : found) {
        results.append(ResultLine(base.LineView(index)));
        // A line counts as ticked when IsNotMarketed does not flag its result line.
        if (!IsNotMarketed(results.constLast()))
            ++ticked;
    }
    return ticked;
}
