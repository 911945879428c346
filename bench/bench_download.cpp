// Downloads a large installer from a local web server through the update engine and, in the same
// iteration, the same file from the same server with curl, the floor; records the engine's time
// over curl's and the peak resident memory of the engine's downloads above what the process held
// before its first download. The engine's download includes the signature fetched after the
// installer and the check of its manifest.
//
// The server is Python's http.server, a process of its own, so that serving costs this process
// neither time nor memory. The served installers are sparse files (200 MiB and 4 GiB), so that
// the site takes no disk.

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
#include <QUrl>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "launcher/ApplUpdater.h"
#include "launcher/ProcessLauncher.h"
#include "platform/Sha256.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/SigningKeys.h"
#include "tests/support/TestHome.h"

namespace {

const QString InstallerName = QStringLiteral("setup.bin");
const QString Publisher = QStringLiteral("publisher");

struct Site
{
    QTemporaryDir folder;
    QProcess server;
    quint16 port = 0;
};

Site* site = nullptr;
SigningKeys* keys = nullptr;
double rssAtStart = 0;

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

bool startSite(Site& s)
{
    if (!s.folder.isValid())
        return false;
    s.port = freePort();
    s.server.setProgram(QStringLiteral("python3"));
    s.server.setArguments({ "-m", "http.server", QString::number(s.port), "--bind", "127.0.0.1",
        "--directory", s.folder.path() });
    s.server.setStandardOutputFile(QProcess::nullDevice());
    s.server.setStandardErrorFile(QProcess::nullDevice());
    s.server.start();
    if (!s.server.waitForStarted())
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, s.port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// The installer of that size in the site's folder, sparse, with its signature; its address.
QString publish(qint64 size)
{
    const QString name = QStringLiteral("%1-%2").arg(size).arg(InstallerName);
    const QString path = site->folder.filePath(name);
    QFile file(path);
    if (!file.exists() && (!file.open(QIODevice::WriteOnly) || !file.resize(size)))
        return QString();
    file.close();
    const QByteArray signature
        = keys->signManifest(Publisher, InstallerName, Sha256::hexOfFile(path));
    QFile signatureFile(path + QStringLiteral(".sig"));
    if (!signatureFile.open(QIODevice::WriteOnly) || signatureFile.write(signature) != 64)
        return QString();
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(site->port).arg(name);
}

double curlMs(const QString& url, const QString& target, qint64 size)
{
    QElapsedTimer timer;
    timer.start();
    const int code = QProcess::execute(
        QStringLiteral("curl"), { QStringLiteral("-s"), QStringLiteral("-o"), target, url });
    const double ms = timer.nsecsElapsed() / 1e6;
    const bool whole = code == 0 && QFileInfo(target).size() == size;
    QFile::remove(target);
    return whole ? ms : -1;
}

// The engine's download, from startDownload to signalDownloadFinished; -1 when it failed.
double engineMs(const QString& url, qint64 size, QString& error)
{
    const QString target = QDir::homePath() + QStringLiteral("/Downloads/") + InstallerName;
    ApplUpdater updater(static_cast<ProcessLauncher*>(QCoreApplication::instance()));
    QEventLoop loop;
    bool succeeded = false;
    QObject::connect(
        &updater, &ApplUpdater::signalDownloadFinished, &loop, [&](const QString&, bool success) {
            succeeded = success;
            loop.quit();
        });
    QElapsedTimer timer;
    timer.start();
    updater.startDownload(url, InstallerName);
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    error = updater.errorMessage;
    const bool whole = succeeded && QFileInfo(target).size() == size;
    QFile::remove(target);
    QFile::remove(target + QStringLiteral(".sig"));
    return whole ? ms : -1;
}

// Each iteration downloads the installer with curl, then with the engine; the iteration's time
// is the engine's.
void downloadBesideCurl(benchmark::State& state)
{
    const qint64 size = state.range(0) * 1024 * 1024;
    const QString url = publish(size);
    if (url.isEmpty()) {
        state.SkipWithError("cannot publish the installer");
        return;
    }
    const QString curlTarget = site->folder.filePath(QStringLiteral("curl-copy.bin"));
    double curlTotal = 0;
    double engineTotal = 0;
    double peak = 0;
    for (auto _ : state) {
        // Each download starts with nothing of the other's left to write back to the disk.
        QProcess::execute(QStringLiteral("sync"), {});
        const double curl = curlMs(url, curlTarget, size);
        QProcess::execute(QStringLiteral("sync"), {});
        ProcessMemory::resetPeak();
        QString error;
        const double engine = engineMs(url, size, error);
        if (curl < 0 || engine < 0) {
            state.SkipWithError(curl < 0 ? "curl failed" : qPrintable(error));
            break;
        }
        peak = std::max(peak, ProcessMemory::peakKiB() / 1024.0);
        state.SetIterationTime(engine / 1000);
        curlTotal += curl;
        engineTotal += engine;
    }
    const double runs = double(state.iterations());
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["file_MiB"] = double(size) / (1024 * 1024);
    state.counters["curl_ms"] = curlTotal / runs;
    state.counters["engine_ms"] = engineTotal / runs;
    state.counters["engine_over_curl"] = engineTotal / curlTotal;
    state.counters["rss_at_start_MiB"] = rssAtStart;
    state.counters["peak_above_start_MiB"] = peak - rssAtStart;
    const QString served = site->folder.filePath(QUrl(url).fileName());
    QFile::remove(served);
    QFile::remove(served + QStringLiteral(".sig"));
}

} // namespace

BENCHMARK(downloadBesideCurl)
    ->Arg(200)
    ->Arg(4096)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A home of our own, so that the download goes to its Downloads folder and the log too.
    const TestHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ProcessLauncher launcher(argc, argv);
    SigningKeys signingKeys;
    if (!signingKeys.add(Publisher)) {
        std::fprintf(stderr, "cannot make a signing key with openssl\n");
        return 1;
    }
    qputenv("ZARMOT_TRUSTED_KEYS", QFile::encodeName(signingKeys.publicKey(Publisher)));
    keys = &signingKeys;
    Site served;
    if (!startSite(served)) {
        std::fprintf(stderr, "cannot serve the installers with python3 -m http.server\n");
        return 1;
    }
    site = &served;
    rssAtStart = ProcessMemory::currentKiB() / 1024.0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    served.server.terminate();
    served.server.waitForFinished();
    return 0;
}
