// Benchmarks of the settings file: one read and one write of the CIS path
// (ReadIniString, WriteIniString) in large settings files of several kinds,
// written once into a temporary folder:
//   - Ordinary: sections of "key=value" entries (UTF-8, UTF-16 little-endian
//     with its mark, Windows-1252);
//   - Bracket: lines that begin with "[" and hold no "]";
//   - NoEquals: lines of text without "=".
// Each file begins with "[ANSM]" "CIS.TXT=..." and grows to the size in its
// name (1 or 4 MB). A write changes the value each time, so the file is
// written each time (through a temporary file, synced to the disk).
//
//   build/bench/ini_bench
//   build/bench/ini_bench --benchmark_filter=Read/.*/1MB
#include "bench_main.h"
#include "kv32_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace {

enum class TIniKind { OrdinaryUtf8, OrdinaryUtf16, OrdinaryCp1252, Bracket, NoEquals };

const char* KindName(TIniKind kind) {
    switch (kind) {
    case TIniKind::OrdinaryUtf8:
        return "Ordinary_utf8";
    case TIniKind::OrdinaryUtf16:
        return "Ordinary_utf16";
    case TIniKind::OrdinaryCp1252:
        return "Ordinary_cp1252";
    case TIniKind::Bracket:
        return "Bracket";
    case TIniKind::NoEquals:
        return "NoEquals";
    }
    return "?";
}

// The file's text, about `bytes` long in UTF-8.
QString IniText(TIniKind kind, qsizetype bytes) {
    QString text = QStringLiteral("[ANSM]\r\nCIS.TXT=C:\\Données\\cis.txt\r\n\r\n");
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i) {
        switch (kind) {
        case TIniKind::OrdinaryUtf8:
        case TIniKind::OrdinaryUtf16:
        case TIniKind::OrdinaryCp1252:
            if (i % 20 == 0)
                text += QStringLiteral("[Section %1]\r\n").arg(i / 20);
            text += QStringLiteral("Clé%1=C:\\Programmes\\Étude\\fichier-%1.txt\r\n").arg(i);
            break;
        case TIniKind::Bracket:
            text += QStringLiteral("[Notes sans fin de titre, ligne %1\r\n").arg(i);
            break;
        case TIniKind::NoEquals:
            text += QStringLiteral("Une ligne de notes libres, sans signe d'égalité %1\r\n").arg(i);
            break;
        }
    }
    return text;
}

QByteArray IniBytes(TIniKind kind, qsizetype bytes) {
    const QString text = IniText(kind, bytes);
    switch (kind) {
    case TIniKind::OrdinaryUtf16: {
        QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return encoder.encode(text);
    }
    case TIniKind::OrdinaryCp1252:
        return text.toLatin1(); // the text holds no character beyond Latin-1
    default:
        return text.toUtf8();
    }
}

// The file of that kind and size, written once; the benchmarks that write
// it start from its first content.
QString IniFile(TIniKind kind, qsizetype bytes) {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/ini_bench-XXXXXX"));
    static std::map<std::pair<TIniKind, qsizetype>, QByteArray> contents;
    const auto key = std::make_pair(kind, bytes);
    auto found = contents.find(key);
    if (found == contents.end())
        found = contents.emplace(key, IniBytes(kind, bytes)).first;
    const QString path = folder.filePath(
        QStringLiteral("%1_%2.INI").arg(QString::fromLatin1(KindName(kind))).arg(bytes));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(found->second) != found->second.size()) {
        std::fprintf(stderr, "ini_bench: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

void MeasureRead(benchmark::State& state, TIniKind kind, qsizetype bytes) {
    const QString path = IniFile(kind, bytes);
    const QString expected = QStringLiteral("C:\\Données\\cis.txt");
    for (auto _ : state) {
        const QString value =
            ReadIniString(QStringLiteral("ANSM"), QStringLiteral("CIS.TXT"), QString(), path);
        if (value != expected) {
            state.SkipWithError("the value read is not the one stored");
            break;
        }
        benchmark::DoNotOptimize(value.size());
    }
    state.SetBytesProcessed(QFileInfo(path).size() * state.iterations());
}

void MeasureWrite(benchmark::State& state, TIniKind kind, qsizetype bytes) {
    const QString path = IniFile(kind, bytes);
    int round = 0;
    for (auto _ : state) {
        WriteIniString(QStringLiteral("ANSM"), QStringLiteral("CIS.TXT"),
                       QStringLiteral("C:\\Données\\cis-%1.txt").arg(++round % 2), path);
    }
    state.SetBytesProcessed(QFileInfo(path).size() * state.iterations());
}

void RegisterAll() {
    const std::pair<qsizetype, const char*> sizes[] = {{1 << 20, "1MB"}, {4 << 20, "4MB"}};
    for (const auto& [bytes, label] : sizes)
        for (TIniKind kind : {TIniKind::OrdinaryUtf8, TIniKind::OrdinaryUtf16,
                              TIniKind::OrdinaryCp1252, TIniKind::Bracket, TIniKind::NoEquals}) {
            const std::string name = std::string(KindName(kind)) + "/" + label;
            benchmark::RegisterBenchmark(("Read/" + name).c_str(), [kind, bytes = bytes](
                                                                       benchmark::State& state) {
                MeasureRead(state, kind, bytes);
            })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Write/" + name).c_str(), [kind, bytes = bytes](
                                                                        benchmark::State& state) {
                MeasureWrite(state, kind, bytes);
            })->Unit(benchmark::kMillisecond);
        }
}

} // namespace

int main(int argc, char** argv) {
    MapLargeBlocksAfresh();
    RegisterAll();
    return RunRegisteredBenchmarks(argc, argv);
}
