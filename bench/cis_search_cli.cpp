// A small command-line tool around the base, for bench/compare.sh and for
// memory figures:
//
//   cis_search_cli generate LINES cp1252|utf8 OUT   writes a generated file
//   cis_search_cli utf8 IN OUT      writes the base's lines as UTF-8 with LF
//   cis_search_cli search FILE RUNS TEXT...
//       loads FILE once, then searches each TEXT RUNS times as the search
//       button does without its window (matching lines, result lines, tick
//       test); prints "TEXT<tab>HITS<tab>FIND_MS<tab>SEARCH_MS" for each:
//       the medians of the scan alone and of the whole search
//   cis_search_cli load FILE [RUNS]
//       the first load's time in this fresh process, the median of RUNS
//       further loads, the base's bytes in memory and the peak resident size
#include "bench_support.h"
#include "cis_file.h"
#include "cis_generator.h"
#include "sysutils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Usage() {
    std::fputs("usage: cis_search_cli generate LINES cp1252|utf8 OUT\n"
               "       cis_search_cli utf8 IN OUT\n"
               "       cis_search_cli search FILE RUNS TEXT...\n"
               "       cis_search_cli load FILE [RUNS]\n",
               stderr);
    return 2;
}

int Generate(const char* linesText, const char* encodingText, const char* out) {
    const int lines = std::atoi(linesText);
    TBenchEncoding encoding;
    if (std::strcmp(encodingText, "cp1252") == 0)
        encoding = TBenchEncoding::Cp1252Crlf;
    else if (std::strcmp(encodingText, "utf8") == 0)
        encoding = TBenchEncoding::Utf8Lf;
    else
        return Usage();
    if (lines <= 0 || !WriteGeneratedCisFile(QString::fromLocal8Bit(out), lines, encoding)) {
        std::fprintf(stderr, "cis_search_cli: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

int WriteUtf8Copy(const char* in, const char* out) {
    const TCisBase base = TCisBase::FromFile(QString::fromLocal8Bit(in));
    QSaveFile file(QString::fromLocal8Bit(out));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cis_search_cli: cannot write %s\n", out);
        return 1;
    }
    for (int i = 0; i < base.Count(); ++i) {
        file.write(base.LineView(i).toUtf8());
        file.write("\n", 1);
    }
    if (!file.commit()) {
        std::fprintf(stderr, "cis_search_cli: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

int Search(const char* path, const char* runsText, char** texts, int textCount) {
    const int runs = std::max(1, std::atoi(runsText));
    const TCisBase base = TCisBase::FromFile(QString::fromLocal8Bit(path));
    for (int t = 0; t < textCount; ++t) {
        const QString text = QString::fromUtf8(texts[t]);
        std::vector<double> findTimes;
        std::vector<double> searchTimes;
        qsizetype hits = 0;
        for (int run = 0; run < runs; ++run) {
            // The scan alone.
            Clock::time_point start = Clock::now();
            hits = base.Find(text).size();
            findTimes.push_back(MillisecondsSince(start));

            // The whole search.
            start = Clock::now();
            const QList<int> found = base.Find(text);
            QStringList results;
            const int ticked = ListResults(base, found, results);
            searchTimes.push_back(MillisecondsSince(start));
            if (ticked > found.size())
                return 1; // never: keeps the tick test from being left out
        }
        std::printf("%s\t%lld\t%.3f\t%.3f\n", texts[t], static_cast<long long>(hits),
                    Median(findTimes), Median(searchTimes));
    }
    return 0;
}

int Load(const char* pathText, const char* runsText) {
    const int runs = runsText ? std::max(0, std::atoi(runsText)) : 0;
    const QString path = QString::fromLocal8Bit(pathText);
    const std::int64_t residentBefore = PeakResidentKb();
    const std::int64_t heapBefore = HeapBytesInUse();
    Clock::time_point start = Clock::now();
    TCisBase base = TCisBase::FromFile(path);
    const double first = MillisecondsSince(start);
    const std::int64_t heapAfter = HeapBytesInUse();
    const std::int64_t residentAfter = PeakResidentKb();

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        base.Clear();
        start = Clock::now();
        base = TCisBase::FromFile(path);
        times.push_back(MillisecondsSince(start));
    }

    const double fileBytes = static_cast<double>(QFileInfo(path).size());
    std::printf("file\t%s\n", pathText);
    std::printf("lines\t%d\n", base.Count());
    std::printf("file_bytes\t%.0f\n", fileBytes);
    std::printf("first_load_ms\t%.2f\n", first);
    if (!times.empty())
        std::printf("median_load_ms\t%.2f\t(%d runs)\n", Median(times), runs);
    if (heapBefore >= 0) {
        const double baseBytes = static_cast<double>(heapAfter - heapBefore);
        std::printf("base_bytes\t%.0f\n", baseBytes);
        std::printf("base_per_file_byte\t%.2f\n", baseBytes / fileBytes);
    }
    if (residentBefore >= 0) {
        std::printf("peak_rss_before_load_kb\t%lld\n", static_cast<long long>(residentBefore));
        std::printf("peak_rss_after_load_kb\t%lld\n", static_cast<long long>(residentAfter));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 5 && std::strcmp(argv[1], "generate") == 0)
            return Generate(argv[2], argv[3], argv[4]);
        if (argc == 4 && std::strcmp(argv[1], "utf8") == 0)
            return WriteUtf8Copy(argv[2], argv[3]);
        if (argc >= 5 && std::strcmp(argv[1], "search") == 0)
            return Search(argv[2], argv[3], argv + 4, argc - 4);
        if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "load") == 0)
            return Load(argv[2], argc == 4 ? argv[3] : nullptr);
    } catch (const Exception& error) {
        std::fprintf(stderr, "cis_search_cli: %s\n", error.what());
        return 1;
    }
    return Usage();
}
