// Benchmarks of the windowless work: loading a CIS file into the base, and
// searching the base as the search button does, without the window.
//
// Generated files of 15,000, 150,000 and 1,500,000 lines, in Windows-1252
// with CRLF and in UTF-8 with LF, are written once into a temporary folder.
// Real files may be added by path: CIS_BENCH_FILES=path1:path2 (";" between
// paths on Windows).
//
//   build/bench/cis_bench --benchmark_filter=Load
//   CIS_BENCH_FILES=/path/CIS_bdpm.txt build/bench/cis_bench
#include "bench_main.h"
#include "bench_support.h"
#include "cis_file.h"
#include "cis_generator.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

QString GeneratedFile(int lines, TBenchEncoding encoding) {
    static QTemporaryDir folder(QDir::tempPath() + "/cis_bench-XXXXXX");
    static std::map<std::pair<int, TBenchEncoding>, QString> files;
    const auto key = std::make_pair(lines, encoding);
    const auto found = files.find(key);
    if (found != files.end())
        return found->second;
    const QString path =
        folder.filePath(QStringLiteral("cis_%1_%2.txt").arg(lines).arg(EncodingName(encoding)));
    if (!folder.isValid() || !WriteGeneratedCisFile(path, lines, encoding)) {
        std::fprintf(stderr, "cis_bench: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    files.emplace(key, path);
    return path;
}

// File to base, ready to search. Counters: the base's bytes in memory
// (measured from malloc's figures around one load) and their ratio to the
// file's size.
void MeasureLoad(benchmark::State& state, const QString& path) {
    const double fileBytes = static_cast<double>(QFileInfo(path).size());
    int lines = 0;
    double baseBytes = -1;
    {
        const std::int64_t before = HeapBytesInUse();
        const TCisBase base = TCisBase::FromFile(path);
        const std::int64_t after = HeapBytesInUse();
        lines = base.Count();
        if (before >= 0)
            baseBytes = static_cast<double>(after - before);
    }
    for (auto _ : state) {
        TCisBase base = TCisBase::FromFile(path);
        benchmark::DoNotOptimize(base.Count());
        state.PauseTiming();
        base.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(fileBytes) * state.iterations());
    state.counters["lines"] = lines;
    state.counters["file_MB"] = fileBytes / 1e6;
    if (baseBytes >= 0) {
        state.counters["base_MB"] = baseBytes / 1e6;
        state.counters["base_per_file_byte"] = baseBytes / fileBytes;
    }
}

// One base at a time stays loaded for the searches (the largest takes more
// than a gigabyte).
const TCisBase& BaseOf(const QString& path) {
    static QString loadedPath;
    static TCisBase base;
    if (path != loadedPath) {
        base.Clear();
        base = TCisBase::FromFile(path);
        loadedPath = path;
    }
    return base;
}

// What a windowless search does: the matching lines, then for each its
// result line and the tick test, kept in a list as the result list keeps
// them. With `listing` false, the scan alone.
void MeasureSearch(benchmark::State& state, const QString& path, const QString& text,
                   bool listing) {
    const TCisBase& base = BaseOf(path);
    qsizetype hits = 0;
    for (auto _ : state) {
        const QList<int> found = base.Find(text);
        hits = found.size();
        if (listing) {
            QStringList results;
            const int ticked = ListResults(base, found, results);
            benchmark::DoNotOptimize(ticked);
            state.PauseTiming();
            results = QStringList();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(base.Count()) * state.iterations());
    state.counters["lines"] = base.Count();
    state.counters["hits"] = static_cast<double>(hits);
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

void RegisterAll() {
    const QStringList real = RealFiles("cis_bench");

    for (int lines : kBenchSizes)
        for (TBenchEncoding encoding : {TBenchEncoding::Cp1252Crlf, TBenchEncoding::Utf8Lf})
            benchmark::RegisterBenchmark(
                ("Load/" + std::string(EncodingName(encoding)) + "/" + std::to_string(lines))
                    .c_str(),
                [lines, encoding](benchmark::State& state) {
                    MeasureLoad(state, GeneratedFile(lines, encoding));
                })
                ->Unit(benchmark::kMillisecond);
    for (const QString& path : real)
        benchmark::RegisterBenchmark(("LoadReal/" + Utf8(QFileInfo(path).fileName())).c_str(),
                                     [path](benchmark::State& state) { MeasureLoad(state, path); })
            ->Unit(benchmark::kMillisecond);

    for (bool listing : {false, true}) {
        const std::string kind = listing ? "Search" : "Find";
        for (int lines : kBenchSizes)
            for (const TBenchText& t : kBenchTexts)
                benchmark::RegisterBenchmark(
                    (kind + "/" + std::to_string(lines) + "/" + t.label).c_str(),
                    [lines, t, listing](benchmark::State& state) {
                        MeasureSearch(state, GeneratedFile(lines, TBenchEncoding::Cp1252Crlf),
                                      QString::fromUtf8(t.text), listing);
                    })
                    ->Unit(benchmark::kMillisecond);
        for (const QString& path : real)
            for (const TBenchText& t : kBenchTexts)
                benchmark::RegisterBenchmark(
                    (kind + "Real/" + Utf8(QFileInfo(path).fileName()) + "/" + t.label).c_str(),
                    [path, t, listing](benchmark::State& state) {
                        MeasureSearch(state, path, QString::fromUtf8(t.text), listing);
                    })
                    ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    MapLargeBlocksAfresh();
    RegisterAll();
    return RunRegisteredBenchmarks(argc, argv);
}
