#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>

#include "core/Registry.h"

namespace {
// A registry folder whose uninstall key holds `count` entries, the first `ours` of them editor
// versions and the rest other products, which the scan reads the display names of and passes by.
class RegistrySetup
{
public:
    RegistrySetup(int count, int ours)
    {
        qputenv("ZARMOT_REGISTRY_DIR", QFile::encodeName(dir.path()));
        const QString folder = dir.path()
            + QStringLiteral("/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion");
        QDir().mkpath(folder);
        QFile file(iniPath());
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < count; ++i) {
            const QString version = QStringLiteral("1.%1.%2").arg(i / 100).arg(i % 100);
            entries += i < ours ? editorEntry(version) : otherEntry(i);
        }
        file.write(entries);
    }

    // Rewrites the key with a comment line of its own at the end: other bytes, the same entries.
    void touch(int serial) const
    {
        QFile file(iniPath());
        file.open(QIODevice::WriteOnly);
        file.write(entries + "; " + QByteArray::number(serial) + '\n');
    }

    QString cataloguePath() const
    {
        return dir.filePath(QStringLiteral("ZarmotApplications.json"));
    }

private:
    QString iniPath() const
    {
        return dir.path()
            + QStringLiteral(
                "/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/Uninstall.ini");
    }

    static QByteArray editorEntry(const QString& version)
    {
        const QString folder = QStringLiteral("/opt/pelmar/zarmot-editor-") + version;
        return QStringLiteral("[ZarmotEditor_%1]\n"
                              "DisplayName=Pelmar Zarmot Editor %1\n"
                              "AppType=editor\n"
                              "AppName=Zarmot Editor\n"
                              "AppEdition=release\n"
                              "AppVersion=%1\n"
                              "EditorPath=%2/bin/zarmot-editor\n"
                              "UninstallString=%2/uninstall.sh\n")
            .arg(version, folder)
            .toUtf8();
    }

    static QByteArray otherEntry(int index)
    {
        return QStringLiteral("[{8A1F%1-0000-4000-8000-000000000000}]\n"
                              "DisplayName=Other Product %1\n"
                              "DisplayVersion=2.%1\n"
                              "Publisher=Someone Else\n"
                              "InstallLocation=/opt/other-%1\n"
                              "UninstallString=/opt/other-%1/uninstall.sh\n")
            .arg(index, 4, 10, QLatin1Char('0'))
            .toUtf8();
    }

    QTemporaryDir dir;
    QByteArray entries;
};

// One query: the reading of the uninstall key, its scan and the rebuild of the catalogue unless
// the key holds the bytes of the last scan, and the rewrite of the catalogue file unless it holds
// the same text. With `changedKey`, the key's bytes change before each query (outside the timing)
// while its entries stay, so every query scans and none rewrites.
void runQueries(benchmark::State& state, int count, int ours, bool changedKey = false)
{
    const RegistrySetup setup(count, ours);
    Registry registry(setup.cataloguePath());
    int serial = 0;
    for (auto _ : state) {
        if (changedKey) {
            state.PauseTiming();
            setup.touch(++serial);
            state.ResumeTiming();
        }
        const QList<EditorInfo> list = registry.getInstalledVersionList(QStringLiteral("editor"));
        if (list.size() != ours)
            state.SkipWithError("the catalogue misses entries");
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// A machine with up to ten editor versions among many other products.
void scanAndRewrite(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    runQueries(state, count, std::min(count, 10));
}

// Every uninstall entry an editor version: each one is catalogued.
void scanAndRewriteAllOurs(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    runQueries(state, count, count);
}

// As scanAndRewriteAllOurs, the key's bytes changing before every query.
void rescanChangedKey(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    runQueries(state, count, count, true);
}
} // namespace

BENCHMARK(scanAndRewrite)->Arg(10)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(scanAndRewriteAllOurs)->Arg(10)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(rescanChangedKey)->Arg(10)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
