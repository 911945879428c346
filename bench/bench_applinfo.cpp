#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/ApplInfo.h"
#include "core/HistoryInfo.h"

namespace {
HistoryInfo historyEntry(int serialNo)
{
    HistoryInfo entry(QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.2.0"),
        QStringLiteral("/home/user/Projects/Plant %1/model.zrm").arg(serialNo));
    entry.setSerialNo(serialNo);
    entry.setTimestamp(QStringLiteral("2024/01/02 03:04:05"));
    return entry;
}

// A state file holding the defaults and the given number of recent-use entries.
QString makeStateFile(const QTemporaryDir& dir, int entries)
{
    const QString path = dir.filePath(QStringLiteral("ZarmotManager-%1.json").arg(entries));
    if (QFileInfo::exists(path))
        return path;
    ApplInfo info(path, false);
    info.buildDocument();
    QJsonArray histories;
    for (int serialNo = 1; serialNo <= entries; ++serialNo)
        histories.append(historyEntry(serialNo).toJson());
    info.setJsonArray(QStringLiteral("histories"), histories);
    if (!info.updateFile())
        return QString();
    return path;
}

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

void setFileCounters(benchmark::State& state, const QString& path)
{
    state.counters["entries"] = static_cast<double>(state.range(0));
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(path).size());
}

void loadStateFile(benchmark::State& state)
{
    const QString path = makeStateFile(benchDir(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ApplInfo info(path, false);
        if (!info.loadFile())
            state.SkipWithError("state file did not load");
    }
    setFileCounters(state, path);
}

void saveStateFile(benchmark::State& state)
{
    const QString path = makeStateFile(benchDir(), static_cast<int>(state.range(0)));
    ApplInfo info(path, false);
    info.loadFile();
    for (auto _ : state) {
        if (!info.updateFile())
            state.SkipWithError("state file was not saved");
    }
    setFileCounters(state, path);
}

// A save after an edit: the language changes every iteration, so the whole text is written.
void saveChangedStateFile(benchmark::State& state)
{
    const QString path = makeStateFile(benchDir(), static_cast<int>(state.range(0)));
    ApplInfo info(path, false);
    info.loadFile();
    bool japanese = false;
    for (auto _ : state) {
        japanese = !japanese;
        info.setLocale(japanese ? QStringLiteral("ja_JP") : QStringLiteral("en_US"));
        if (!info.updateFile())
            state.SkipWithError("state file was not saved");
    }
    setFileCounters(state, path);
}

// A project opened for the first time: the list grows by one entry per iteration.
void appendNewProject(benchmark::State& state)
{
    ApplInfo info(makeStateFile(benchDir(), static_cast<int>(state.range(0))), false);
    info.loadFile();
    int next = static_cast<int>(state.range(0));
    for (auto _ : state)
        info.appendHistoryInfo(historyEntry(++next));
    state.counters["entries"] = static_cast<double>(state.range(0));
}

// A project opened again: its old entry is replaced, so the list keeps its length.
void appendReopenedProject(benchmark::State& state)
{
    ApplInfo info(makeStateFile(benchDir(), static_cast<int>(state.range(0))), false);
    info.loadFile();
    const int entries = static_cast<int>(state.range(0));
    int oldest = 0;
    for (auto _ : state) {
        oldest = oldest % entries + 1;
        info.appendHistoryInfo(historyEntry(oldest));
    }
    state.counters["entries"] = static_cast<double>(state.range(0));
}
// The state file's part of a project opened from the command line: a run loads the file, records
// the launcher's own version (unchanged) and saves, then adds the project in one locked edit and
// saves. A fresh path each time, so the list grows by one entry per iteration.
void openProject(benchmark::State& state)
{
    const QString source = makeStateFile(benchDir(), static_cast<int>(state.range(0)));
    const QString path = benchDir().filePath(QStringLiteral("open-%1.json").arg(state.range(0)));
    QFile::remove(path);
    QFile::copy(source, path);
    int next = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ApplInfo info(path, false);
        bool saved = info.loadFile();
        info.writeLauncherInfo(info.launcherInfo);
        saved &= info.updateFile();
        const ApplInfo::Edit edit(info);
        info.appendHistoryInfo(historyEntry(++next));
        saved &= info.updateFile();
        if (!saved)
            state.SkipWithError("state file was not saved");
    }
    setFileCounters(state, path);
}
} // namespace

BENCHMARK(loadStateFile)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(saveStateFile)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(saveChangedStateFile)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(appendNewProject)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(appendReopenedProject)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(openProject)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
