// Benchmarks of the window, on the offscreen platform:
//
// WindowSearch/<lines>/<text>
//     btn_SEARCHClick in a shown main window whose base is loaded, repeated
//     in one process after one search not timed: the list cleared, filled
//     and ticked, the first product shown, then the pending layout and
//     painting done. The list is emptied before each search (not timed), so
//     each search fills an empty list, as the first one does.
// WindowFirstSearch/<lines>/<text>
//     the same search once, the first in a fresh process (the bench started
//     again with --child-first-search): what a user meets on the first
//     search after start-up, memory touched for the first time included.
// StartUp/<lines>, StartUpReal/<file>
//     the process from its launch to the main window shown and painted: the
//     bench starts itself again with --child-start-up in a program folder
//     holding a copy of the file as its cis.txt and no settings file; the
//     child runs what the program's main runs (application object, icon,
//     StartUp: splash, style, main window and its creation handler, which
//     loads the base), shows the main window and reports once it has
//     painted. Measured from the parent's start of the process to that
//     report; the child's own times (counters child_*_ms, from its entry
//     into main) show where it went.
//
// Generated files of 15,000, 150,000 and 1,500,000 lines (or the sizes in
// CIS_BENCH_WINDOW_SIZES, comma-separated) are written once into a temporary
// folder, in Windows-1252 with CRLF as the agency serves them. Real files may
// be added by path: CIS_BENCH_FILES=path1:path2 (";" between paths on
// Windows).
//
//   build/bench/cis_window_bench
//   build/bench/cis_window_bench --benchmark_filter='WindowSearch/15000/'
//   CIS_BENCH_WINDOW_SIZES=15000,150000 build/bench/cis_window_bench
#include "application.h"
#include "bench_main.h"
#include "bench_support.h"
#include "cis_generator.h"
#include "dialogs.h"
#include "frm_cis.h"
#include "jvchecklistbox.h"
#include "kv32_ini.h"
#include "resources.h"
#include "startup.h"
#include "stylemanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's peak resident size in kilobytes. On Linux it is read from
// /proc (VmHWM), which starts afresh at exec; getrusage's figure would carry
// the parent's peak over into a child started from it.
long long PeakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return PeakKb();
}

// Only the platform's errors reach the output; its notes and warnings (the
// offscreen platform's missing features) would drown the figures.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "cis_window_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// No box may wait for a person here: one that would show is a failure.
void RefuseBoxes() {
    SetDialogHook([](const TDialogRequest& request) -> TModalResult {
        Fail(QStringLiteral("unexpected box: ") + request.text);
    });
}

// Handles everything pending: the delayed layout of the list, then the
// painting it asks for (each may post more work for the next round).
void Settle() {
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// Holds until the window has painted at least once.
class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(QWidget* window) { window->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// The main window as the program shows it: the start-up style, the window
// shown and painted, its base loaded from the file.
std::unique_ptr<TForm_CIS> ShownWindow(const QString& path) {
    static bool styled = false;
    if (!styled) {
        TStyleManager::TrySetStyle(StartUpStyleName, false);
        styled = true;
    }
    auto form = std::make_unique<TForm_CIS>();
    form->Base = TCisBase::FromFile(path);
    TFirstPaint paint(form.get());
    form->show();
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Settle();
    return form;
}

// One search as the button runs it, with everything it leaves pending done.
void SearchOnce(TForm_CIS& form) {
    form.btn_SEARCHClick();
    Settle();
}

// ---- the children ----

// --child-first-search FILE TEXT: prints "<ms> <hits> <peak resident kB>".
int ChildFirstSearch(const QString& path, const QString& text) {
    auto form = ShownWindow(path);
    form->Edit1->setText(text);
    const Clock::time_point start = Clock::now();
    SearchOnce(*form);
    const double ms = MillisecondsSince(start);
    std::printf("%.3f %d %lld\n", ms, form->JvCheckListBox1->Count(), PeakKb());
    std::fflush(stdout);
    return 0;
}

// --child-start-up FOLDER: the program's start-up with its program folder
// in FOLDER; prints "<application ms> <created ms> <shown ms> <peak
// resident kB> <lines>": the times at which the application object existed,
// StartUp had returned and the main window had painted, counted from the
// child's entry into main.
[[noreturn]] void ChildStartUp(Clock::time_point processStart, double applicationMs,
                               const QString& folder) {
    SetAppPathForTesting(folder + QStringLiteral("/cisbrowser"));
    QApplication::setWindowIcon(ProgramIcon());
    StartUp();
    const double created = MillisecondsSince(processStart);
    TFirstPaint paint(Form_CIS);
    Form_CIS->show();
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double shown = MillisecondsSince(processStart);
    std::printf("%.3f %.3f %.3f %lld %d\n", applicationMs, created, shown, PeakKb(),
                Form_CIS->Base.Count());
    std::fflush(stdout);
    // The program's end (settings written on close) is not measured: the
    // child just goes.
    std::_Exit(0);
}

// Starts this bench again with the arguments and returns its first line of
// output; the time from the start to that line in `elapsedMs`.
QStringList RunChild(const QStringList& arguments, double* elapsedMs = nullptr) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const Clock::time_point start = Clock::now();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted(10000))
        Fail(QStringLiteral("cannot start the child: ") + child.errorString());
    QByteArray line;
    while (!line.contains('\n')) {
        if (!child.waitForReadyRead(600000))
            break;
        line += child.readAllStandardOutput();
    }
    if (elapsedMs)
        *elapsedMs = MillisecondsSince(start);
    child.waitForFinished(60000);
    if (!line.contains('\n'))
        Fail(QStringLiteral("the child said nothing: ") + arguments.join(u' '));
    return QString::fromLatin1(line).trimmed().split(u' ');
}

// ---- the files ----

QTemporaryDir& Folder() {
    static QTemporaryDir folder(QDir::tempPath() + "/cis_window_bench-XXXXXX");
    if (!folder.isValid())
        Fail(QStringLiteral("cannot make a temporary folder"));
    return folder;
}

QString GeneratedFile(int lines) {
    static std::map<int, QString> files;
    const auto found = files.find(lines);
    if (found != files.end())
        return found->second;
    const QString path = Folder().filePath(QStringLiteral("cis_%1.txt").arg(lines));
    if (!WriteGeneratedCisFile(path, lines, TBenchEncoding::Cp1252Crlf))
        Fail(QStringLiteral("cannot write ") + path);
    files.emplace(lines, path);
    return path;
}

// A program folder of its own holding a copy of the file as its cis.txt.
QString ProgramFolderWith(const QString& file) {
    static std::map<QString, QString> folders;
    const auto found = folders.find(file);
    if (found != folders.end())
        return found->second;
    const QString folder =
        Folder().filePath(QStringLiteral("program_%1").arg(qulonglong(folders.size())));
    if (!QDir().mkpath(folder) || !QFile::copy(file, folder + QStringLiteral("/cis.txt")))
        Fail(QStringLiteral("cannot fill ") + folder);
    folders.emplace(file, folder);
    return folder;
}

// ---- the benchmarks ----

// One shown window at a time (the largest base takes more than a gigabyte);
// it goes before the application object does.
QString shownPath;
std::unique_ptr<TForm_CIS> shownForm;

TForm_CIS& WindowOf(const QString& path) {
    if (path != shownPath || !shownForm) {
        shownForm.reset();
        shownForm = ShownWindow(path);
        shownPath = path;
    }
    return *shownForm;
}

void MeasureWindowSearch(benchmark::State& state, const QString& path, const QString& text) {
    TForm_CIS& form = WindowOf(path);
    form.Edit1->setText(text);
    // Once untimed: the memory a search fills is then met again, not for
    // the first time (that is WindowFirstSearch).
    SearchOnce(form);
    for (auto _ : state) {
        state.PauseTiming();
        form.JvCheckListBox1->Clear();
        Settle();
        state.ResumeTiming();
        SearchOnce(form);
    }
    state.counters["lines"] = form.Base.Count();
    state.counters["hits"] = form.JvCheckListBox1->Count();
}

void MeasureFirstSearch(benchmark::State& state, const QString& path, const QString& text) {
    int hits = 0;
    double peakKb = 0;
    for (auto _ : state) {
        const QStringList answer = RunChild({QStringLiteral("--child-first-search"), path, text});
        state.SetIterationTime(answer.value(0).toDouble() / 1000.0);
        hits = answer.value(1).toInt();
        peakKb = std::max(peakKb, answer.value(2).toDouble());
    }
    state.counters["hits"] = hits;
    state.counters["peak_rss_MB"] = peakKb / 1024.0;
}

void MeasureStartUp(benchmark::State& state, const QString& file, int lines) {
    const QString folder = ProgramFolderWith(file);
    double application = 0, created = 0, shown = 0, peakKb = 0;
    int loaded = lines;
    for (auto _ : state) {
        double elapsed = 0;
        const QStringList answer = RunChild({QStringLiteral("--child-start-up"), folder}, &elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        application += answer.value(0).toDouble();
        created += answer.value(1).toDouble();
        shown += answer.value(2).toDouble();
        peakKb = std::max(peakKb, answer.value(3).toDouble());
        loaded = loaded < 0 ? answer.value(4).toInt() : std::min(loaded, answer.value(4).toInt());
    }
    if (loaded <= 0 || (lines >= 0 && loaded != lines))
        state.SkipWithError("the child did not load the whole base");
    // The child's own times, from its entry into main: the rest of the
    // measured time went on starting the process (exec, dynamic loading).
    const auto average = [](double sum) {
        return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    };
    state.counters["lines"] = loaded;
    state.counters["child_app_ms"] = average(application);
    state.counters["child_created_ms"] = average(created);
    state.counters["child_shown_ms"] = average(shown);
    state.counters["peak_rss_MB"] = peakKb / 1024.0;
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

QList<int> WindowSizes() {
    QList<int> sizes;
    const QString list = qEnvironmentVariable("CIS_BENCH_WINDOW_SIZES");
    if (list.isEmpty())
        return {15000, 150000, 1500000};
    for (const QString& size : list.split(u',', Qt::SkipEmptyParts))
        if (size.toInt() > 0)
            sizes.append(size.toInt());
    return sizes;
}

void RegisterAll() {
    const QStringList real = RealFiles("cis_window_bench");
    const QList<int> sizes = WindowSizes();

    for (int lines : sizes)
        for (const TBenchText& t : kBenchTexts)
            benchmark::RegisterBenchmark(
                ("WindowSearch/" + std::to_string(lines) + "/" + t.label).c_str(),
                [lines, t](benchmark::State& state) {
                    MeasureWindowSearch(state, GeneratedFile(lines), QString::fromUtf8(t.text));
                })
                ->Unit(benchmark::kMillisecond);
    for (const QString& path : real)
        for (const TBenchText& t : kBenchTexts)
            benchmark::RegisterBenchmark(
                ("WindowSearchReal/" + Utf8(QFileInfo(path).fileName()) + "/" + t.label).c_str(),
                [path, t](benchmark::State& state) {
                    MeasureWindowSearch(state, path, QString::fromUtf8(t.text));
                })
                ->Unit(benchmark::kMillisecond);

    // Fresh processes: a few runs each, the largest base fewer (each run
    // loads it again).
    for (int lines : sizes)
        for (const TBenchText& t : kBenchTexts)
            benchmark::RegisterBenchmark(
                ("WindowFirstSearch/" + std::to_string(lines) + "/" + t.label).c_str(),
                [lines, t](benchmark::State& state) {
                    MeasureFirstSearch(state, GeneratedFile(lines), QString::fromUtf8(t.text));
                })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(lines >= 1000000 ? 2 : 5);
    for (const QString& path : real)
        for (const TBenchText& t : kBenchTexts)
            benchmark::RegisterBenchmark(
                ("WindowFirstSearchReal/" + Utf8(QFileInfo(path).fileName()) + "/" + t.label)
                    .c_str(),
                [path, t](benchmark::State& state) {
                    MeasureFirstSearch(state, path, QString::fromUtf8(t.text));
                })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(5);

    for (int lines : sizes)
        benchmark::RegisterBenchmark(("StartUp/" + std::to_string(lines)).c_str(),
                                     [lines](benchmark::State& state) {
                                         MeasureStartUp(state, GeneratedFile(lines), lines);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(lines >= 1000000 ? 2 : 10);
    for (const QString& path : real)
        benchmark::RegisterBenchmark(
            ("StartUpReal/" + Utf8(QFileInfo(path).fileName())).c_str(),
            [path](benchmark::State& state) { MeasureStartUp(state, path, -1); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(10);
}

} // namespace

int main(int argc, char** argv) {
    const Clock::time_point processStart = Clock::now();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    TApplication application(argc, argv);
    const double applicationMs = MillisecondsSince(processStart);
    RefuseBoxes();

    if (argc == 4 && std::strcmp(argv[1], "--child-first-search") == 0)
        return ChildFirstSearch(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--child-start-up") == 0)
        ChildStartUp(processStart, applicationMs, QString::fromLocal8Bit(argv[2]));

    RegisterAll();
    const int code = RunRegisteredBenchmarks(argc, argv);
    shownForm.reset();
    return code;
}
