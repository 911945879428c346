// Downloads one large installer from a local web server through the update engine, beside curl
// fetching the same file from the same server, and records the peak resident memory of the
// engine's download (the whole body is held in memory before it is written).
//
// The server is Python's http.server, a process of its own, so that serving costs this process
// neither time nor memory. Settings: BENCH_DOWNLOAD_MB (default 200).

#include "core/ProcessLauncher.h"
#include "net/ApplUpdater.h"
#include "tests/support/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

const QString InstallerName = QStringLiteral("setup.bin");

struct Site
{
    QTemporaryDir folder;
    QProcess server;
    QString url;
    qint64 size = 0;
};

Site* site = nullptr;

// A field of /proc/self/status in MiB ("VmHWM", "VmRSS").
double statusMiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// Sets the peak resident size back to the present one, so that each download's peak is its own.
void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

bool writeInstaller(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 31 + i / 977) & 0xff);
    for (qint64 written = 0; written < size; written += block.size()) {
        if (file.write(block.constData(), std::min<qint64>(block.size(), size - written)) < 0)
            return false;
    }
    return true;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

bool startSite(Site& s, qint64 size)
{
    s.size = size;
    if (!s.folder.isValid() || !writeInstaller(s.folder.filePath(InstallerName), size))
        return false;
    // The download fetches the signature too; its content does not matter here.
    QFile signature(s.folder.filePath(InstallerName + QStringLiteral(".sig")));
    if (!signature.open(QIODevice::WriteOnly) || signature.write(QByteArray(64, 's')) != 64)
        return false;
    signature.close();
    const quint16 port = freePort();
    s.server.setProgram(QStringLiteral("python3"));
    s.server.setArguments({ "-m", "http.server", QString::number(port), "--bind", "127.0.0.1",
        "--directory", s.folder.path() });
    s.server.setStandardOutputFile(QProcess::nullDevice());
    s.server.setStandardErrorFile(QProcess::nullDevice());
    s.server.start();
    if (!s.server.waitForStarted())
        return false;
    s.url = QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(InstallerName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void curlDownload(benchmark::State& state)
{
    const QString target = site->folder.filePath(QStringLiteral("curl-copy.bin"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const int code = QProcess::execute(QStringLiteral("curl"),
            { QStringLiteral("-s"), QStringLiteral("-o"), target, site->url });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (code != 0 || QFileInfo(target).size() != site->size) {
            state.SkipWithError("curl failed");
            break;
        }
        QFile::remove(target);
    }
    state.SetBytesProcessed(state.iterations() * site->size);
}

// The moments of one download, from its start: the transfer ends where the progress starts
// counting again (the copy into memory), and the copy ends with the last report, which comes
// just before the file and its signature are written.
struct Phases
{
    qint64 transferEnd = 0;
    qint64 copyEnd = 0;
    qint64 end = 0;
};

void engineDownload(benchmark::State& state)
{
    const QString target = QDir::homePath() + QStringLiteral("/Downloads/") + InstallerName;
    // A fresh process, and the worst of all the downloads: the C library keeps much of the
    // memory that a download has freed, and a later one adds to it.
    double firstPeak = 0;
    double peak = 0;
    // What the process holds before its first download.
    const double atStart = statusMiB("VmRSS");
    Phases total;
    for (auto _ : state) {
        ApplUpdater updater(static_cast<ProcessLauncher*>(QCoreApplication::instance()));
        QEventLoop loop;
        QElapsedTimer timer;
        Phases phases;
        qint64 lastRead = 0;
        bool succeeded = false;
        QObject::connect(
            &updater, &ApplUpdater::signalUpdateProgress, [&](qlonglong bytesRead, qlonglong) {
                if (bytesRead < lastRead && phases.transferEnd == 0)
                    phases.transferEnd = timer.nsecsElapsed();
                phases.copyEnd = timer.nsecsElapsed();
                lastRead = bytesRead;
            });
        QObject::connect(&updater, &ApplUpdater::signalDownloadFinished, &loop,
            [&](const QString&, bool success) {
                succeeded = success;
                loop.quit();
            });
        resetPeak();
        timer.start();
        updater.startDownload(site->url, InstallerName);
        loop.exec();
        phases.end = timer.nsecsElapsed();
        state.SetIterationTime(phases.end / 1e9);
        if (firstPeak == 0)
            firstPeak = statusMiB("VmHWM");
        peak = std::max(peak, statusMiB("VmHWM"));
        if (!succeeded || QFileInfo(target).size() != site->size) {
            state.SkipWithError(qPrintable(updater.errorMessage));
            break;
        }
        total.transferEnd += phases.transferEnd;
        total.copyEnd += phases.copyEnd;
        total.end += phases.end;
        QFile::remove(target);
    }
    const double nanosecondsPerMillisecondRun = 1e6 * double(state.iterations());
    state.SetBytesProcessed(state.iterations() * site->size);
    state.counters["file_MiB"] = double(site->size) / (1024 * 1024);
    state.counters["rss_at_start_MiB"] = atStart;
    state.counters["first_peak_rss_MiB"] = firstPeak;
    state.counters["peak_rss_MiB"] = peak;
    state.counters["transfer_ms"] = total.transferEnd / nanosecondsPerMillisecondRun;
    state.counters["copy_ms"] = (total.copyEnd - total.transferEnd) / nanosecondsPerMillisecondRun;
    state.counters["write_ms"] = (total.end - total.copyEnd) / nanosecondsPerMillisecondRun;
}

} // namespace

BENCHMARK(curlDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(engineDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // A home of our own, so that the download goes to its Downloads folder and the log too.
    const TestHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ProcessLauncher launcher(argc, argv);
    const qint64 megabytes = qEnvironmentVariableIntValue("BENCH_DOWNLOAD_MB");
    Site served;
    if (!startSite(served, (megabytes > 0 ? megabytes : 200) * 1024 * 1024)) {
        std::fprintf(stderr, "cannot serve the installer with python3 -m http.server\n");
        return 1;
    }
    site = &served;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    served.server.terminate();
    served.server.waitForFinished();
    return 0;
}
