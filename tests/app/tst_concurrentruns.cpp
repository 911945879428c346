/*
 * Starts the built launcher several times in parallel against one test home and then checks the
 * state file, the offline index and the log that the runs share. A test writes project files,
 * startTogether() starts one process per project without waiting, and waitForAll() keeps this
 * process's event loop turning until they end, because the update servers live in this process. An
 * empty list from waitForAll() means that each run ended normally with code 0. After that the
 * results are read from disk again. init() empties the recent projects before a case, and
 * cleanup() ends what the case started.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include "core/ApplInfo.h"
#include "launcher/EditorLaunch.h"
#include "tests/support/ChildPrograms.h"
#include "tests/support/LauncherStart.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ProjectFileMaker.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/StuckLockHolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UpdateDocumentMaker.h"
#include "ui/HomeForm.h"

// The built program run several times at once in one home, as a file manager does when the
// user opens several projects together, while this test's own application object may show the
// main window: no run may undo what another saved.
class TestConcurrentRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keepsEveryProjectOpenedAtOnce_data();
    void keepsEveryProjectOpenedAtOnce();
    void keepsTwentyProjectsOpenedAtOnce_data();
    void keepsTwentyProjectsOpenedAtOnce();
    void mainWindowKeepsItsEditsAndTheOpenedProjects();
    void keepsOfflineCopiesOfEveryRun();
    void opensProjectBesideStuckLock_data();
    void opensProjectBesideStuckLock();

private:
    // Starts one run per project together, each fetching from its server (the last one for the
    // runs past the servers given).
    std::vector<QProcess*> startTogether(const QStringList& projects,
        const std::vector<LocalHttpServer*>& servers, const QString& locale = DefaultLocale);
    // Waits for the runs to end; the failures name the run and give its output.
    QStringList waitForAll(const std::vector<QProcess*>& runs);
    QStringList openTogether(const QStringList& projects,
        const std::vector<LocalHttpServer*>& servers, const QString& locale = DefaultLocale);
    QStringList writeProjects(int first, int count) const;
    // Empty when the state file holds one entry for each of the projects, and no other, each
    // under a serial number of its own; else what is wrong.
    QString entriesMismatch(const QStringList& projects) const;
    QJsonArray histories() const;
    QString logText() const;

    static const QString DefaultLocale;

    LocalHttpServer server;
    QTemporaryDir files;
    QString editorScript;
    // Owns the processes of the current case. startTogether() hands out plain pointers to them,
    // which are valid only as long as the entries here live.
    std::vector<std::unique_ptr<QProcess>> children;
    // Above 0, the runs see a disk whose syncs take that long.
    int syncDelayMs = 0;
};

namespace {
const QString Editor = QStringLiteral("editor");
const QString EditorVersion = QStringLiteral("1.2.03");
constexpr int RunsAtOnce = 6;
constexpr int Rounds = 3;
// Without the Unicode option, \d matches the digits 0 to 9 only, so a stamp written in Arabic
// digits does not match.
const QRegularExpression AsciiStamp(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"));

// The version makes documents distinguishable: the offline test gives each server its own one and
// later recognizes by it whose copy was stored.
QByteArray updateDocument(const QString& newsVersion)
{
    return UpdateDocumentMaker::document(
        {}, { QStringLiteral("newsweb ") + newsVersion, QStringLiteral("howtoweb 1.0.0.1") });
}

// The serial numbers of the entries, each project path once; a repeated path fails the test.
QList<int> serialNosByPath(const QJsonArray& entries, QHash<QString, int>* byPath)
{
    QList<int> serialNos;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const int serialNo = entry.value(QStringLiteral("serial_no")).toInt();
        // A path that occurs twice keeps one place in the hash but adds two numbers to the list.
        // Callers compare both with the expected projects, which is how a repeated entry shows up.
        byPath->insert(entry.value(QStringLiteral("openfilepath")).toString(), serialNo);
        serialNos.append(serialNo);
    }
    return serialNos;
}
} // namespace

const QString TestConcurrentRuns::DefaultLocale = QStringLiteral("C.UTF-8");

void TestConcurrentRuns::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(ZARMOT_LAUNCHER_EXECUTABLE)), ZARMOT_LAUNCHER_EXECUTABLE);
    QVERIFY(files.isValid());
    QVERIFY(server.start());
    // The server has to run by now, since the launcher of this process is set up against it with a
    // first update document.
    QVERIFY(
        LauncherStart::initialize(testHome(), server, updateDocument(QStringLiteral("1.0.0.1"))));
    editorScript = StandInProgram(files.filePath(QStringLiteral("editor.sh"))).write();
    QVERIFY(!editorScript.isEmpty());
    RegistryProduct editor = RegistryFixture::editor(EditorVersion);
    // The registered editor is a script, so opening a project starts something whose runs and
    // arguments the tests can read back.
    editor.editorPath = editorScript;
    QVERIFY(RegistryFixture(testHome()).add(editor));
    QVERIFY(QDir(files.path()).mkdir(QStringLiteral("runtime")));
    // A runtime folder must belong to its user alone; Qt warns about one with wider permissions,
    // and the runs get this folder as XDG_RUNTIME_DIR.
    QVERIFY(QFile::setPermissions(files.filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// Loads the state file again first, because the runs of the case before wrote it from other
// processes; entries unknown to this launcher would not be in the list that is deleted. The last
// check reads the file itself, so it proves that the deletions reached the disk.
void TestConcurrentRuns::init()
{
    syncDelayMs = 0;
    // Every case starts from a home without recent projects, as the runs would meet it.
    QVERIFY(testLauncher()->getApplInfo()->loadFile());
    for (const HistoryInfo& entry : testLauncher()->getApplInfo()->getHistoryInfoList())
        QVERIFY(testLauncher()->deleteHistoryInfo(entry));
    QVERIFY(histories().isEmpty());
}

void TestConcurrentRuns::cleanup()
{
    // The launcher runs end first: one that still lived could start another editor after the wait
    // below had found none.
    endChildPrograms(children);
    // The stand-in editors run detached; none may outlive the case that started it.
    QVERIFY(StandInProgram(editorScript).waitUntilNoneRuns());
}

void TestConcurrentRuns::keepsEveryProjectOpenedAtOnce_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("firstStart");

    QTest::newRow("first start of all") << DefaultLocale << true;
    QTest::newRow("state file there") << DefaultLocale << false;
    // Another digit system: time stamps stay in ASCII digits.
    QTest::newRow("Arabic locale") << QStringLiteral("ar_EG.UTF-8") << false;
}

// Opens 18 projects in three rounds of six and expects all of them in the state file at the end. A
// later round must therefore keep the entries of the earlier ones as well as those of the runs
// beside it.
void TestConcurrentRuns::keepsEveryProjectOpenedAtOnce()
{
    QFETCH(QString, locale);
    QFETCH(bool, firstStart);

    // The first round races to create the state file that no run found.
    if (firstStart)
        QVERIFY(QFile::remove(testHome().stateFile()));
    // The log also holds lines of earlier cases. The position is counted in characters of the
    // decoded text, which is the unit that mid() takes below.
    const qint64 logStart = logText().size();
    QStringList opened;
    for (int round = 0; round < Rounds; ++round) {
        // The rounds number their projects 0 to 5, 6 to 11 and 12 to 17, so no project is opened
        // twice.
        const QStringList projects = writeProjects(round * RunsAtOnce, RunsAtOnce);
        QCOMPARE(openTogether(projects, { &server }, locale), QStringList());
        opened += projects;
    }

    const QString mismatch = entriesMismatch(opened);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QHash<QString, int> byPath;
    const QList<int> serialNos = serialNosByPath(histories(), &byPath);
    const QSet<int> unique(serialNos.cbegin(), serialNos.cend());
    for (const QJsonValue& entry : histories()) {
        const QString stamp = entry.toObject().value(QStringLiteral("timestamp")).toString();
        QVERIFY2(AsciiStamp.match(stamp).hasMatch(), qPrintable(stamp));
    }

    // Each run logs the serial number that it wrote, and the line's time in ASCII digits.
    const QString log = logText().mid(logStart);
    QSet<int> logged;
    // The time is captured as two groups of non-blanks, not as digits. A line with other digits
    // still matches here and then fails the stamp check, instead of being passed over in silence.
    const QRegularExpression added(QStringLiteral(
        "^(\\S+ \\S+) ProcessLauncher::appendHistoryInfo: HistoryInfo added: serial_no=(\\d+)$"));
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = added.match(line);
        if (!match.hasMatch())
            continue;
        QVERIFY2(AsciiStamp.match(match.captured(1)).hasMatch(), qPrintable(line));
        logged.insert(match.captured(2).toInt());
    }
    // Equal sets mean that each number in the file was logged and that no run logged a number
    // which another run's save then replaced.
    QCOMPARE(logged, unique);
}

void TestConcurrentRuns::keepsTwentyProjectsOpenedAtOnce_data()
{
    QTest::addColumn<int>("syncDelayMs");
    QTest::addColumn<int>("heldMs");

    // Each save syncs the lock file and the state file: twenty saves in turn take 24 s.
    QTest::newRow("slow disk") << 600 << 0;
    QTest::newRow("beside a run that keeps the lock for 25 s") << 0 << 25000;
}

void TestConcurrentRuns::keepsTwentyProjectsOpenedAtOnce()
{
    QFETCH(int, syncDelayMs);
    QFETCH(int, heldMs);
    // The fetched value hides the member of the same name, hence this->. startTogether() reads the
    // member, and init() sets it back to 0 for the next case.
    this->syncDelayMs = syncDelayMs;
    QLockFile holder(testHome().stateFile() + QStringLiteral(".lock"));
    QTimer release;
    release.setSingleShot(true);
    // The timer fires from the event loop, which turns while waitForAll() waits for the runs. A
    // blocking wait there would keep the lock held and the runs waiting for it.
    connect(&release, &QTimer::timeout, this, [&holder] { holder.unlock(); });
    if (heldMs > 0) {
        // With a timeout of 0 this fails at once if anything else still holds the lock, so the
        // case never starts under a false condition.
        QVERIFY(holder.tryLock(0));
        release.start(heldMs);
    }

    const QStringList projects = writeProjects(500, 20);
    QCOMPARE(openTogether(projects, { &server }), QStringList());
    const QString mismatch = entriesMismatch(projects);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// Sets a launcher with its state in memory, shown by a window, against runs in other processes
// that change the same file. A save from this side must keep the entries of the runs, and their
// saves must keep the pinned and the selected version.
void TestConcurrentRuns::mainWindowKeepsItsEditsAndTheOpenedProjects()
{
    ProcessLauncher* launcher = testLauncher();
    ApplInfo* state = launcher->getApplInfo();
    HomeForm window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setLauncher(launcher);
    // An empty list yields a default EditorInfo here, so a missing editor fails the version
    // comparison below instead of reading past the end.
    const EditorInfo version = EditorLaunch::getInstalledEditorList(*launcher).value(0);
    QCOMPARE(version.getVersion(), EditorVersion);

    // The window saves while the runs open their projects: a pin, then the default version.
    QStringList projects = writeProjects(100, RunsAtOnce);
    // The call returns as soon as the processes are launched, so the pin is saved while they work.
    // Waiting for them before that save would take the race out of the test.
    std::vector<QProcess*> runs = startTogether(projects, { &server });
    QVERIFY(launcher->addPinnedVersionInfo(version));
    QCOMPARE(waitForAll(runs), QStringList());
    const QStringList more = writeProjects(200, RunsAtOnce);
    // A second batch races with the other kind of save. In the end 12 projects are expected, six
    // from each batch.
    runs = startTogether(more, { &server });
    EditorLaunch::setCurrentEditorInfo(*launcher, version);
    QVERIFY(EditorLaunch::saveCurrentEditorInfo(*launcher));
    QCOMPARE(waitForAll(runs), QStringList());
    projects += more;

    // Read from the file and not from the launcher's memory, where the edits would be present even
    // if a run had overwritten them on disk.
    const QJsonObject sections = testHome().stateSections();
    QCOMPARE(sections.value(QStringLiteral("pinned_version")).toObject().value(Editor).toArray(),
        QJsonArray { version.toJson(true) });
    QCOMPARE(sections.value(QStringLiteral("selected_version")).toObject().value(Editor),
        QJsonValue(version.toJson(true)));
    QHash<QString, int> byPath;
    const QList<int> serialNos = serialNosByPath(histories(), &byPath);
    QCOMPARE(QSet<QString>(projects.cbegin(), projects.cend()),
        QSet<QString>(byPath.keyBegin(), byPath.keyEnd()));
    // As many different serial numbers as projects: two runs that took the same number would make
    // the set smaller than 12.
    QCOMPARE(QSet<int>(serialNos.cbegin(), serialNos.cend()).size(), projects.size());
    // The window shows every project that the runs opened.
    const QListView* grid = window.findChild<QListView*>(QStringLiteral("listView"));
    QVERIFY(grid);
    // The window may take up the entries of the other processes only after further events, so the
    // check is repeated until it holds or times out. The model is tested first because the view
    // may have none yet.
    QTRY_VERIFY(grid->model() && grid->model()->rowCount() == projects.size());
    QCOMPARE(state->getHistoryInfoList().size(), projects.size());
}

void TestConcurrentRuns::keepsOfflineCopiesOfEveryRun()
{
    // One update server per run, so that each run stores a copy of an address of its own.
    std::vector<std::unique_ptr<LocalHttpServer>> own;
    std::vector<LocalHttpServer*> servers;
    for (int i = 0; i < RunsAtOnce; ++i) {
        own.push_back(std::make_unique<LocalHttpServer>());
        QVERIFY(own.back()->start());
        own.back()->serve(UpdateDocumentMaker::path(), 200,
            updateDocument(QStringLiteral("2.0.0.%1").arg(i)), "application/json");
        servers.push_back(own.back().get());
    }
    QCOMPARE(openTogether(writeProjects(300, RunsAtOnce), servers), QStringList());

    const QJsonArray entries
        = QJsonDocument::fromJson(TestFiles::read(testHome().offlineIndexFile()))
              .object()
              .value(QStringLiteral("offlinefiles"))
              .toArray();
    QHash<QString, int> serialNoByUrl;
    QSet<int> serialNos;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const QString url = entry.value(QStringLiteral("url")).toString();
        const int serialNo = entry.value(QStringLiteral("serial_no")).toInt();
        // Both checks stand before the inserts, since inserting would hide a repeated address. A
        // repeated serial number matters as much, because the copy's file name is made from it and
        // two copies would share one file.
        QVERIFY2(!serialNoByUrl.contains(url), qPrintable(url));
        QVERIFY2(!serialNos.contains(serialNo), qPrintable(QString::number(serialNo)));
        serialNoByUrl.insert(url, serialNo);
        serialNos.insert(serialNo);
    }
    for (int i = 0; i < RunsAtOnce; ++i) {
        const QString url
            = servers.at(i)->url(UpdateDocumentMaker::path()) + QStringLiteral("?t=pe1");
        // An address missing from the index gives 0, which fails here before a file name is built
        // from it.
        QVERIFY2(serialNoByUrl.value(url) > 0, qPrintable(url));
        // The number is padded with zeros to eight digits: serial number 7 leads to
        // "00000007.html".
        const QString copy = QStringLiteral("%1/%2.html")
                                 .arg(testHome().launcherFolder())
                                 .arg(serialNoByUrl.value(url), 8, 10, QLatin1Char('0'));
        QCOMPARE(TestFiles::read(copy), updateDocument(QStringLiteral("2.0.0.%1").arg(i)));
    }
}

void TestConcurrentRuns::opensProjectBesideStuckLock_data()
{
    // An empty refusal marks a lock that is released during the case, after which the entry must
    // be saved. Otherwise it is the text expected in the log, with %1 for the lock's path.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("refusal");
    // A run that holds the lock ends some time; the entry waits for it.
    QTest::newRow("held by flock") << int(StuckLockHolder::HeldByFlock) << QString();
    QTest::newRow("directory at the lock's path")
        << int(StuckLockHolder::Directory) << QStringLiteral("Lock file is not a regular file: %1");
}

// Shows that a stuck lock delays or prevents only the entry in the recent projects, not the start
// of the editor. The lock is taken before the run starts and is still held when the editor's run
// is awaited.
void TestConcurrentRuns::opensProjectBesideStuckLock()
{
    QFETCH(int, kind);
    QFETCH(QString, refusal);
    if (kind == StuckLockHolder::HeldByFlock && !StuckLockHolder::canHoldByFlock())
        QSKIP("flock(1) is not installed");
    const QString lockPath = testHome().stateFile() + QStringLiteral(".lock");
    StuckLockHolder holder(lockPath);
    QVERIFY2(holder.hold(StuckLockHolder::Kind(kind)), qPrintable(holder.failure()));
    const StandInProgram editor(editorScript);
    // Earlier cases used the same script, so its recorded runs are dropped; otherwise waitForRun()
    // could be satisfied by an old one.
    QVERIFY(editor.forgetRuns());
    const QStringList projects = writeProjects(400, 1);
    const qint64 logStart = logText().size();

    QElapsedTimer clock;
    clock.start();
    const std::vector<QProcess*> runs = startTogether(projects, { &server });
    QVERIFY(editor.waitForRun());
    // A guard, not a speed limit: a run that waited for the lock before it started the editor
    // would take 20 s more.
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    // Exactly one editor run, with the project's path as its only argument.
    QCOMPARE(editor.runs(), QList<QStringList> { projects });
    // Released only now that the editor has been seen. Releasing earlier would let a run pass that
    // waits for the lock before it starts the editor.
    if (refusal.isEmpty())
        holder.release();
    // The run must end with code 0 in both cases: an entry that could not be saved does not make
    // opening the project a failure.
    QCOMPARE(waitForAll(runs), QStringList());

    if (refusal.isEmpty()) {
        const QString mismatch = entriesMismatch(projects);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        return;
    }
    // The entry could not be saved, and the log says why.
    QVERIFY(histories().isEmpty());
    const QString failure
        = QStringLiteral("ProcessLauncher::appendHistoryInfo: Failed to update ApplInfo file: %1")
              .arg(refusal.arg(lockPath));
    QVERIFY2(logText().mid(logStart).contains(failure), qPrintable(logText().mid(logStart)));
}

QStringList TestConcurrentRuns::openTogether(const QStringList& projects,
    const std::vector<LocalHttpServer*>& servers, const QString& locale)
{
    return waitForAll(startTogether(projects, servers, locale));
}

std::vector<QProcess*> TestConcurrentRuns::startTogether(const QStringList& projects,
    const std::vector<LocalHttpServer*>& servers, const QString& locale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A proxy from the user's environment could divert the requests from the local servers, and
    // LANGUAGE would take precedence over LC_ALL in the choice of the message language.
    for (const char* name : { "HTTP_PROXY", "HTTP_PROXY_CREDENTIALS", "http_proxy", "LANGUAGE" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(
        QStringLiteral("XDG_RUNTIME_DIR"), files.filePath(QStringLiteral("runtime")));
    if (syncDelayMs > 0) {
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZARMOT_SLOW_SYNC_LIBRARY));
        environment.insert(
            QStringLiteral("ZARMOT_TEST_SYNC_DELAY_MS"), QString::number(syncDelayMs));
        // The sanitizer's runtime, which the program of the sanitizer build loads, then no
        // longer comes first.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        if (!sanitizer.isEmpty())
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                sanitizer + QStringLiteral(":verify_asan_link_order=0"));
    }
    std::vector<QProcess*> started;
    for (int i = 0; i < projects.size(); ++i) {
        // Projects past the last server share it: with one server every index becomes 0, with six
        // run 4 gets server 4. The list must not be empty, as at() would then throw.
        environment.insert(QStringLiteral("ZARMOT_UPDATE_HOST"),
            servers.at(std::min<size_t>(i, servers.size() - 1))->hostAndPort());
        children.push_back(std::make_unique<QProcess>());
        // The vector may move its smart pointers when it grows, but the process objects stay where
        // they are, so the pointers collected in started remain valid.
        QProcess* child = children.back().get();
        // The process keeps its own copy, so the host set for the next project does not reach the
        // runs already started.
        child->setProcessEnvironment(environment);
        child->setWorkingDirectory(files.path());
        // Error output joins the standard output, so the readAll() of waitForAll() reports both.
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QStringLiteral(ZARMOT_LAUNCHER_EXECUTABLE), { projects.at(i) });
        started.push_back(child);
    }
    return started;
}

// Waits for the runs one after the other, each with the full timeout from the moment its turn
// comes. A failure does not end the loop, so the list names every run that went wrong and not just
// the first.
QStringList TestConcurrentRuns::waitForAll(const std::vector<QProcess*>& runs)
{
    QStringList failures;
    for (QProcess* child : runs) {
        // The event loop runs meanwhile: the runs fetch from this process's servers.
        const bool ended = QTest::qWaitFor(
            [child] { return child->state() == QProcess::NotRunning; }, StandInProgram::TimeoutMs);
        if (!ended || child->exitStatus() != QProcess::NormalExit || child->exitCode() != 0)
            failures.append(QStringLiteral("%1: %2").arg(
                child->arguments().join(' '), QString::fromLocal8Bit(child->readAll())));
    }
    return failures;
}

// Writes "scene <number>.zrm" files from first onwards; first 100 and count 6 give 100 to 105. The
// tests use separate number ranges in the one shared folder. The blank in the name also makes each
// run take a path with a space as one argument. A path whose file could not be written is left out
// of the result.
QStringList TestConcurrentRuns::writeProjects(int first, int count) const
{
    QStringList paths;
    for (int i = first; i < first + count; ++i) {
        const QString path = files.filePath(QStringLiteral("projects/scene %1.zrm").arg(i));
        if (QDir().mkpath(QFileInfo(path).path())
            && ProjectFileMaker::writeZipProject(
                path, ProjectFileMaker::lastEditorVersion(EditorVersion)))
            paths.append(path);
    }
    return paths;
}

QString TestConcurrentRuns::entriesMismatch(const QStringList& projects) const
{
    QHash<QString, int> byPath;
    const QList<int> serialNos = serialNosByPath(histories(), &byPath);
    const QSet<QString> opened(projects.cbegin(), projects.cend());
    const QSet<QString> kept(byPath.keyBegin(), byPath.keyEnd());
    // Count and paths are both compared: a lost entry changes both, while a doubled one changes
    // only the count. If one of 18 projects is lost, the text reads "17 entries for 18 projects,
    // 17 of them kept".
    if (serialNos.size() != projects.size() || kept != opened)
        return QStringLiteral("%1 entries for %2 projects, %3 of them kept")
            .arg(serialNos.size())
            .arg(projects.size())
            .arg(QSet<QString>(opened).intersect(kept).size());
    const QSet<int> unique(serialNos.cbegin(), serialNos.cend());
    // A missing or non-numeric serial number is read as 0, so this also finds entries without one.
    if (unique.size() != serialNos.size() || unique.contains(0)) {
        QStringList numbers;
        for (int serialNo : serialNos)
            numbers.append(QString::number(serialNo));
        return QStringLiteral("serial numbers repeated or 0: ") + numbers.join(QLatin1Char(' '));
    }
    return QString();
}

// Reads the state file anew at each call, so it shows what the other processes saved. A missing
// section counts as an empty list.
QJsonArray TestConcurrentRuns::histories() const
{
    return testHome().stateSections().value(QStringLiteral("histories")).toArray();
}

QString TestConcurrentRuns::logText() const
{
    // The whole log is read each time, since other processes add lines to it; callers cut off what
    // was there before with a position taken earlier.
    return QString::fromUtf8(
        TestFiles::read(testHome().launcherFolder() + QStringLiteral("/ZarmotLauncher.log")));
}

ZARMOT_LAUNCHER_TEST_MAIN(TestConcurrentRuns)
#include "tst_concurrentruns.moc"
