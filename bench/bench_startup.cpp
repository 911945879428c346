#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTranslator>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "bench/BenchFixture.h"
#include "core/ApplInfo.h"
#include "launcher/EditorLaunch.h"
#include "launcher/ProcessLauncher.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestHome.h"
#include "tests/support/UpdateDocumentMaker.h"

namespace {
// The bench runs itself with this argument for one start-up in a process of its own.
const char* const StartUpChild = "--start-up-child";

qint64 nanosecondsSince(std::chrono::steady_clock::time_point begin)
{
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
}

// The child: main() as the program runs it, up to the end of the start-up stages. It prints the
// nanoseconds from its entry to there and those of ProcessLauncher::initialize alone; the exit
// code tells whether the start-up succeeded.
int runStartUp(char* program)
{
    const auto begin = std::chrono::steady_clock::now();
    int argc = 1;
    char* argv[] = { program, nullptr };
    QTranslator translator;
    ProcessLauncher launcher(argc, argv);
    const auto stagesBegin = std::chrono::steady_clock::now();
    const bool started = launcher.initialize(&translator);
    const qint64 stages = nanosecondsSince(stagesBegin);
    std::printf("%lld %lld\n", static_cast<long long>(nanosecondsSince(begin)),
        static_cast<long long>(stages));
    std::fflush(stdout);
    return started ? 0 : 1;
}

// The benchmark process's private home, which its start-up children share.
const TestHome* benchHome = nullptr;

struct StartUpTimes
{
    double total = -1;
    double stages = 0;
    double process = 0;
};

// Runs one start-up child while the server answers: its time from entry to the end of the
// start-up stages (negative when it failed), that of the stages alone and its whole life.
StartUpTimes runChild()
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({ QString::fromLatin1(StartUpChild) });
    QEventLoop loop;
    QObject::connect(&child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
        &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    child.start();
    if (child.state() != QProcess::NotRunning)
        loop.exec();
    StartUpTimes times;
    times.process = timer.nsecsElapsed() / 1e9;
    const QList<QByteArray> printed = child.readAllStandardOutput().simplified().split(' ');
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || printed.size() != 2)
        return times;
    times.total = printed.at(0).toLongLong() / 1e9;
    times.stages = printed.at(1).toLongLong() / 1e9;
    return times;
}

void startUp(benchmark::State& state)
{
    const int installed = static_cast<int>(state.range(0));
    const int recentProjects = static_cast<int>(state.range(1));
    if (!BenchFixture::installVersions(*benchHome, installed)
        || !BenchFixture::writeStateFile(*benchHome, recentProjects)) {
        state.SkipWithError("the fixture could not be written");
        return;
    }
    double stagesTotal = 0;
    double processTotal = 0;
    for (auto _ : state) {
        const StartUpTimes times = runChild();
        if (times.total < 0) {
            state.SkipWithError("start-up failed");
            return;
        }
        state.SetIterationTime(times.total);
        stagesTotal += times.stages;
        processTotal += times.process;
    }
    const auto average = [](double seconds) {
        return benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
    };
    state.counters["installed"] = installed;
    state.counters["recent_projects"] = recentProjects;
    state.counters["initialize_ms"] = average(stagesTotal);
    state.counters["process_ms"] = average(processTotal);
}

void getInstalledEditorList(benchmark::State& state)
{
    const int installed = static_cast<int>(state.range(0));
    if (!BenchFixture::installVersions(*benchHome, installed)) {
        state.SkipWithError("the fixture could not be written");
        return;
    }
    ProcessLauncher& launcher = *static_cast<ProcessLauncher*>(QCoreApplication::instance());
    for (auto _ : state) {
        const QList<EditorInfo> editors = EditorLaunch::getInstalledEditorList(launcher);
        if (editors.size() != installed - 1) {
            state.SkipWithError("the list misses editors");
            return;
        }
        benchmark::DoNotOptimize(editors);
    }
    state.counters["installed"] = installed;
}
} // namespace

// 10,000 recent projects, and none, to show what the state file costs.
BENCHMARK(startUp)
    ->Args({ 2, 10000 })
    ->Args({ 200, 10000 })
    ->Args({ 2, 0 })
    ->UseManualTime()
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(getInstalledEditorList)->Arg(2)->Arg(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], StartUpChild) == 0)
        return runStartUp(argv[0]);

    // The children inherit the home, the registry folder, the server and the platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("HTTP_PROXY");
    qunsetenv("HTTP_PROXY_CREDENTIALS");
    const TestHome privateHome;
    benchHome = &privateHome;
    QDir().mkpath(privateHome.launcherFolder());
    if (!BenchFixture::installVersions(privateHome, 2)
        || !BenchFixture::writeStateFile(privateHome, 10000))
        return 1;

    // The process's own application object, started once, answers the queries; the server
    // needs its event loop.
    int launcherArgc = 1;
    ProcessLauncher launcher(launcherArgc, argv);
    LocalHttpServer server;
    if (!server.start())
        return 1;
    UpdateDocumentMaker::serve(server, BenchFixture::updateDocument());
    QTranslator translator;
    if (!launcher.initialize(&translator))
        return 1;
    // Two pinned versions, so that the list is split as on a user's machine.
    launcher.addPinnedVersionInfo(
        EditorInfo(QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.0.01")));
    launcher.addPinnedVersionInfo(
        EditorInfo(QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.1.50")));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
