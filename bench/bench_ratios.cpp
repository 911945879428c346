// Each case of the launcher's cost table beside its floor, in the same run: whole processes,
// started alternately so that the machine's load falls on both alike, and the ratio of their
// medians. See README.md for the cases, their floors and the goals.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/BenchFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ProjectFileMaker.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestHome.h"
#include "tests/support/UpdateDocumentMaker.h"

namespace {
const int GuardMs = 120000;
const QByteArray ShownMarker = "zarmot-bench-shown\n";

QString siblingPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// BENCH_LAUNCHER names another build's program, to compare it in the same run.
QString launcherPath()
{
    if (qEnvironmentVariableIsSet("BENCH_LAUNCHER"))
        return qEnvironmentVariable("BENCH_LAUNCHER");
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../ZarmotLauncher"));
}

// One whole process, run while this process's event loop serves the update document. Its
// figure in milliseconds: from its start to its exit, to the shown probe's marker when
// `untilShown`, or the nanoseconds that it printed itself when `printsOwnTime`. Negative when
// it failed.
struct Child
{
    QString program;
    QStringList arguments;
    bool untilShown = false;
    bool printsOwnTime = false;

    double run() const
    {
        QProcess process;
        // A wrapper (BENCH_WRAPPER="valgrind --tool=callgrind") runs the case's program inside it,
        // for a count of its instructions; the figures printed are then the wrapper's.
        QStringList wrapper = QProcess::splitCommand(qEnvironmentVariable("BENCH_WRAPPER"));
        if (wrapper.isEmpty()) {
            process.setProgram(program);
            process.setArguments(arguments);
        } else {
            process.setProgram(wrapper.takeFirst());
            process.setArguments(wrapper + QStringList(program) + arguments);
        }
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(QProcess::nullDevice());
        if (untilShown) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LD_PRELOAD"),
                siblingPath(QStringLiteral("libbench_shownprobe.so")));
            process.setProcessEnvironment(environment);
        }
        QEventLoop loop;
        QElapsedTimer timer;
        qint64 shownAt = -1;
        QByteArray output;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
            output += process.readAllStandardOutput();
            if (shownAt < 0 && output.contains(ShownMarker))
                shownAt = timer.nsecsElapsed();
        });
        QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
            &loop, &QEventLoop::quit);
        QTimer::singleShot(GuardMs, &process, &QProcess::kill);
        timer.start();
        process.start();
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        const qint64 exitedAt = timer.nsecsElapsed();
        output += process.readAllStandardOutput();
        const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!ok)
            return -1;
        if (printsOwnTime)
            return output.split(' ').value(0).toLongLong() / 1e6;
        if (untilShown)
            return shownAt < 0 ? -1 : shownAt / 1e6;
        return exitedAt / 1e6;
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Case
{
    const char* name;
    const char* floorName;
    double goal;
    std::function<bool()> prepare;
    Child subject;
    Child floor;
};

// Runs the case and its floor `runs` times each, alternately, after one run of each that is not
// counted (it writes what a start writes the first time). False when a run failed.
bool measure(const Case& c, int runs)
{
    // BENCH_CASES="open" runs only the cases whose names hold that text.
    if (!QString::fromUtf8(c.name).contains(qEnvironmentVariable("BENCH_CASES")))
        return true;
    if (!c.prepare()) {
        std::printf("| %s | fixture failed |\n", c.name);
        return false;
    }
    if (c.subject.run() < 0 || c.floor.run() < 0) {
        std::printf("| %s | run failed |\n", c.name);
        return false;
    }
    std::vector<double> subject;
    std::vector<double> floor;
    for (int i = 0; i < runs; ++i) {
        subject.push_back(c.subject.run());
        floor.push_back(c.floor.run());
        if (subject.back() < 0 || floor.back() < 0) {
            std::printf("| %s | run failed |\n", c.name);
            return false;
        }
    }
    const double ratio = median(subject) / median(floor);
    std::printf("| %s | %.2f ms | %s | %.2f ms | %.2f× | ≤ %.1f× | %s |\n", c.name, median(subject),
        c.floorName, median(floor), ratio, c.goal, ratio <= c.goal ? "met" : "not met");
    std::fflush(stdout);
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("HTTP_PROXY");
    qunsetenv("HTTP_PROXY_CREDENTIALS");
    QCoreApplication application(argc, argv);
    const int runs
        = qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : 10;

    // A user's machine: the home, the launcher and one editor installed, a project of that
    // editor's version, and the update server answering, as it does on a real user's start.
    const TestHome home;
    QDir().mkpath(home.launcherFolder());
    LocalHttpServer server;
    if (!server.start())
        return 1;
    UpdateDocumentMaker::serve(server, BenchFixture::updateDocument());
    qputenv("ZARMOT_UPDATE_HOST", server.hostAndPort().toLatin1());
    qputenv("ZARMOT_SITE_HOST", "127.0.0.1");
    const QString editor = StandInProgram::writeScript(
        home.path() + QStringLiteral("/editors/zarmot-editor.sh"), "exit 0\n");
    const QString project = home.path() + QStringLiteral("/Projects/model.zrm");
    QDir().mkpath(QFileInfo(project).path());
    if (editor.isEmpty()
        || !ProjectFileMaker::writeZipProject(
            project, ProjectFileMaker::lastEditorVersion(QStringLiteral("1.0.01"))))
        return 1;
    const QString ini = home.registryDir()
        + QStringLiteral("/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/"
                         "Uninstall.ini");

    const Child bareStart { siblingPath(QStringLiteral("bench_floor_qapplication")), {} };
    const Child webWindow { siblingPath(QStringLiteral("bench_floor_webwindow")), {}, true };
    const Child open { launcherPath(), { project } };
    const Child window { launcherPath(), {}, true };
    const Child query { siblingPath(QStringLiteral("bench_catalogue_query")),
        { home.catalogueFile() }, false, true };
    const Child settings { siblingPath(QStringLiteral("bench_floor_qsettings")), { ini }, false,
        true };

    // The open adds the project to the recent-use entries, which then number `entries`.
    const auto forOpen = [&home, &editor](int entries) {
        return [&home, &editor, entries] {
            return BenchFixture::installVersions(home, 2, editor)
                && BenchFixture::writeStateFile(home, entries - 1);
        };
    };
    const auto forWindow = [&home, &editor](int entries) {
        return [&home, &editor, entries] {
            return BenchFixture::installVersions(home, 2, editor)
                && BenchFixture::writeStateFile(home, entries);
        };
    };
    const auto forCatalogue = [&home](int installed) {
        return [&home, installed] { return BenchFixture::installVersions(home, installed); };
    };
    const std::vector<Case> cases {
        { "command-line open, 1 recent entry", "bare QApplication start+exit", 2.5, forOpen(1),
            open, bareStart },
        { "command-line open, 10,000 entries", "bare QApplication start+exit", 3, forOpen(10000),
            open, bareStart },
        { "main window shown, 1 entry", "QMainWindow + QWebView shown", 1.5, forWindow(1), window,
            webWindow },
        { "main window shown, 10,000 entries", "QMainWindow + QWebView shown", 2, forWindow(10000),
            window, webWindow },
        { "catalogue query, 10 entries", "QSettings reading the same INI", 5, forCatalogue(10),
            query, settings },
        { "catalogue query, 2,000 catalogued", "QSettings reading the same INI", 2,
            forCatalogue(2000), query, settings },
    };

    std::printf("Medians of %d runs each.\n\n", runs);
    std::printf("| case | median | floor | floor median | ratio | goal | |\n");
    std::printf("|---|---:|---|---:|---:|---:|---|\n");
    bool ok = true;
    for (const Case& c : cases)
        ok = measure(c, runs) && ok;
    return ok ? 0 : 1;
}
