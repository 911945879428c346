#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QScopedPointer>
#include <QTest>
#include <QTranslator>

#include "core/ApplInfo.h"
#include "launcher/ProcessLauncher.h"
#include "platform/NativeRegistry.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ProjectFileMaker.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/SavedEnvironment.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UpdateDocumentMaker.h"

// The application object started with a project file among switches and other texts: the
// command-line road, with stand-in editors that record the arguments they are started with.
class TestOpenFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init and cleanup around each data row, not once per function, so each row
    // begins with the same editors, project and empty run records.
    void init();
    void cleanup();

    void logsEveryArgument();
    void opensLastExistingFileMadeAbsolute();
    void otherSwitchesKeepServerWebRoot();
    void adoptsEnvironmentProxyWithoutReadingSettings();

    void opensNamedProject_data();
    void opensNamedProject();
    void replacesRecentUseOfSameProject();
    void startsEditorWithGivenArguments_data();
    void startsEditorWithGivenArguments();
    void startsEditorFileItNames_data();
    void startsEditorFileItNames();
    void failsWhenEditorCannotStart_data();
    void failsWhenEditorCannotStart();

private:
    // Replaces the whole set of registered products, so editors from an earlier call don't linger.
    bool install(const QStringList& editors);
    // Reads the stored state anew on each call; an absent section gives an empty array.
    QJsonArray histories() const;

    // Serves the update document and is also the proxy named in HTTP_PROXY, so it has to live as
    // long as the launcher is used.
    LocalHttpServer server;
    QScopedPointer<RegistryFixture> fixture;
    // Handed to initialize by address, hence a member and not a local of initTestCase.
    QTranslator translator;
    // Copy of the boxes seen during initialize, because the answerer that recorded them is gone
    // when a later function checks them.
    QList<MessageBoxAnswerer::Box> startUpBoxes;
};

namespace {
// Both the key into selectedVersions and the appl_type expected in a history entry.
const QString Editor = QStringLiteral("editor");
const QString Release = QStringLiteral("release");
// Spaces, a double quote and a suffix in capitals: the project reaches the editor as it is.
const QString ProjectName = QStringLiteral("my \"best\" MODEL.ZRM");

QString projectPath()
{
    return testHome().path() + QStringLiteral("/projects/") + ProjectName;
}

// Builds the path without looking for the file, which lets a test name a script that was never
// written.
QString editorScript(const QString& name)
{
    return testHome().path() + QStringLiteral("/editors/") + name + QStringLiteral(".sh");
}

// What a stand-in editor has recorded: for each start its argument count, then each argument.
QStringList recordedArguments(const QString& name)
{
    // Flattened so that one comparison covers both count and texts: a start without arguments
    // gives "0", and two starts with one project each give "1", path, "1", path. The count would
    // expose a path split at its spaces.
    QStringList lines;
    for (const QStringList& arguments : StandInProgram(editorScript(name)).runs())
        lines += QStringList { QString::number(arguments.size()) } + arguments;
    return lines;
}

bool writeEditorScript(const QString& name)
{
    return !StandInProgram(editorScript(name)).write().isEmpty();
}

// The stand-ins that an editor path may lead to, below the working folder.
const QStringList EditorCandidates { QStringLiteral("zarmot-editor"),
    QStringLiteral("bin/zarmot-editor"), QStringLiteral("real/zed"), QStringLiteral("zed") };

// "<home>/lnk" is a link to "<home>/real/sub", so "<home>/lnk/../x" is "<home>/real/x" for the
// system and "<home>/x" for a path cleaned of "..".
bool makeLinkIntoSubfolder()
{
    // The steps are chained, so the first failure ends the work and gives false. The file "plain"
    // exists below "real" and is reached as "lnk/../plain" by a row of failsWhenEditorCannotStart.
    const QString real = testHome().path() + QStringLiteral("/real");
    return QDir().mkpath(real + QStringLiteral("/sub"))
        && QFile::link(real + QStringLiteral("/sub"), testHome().path() + QStringLiteral("/lnk"))
        && TestFiles::write(real + QStringLiteral("/plain"), "not a program\n");
}

QString firstProjectPath()
{
    return testHome().path() + QStringLiteral("/projects/first.zrm");
}

// The launcher's command line: the project last among another file, missing files and switches,
// named relative to the working folder.
QStringList argumentTexts()
{
    // Two of these files exist, and the project is the later one; the missing file after it must
    // not displace it. The texts are kept apart from launcherArguments so that logsEveryArgument
    // can rebuild the list without writing files again.
    return { firstProjectPath(), QStringLiteral("-x"), QStringLiteral("/tes"),
        QStringLiteral("/no/such/model.zrm"), QStringLiteral("-Tes"),
        QStringLiteral("projects/") + ProjectName, QStringLiteral("projects/missing.zrm") };
}

QStringList launcherArguments()
{
    // Makes the folder for both project files, since first.zrm lies in the same one.
    QDir().mkpath(QFileInfo(projectPath()).path());
    // The relative texts resolve against this folder, and startsEditorFileItNames later relies on
    // it through QDir::current().
    QDir::setCurrent(testHome().path());
    ProjectFileMaker::writeZipProject(
        firstProjectPath(), ProjectFileMaker::lastEditorVersion(QStringLiteral("0.6.1")));
    ProjectFileMaker::writeZipProject(
        projectPath(), ProjectFileMaker::lastEditorVersion(QStringLiteral("0.6.1")));
    return argumentTexts();
}
} // namespace

void TestOpenFile::initTestCase()
{
    // Has to come before install, which works through the fixture.
    fixture.reset(new RegistryFixture(testHome()));
    QVERIFY(makeLinkIntoSubfolder());
    QVERIFY(writeEditorScript(QStringLiteral("a")));
    QVERIFY(writeEditorScript(QStringLiteral("b")));
    // The project records 0.6.1 while the editor is registered as 0.6.01, so opening by recorded
    // version also shows that the zero makes no difference.
    QVERIFY(install({ QStringLiteral("1.2.03 a"), QStringLiteral("0.6.01 b") }));
    QVERIFY(server.start());
    UpdateDocumentMaker::serve(
        server, UpdateDocumentMaker::document({ QStringLiteral("editor 0.6.3") }));
    // A proxy by address in the environment wins: the automatic configuration of the Internet
    // settings, which would bring a warning, is never read.
    qputenv("HTTP_PROXY", server.hostAndPort().toUtf8());
    QVERIFY(TestFiles::write(NativeRegistry::filePath(NativeRegistry::InternetSettingsKey),
        "ProxyEnable=1\nAutoConfigURL=http://wpad.example.test/proxy.pac\n"));

    // In place before initialize, so that a box shown during the start is caught and can be
    // checked later.
    const MessageBoxAnswerer answerer;
    // Registry, server, settings and environment are all prepared above, because the start is what
    // reads them.
    QVERIFY(testLauncher()->initialize(&translator));
    startUpBoxes = answerer.boxes();
}

void TestOpenFile::init()
{
    // Without this, recordedArguments would still hold the starts of the previous row and the
    // exact comparisons would fail.
    QVERIFY(StandInProgram(editorScript(QStringLiteral("a"))).forgetRuns());
    QVERIFY(StandInProgram(editorScript(QStringLiteral("b"))).forgetRuns());
}

void TestOpenFile::cleanup()
{
    // A default left over from one row would override the recorded version in the next: with
    // 1.2.03 still selected, a project of 0.6.1 would start "a" instead of "b".
    testLauncher()->getApplInfo()->selectedVersions[Editor] = EditorInfo();
    QVERIFY(install({ QStringLiteral("1.2.03 a"), QStringLiteral("0.6.01 b") }));
    // Rows may have overwritten the project with a corrupt one, and later functions count on a
    // readable file that records 0.6.1.
    QVERIFY(ProjectFileMaker::writeZipProject(
        projectPath(), ProjectFileMaker::lastEditorVersion(QStringLiteral("0.6.1"))));
}

// Editors given as "<version> <stand-in>": the stand-in's script is the executable; a stand-in
// named "missing" has none.
bool TestOpenFile::install(const QStringList& editors)
{
    // The launcher itself stays registered even when the list of editors is empty, which is the
    // "no editor installed" case.
    QList<RegistryProduct> products { RegistryFixture::launcher(QStringLiteral("0.3.7")) };
    for (const QString& editor : editors) {
        // Splits at the first space: "1.2.03 a" gives version 1.2.03 and the script editors/a.sh.
        RegistryProduct product = RegistryFixture::editor(editor.section(QLatin1Char(' '), 0, 0));
        product.editorPath = editorScript(editor.section(QLatin1Char(' '), 1));
        products.append(product);
    }
    return fixture->replaceAll(products);
}

QJsonArray TestOpenFile::histories() const
{
    return testHome().stateSections().value(QStringLiteral("histories")).toArray();
}

void TestOpenFile::logsEveryArgument()
{
    const QStringList arguments = argumentTexts();
    QStringList expected;
    // The log numbers arguments from 1, so first.zrm is expected as arguments[1].
    for (int i = 0; i < arguments.size(); ++i)
        expected.append(QStringLiteral("ApplLauncher::ApplLauncher: Launcher arguments[%1]: %2")
                            .arg(i + 1)
                            .arg(arguments.at(i)));
    // Compares just as many lines as there are arguments; what the start logs after them is not
    // looked at. A log that is too short gives a shorter list and fails.
    QCOMPARE(LauncherLog(LauncherLog::Start).newLines().mid(0, arguments.size()), expected);
}

void TestOpenFile::opensLastExistingFileMadeAbsolute()
{
    // The argument was "projects/" plus the name, while the expected path begins with the test
    // home: the relative text has been made absolute.
    QCOMPARE(testLauncher()->getOpenFilePath(), projectPath());
}

void TestOpenFile::otherSwitchesKeepServerWebRoot()
{
    // Counts from the start of the server, so the start must have asked for the document exactly
    // once.
    QCOMPARE(server.requestCount(UpdateDocumentMaker::path()), 1);
    QCOMPARE(testLauncher()->getWebUrl(QStringLiteral("launcher_info_web")),
        server.url(UpdateDocumentMaker::path() + QStringLiteral("?t=pe1")));
}

void TestOpenFile::adoptsEnvironmentProxyWithoutReadingSettings()
{
    // No box means that the automatic configuration written by initTestCase had no effect.
    QVERIFY(startUpBoxes.isEmpty());
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(proxy.hostName(), QStringLiteral("127.0.0.1"));
    QCOMPARE(proxy.port(), server.port());
}

void TestOpenFile::opensNamedProject_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("defaultVersion");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("started");
    QTest::addColumn<QString>("box");
    const QStringList both { "1.2.03 a", "0.6.01 b" };
    const QString noEditor = QStringLiteral(
        "Failed to launch editor.\nPlease launch Zarmot Launcher, and confirm the installation by "
        "'Manage Zarmot Editor'.");
    QTest::newRow("recorded version") << "0.6.1" << QString() << both << "b" << QString();
    // With 0.9.0 absent the project still opens, in "a", whose 1.2.03 is the higher of the two
    // installed versions.
    QTest::newRow("recorded version not installed")
        << "0.9.0" << QString() << both << "a" << QString();
    // A chosen default goes before the recorded version, although "b" would match the project.
    QTest::newRow("default version") << "0.6.1"
                                     << "1.2.03" << both << "a" << QString();
    // The same corrupt file without a default ends in an error box below.
    QTest::newRow("default version, project not read") << "corrupt"
                                                       << "1.2.03" << both << "a" << QString();
    // No falling back here: a default that is not installed gives an error even though "b" matches
    // the recorded version.
    QTest::newRow("default version not installed")
        << "0.6.1"
        << "0.9.00" << both << QString()
        << "Failed to launch default editor.\nPlease launch Zarmot Launcher, and confirm the "
           "installation by 'Manage Zarmot Editor'.";
    QTest::newRow("corrupt project")
        << "corrupt" << QString() << both << QString()
        << "Failed to open project file.\n\nPlease confirm the file is "
           "not corrupted.";
    QTest::newRow("no editor installed")
        << "0.6.1" << QString() << QStringList() << QString() << noEditor;
}

void TestOpenFile::opensNamedProject()
{
    QFETCH(QString, recorded);
    QFETCH(QString, defaultVersion);
    QFETCH(QStringList, installed);
    QFETCH(QString, started);
    QFETCH(QString, box);
    ProcessLauncher* launcher = testLauncher();
    QVERIFY(install(installed));
    // The space after \x04 also ends the hex escape; a hex digit there would be taken into it.
    if (recorded == QLatin1String("corrupt"))
        QVERIFY(TestFiles::write(projectPath(), "PK\x03\x04 not a whole archive"));
    else
        QVERIFY(ProjectFileMaker::writeZipProject(
            projectPath(), ProjectFileMaker::lastEditorVersion(recorded)));
    if (!defaultVersion.isEmpty())
        launcher->getApplInfo()->selectedVersions[Editor]
            = EditorInfo(Editor, Release, defaultVersion);
    const int historiesBefore = histories().size();
    // Log and answerer are created after the preparations, so they cover the opening alone.
    const LauncherLog log;
    const MessageBoxAnswerer answerer;

    // True says that there was a file to open, not that an editor started: the rows with an error
    // box expect true as well, and an exit code of 0.
    QVERIFY(launcher->detectWhetherOpenWithFiles());
    QCOMPARE(launcher->getExitCode(), 0);
    // A refused opening shows one box and leaves both log and history untouched.
    if (started.isEmpty()) {
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(answerer.last().title, QStringLiteral("Error"));
        QCOMPARE(answerer.last().icon, QMessageBox::Critical);
        QCOMPARE(answerer.last().text, box);
        QVERIFY(log.newLines().isEmpty());
        QCOMPARE(histories().size(), historiesBefore);
        return;
    }
    QCOMPARE(answerer.count(), 0);
    const QStringList exactlyTheProject { QStringLiteral("1"), projectPath() };
    // The editor is a separate process, so its record may appear after the call has returned; the
    // comparison is retried until it does.
    QTRY_COMPARE(recordedArguments(started), exactlyTheProject);
    // The history holds the version as it is registered, 0.6.01, and not the 0.6.1 of the project.
    const QString version
        = started == QLatin1String("a") ? QStringLiteral("1.2.03") : QStringLiteral("0.6.01");
    // Stays empty when no entry has this path, and the comparisons below then fail.
    QJsonObject entry;
    for (const QJsonValue& value : histories()) {
        if (value.toObject().value(QStringLiteral("openfilepath")).toString() == projectPath())
            entry = value.toObject();
    }
    QCOMPARE(entry.value(QStringLiteral("appl_type")).toString(), Editor);
    QCOMPARE(entry.value(QStringLiteral("edition")).toString(), Release);
    QCOMPARE(entry.value(QStringLiteral("version")).toString(), version);
    QVERIFY(!entry.value(QStringLiteral("timestamp")).toString().isEmpty());
    const QStringList lines = log.newLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith(
        QStringLiteral("ProcessLauncher::appendHistoryInfo: HistoryInfo added: serial_no=")));
    QVERIFY(lines.at(1).startsWith(
        QStringLiteral("ProcessLauncher::appendHistoryInfo: ApplInfo file updated: ")));
}

void TestOpenFile::replacesRecentUseOfSameProject()
{
    ProcessLauncher* launcher = testLauncher();
    QVERIFY(launcher->detectWhetherOpenWithFiles());
    QTRY_VERIFY(!recordedArguments(QStringLiteral("b")).isEmpty());
    // Taken after the first opening, so the entry for this project is already counted and the
    // second opening must not add to it.
    const int entries = histories().size();
    QVERIFY(launcher->detectWhetherOpenWithFiles());
    // Two starts with one argument each: 2 x (count + path) = 4 texts.
    QTRY_COMPARE(recordedArguments(QStringLiteral("b")).size(), 4);
    QCOMPARE(histories().size(), entries);
    int found = 0;
    // The comparison gives 0 or 1, so the sum is the number of entries for this project.
    for (const QJsonValue& value : histories())
        found += value.toObject().value(QStringLiteral("openfilepath")).toString() == projectPath();
    QCOMPARE(found, 1);
}

void TestOpenFile::startsEditorWithGivenArguments_data()
{
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QStringList>("arguments");
    // An empty path must mean no argument at all, not one empty argument.
    QTest::newRow("no file") << QString() << QStringList { "0" };
    QTest::newRow("file with quotes and spaces")
        << projectPath() << QStringList { "1", projectPath() };
    QTest::newRow("file with a leading dash")
        << "-not a switch" << QStringList { "1", "-not a switch" };
}

void TestOpenFile::startsEditorWithGivenArguments()
{
    QFETCH(QString, filePath);
    QFETCH(QStringList, arguments);
    const LauncherLog log;
    // Called directly with an editor path, past the choice of version, so the log lines about
    // history must not appear either.
    QVERIFY(testLauncher()->openFileByApplication(filePath, editorScript(QStringLiteral("a"))));
    QTRY_COMPARE(recordedArguments(QStringLiteral("a")), arguments);
    QVERIFY(log.newLines().isEmpty());
}

void TestOpenFile::startsEditorFileItNames_data()
{
    // "present" lists the candidates written for the row, and "started" the one that must run;
    // empty means that none may run and the exit code is 1.
    QTest::addColumn<QString>("editorPath");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("started");
    const QString bare = QStringLiteral("zarmot-editor");
    const QString onPath = QStringLiteral("bin/zarmot-editor");
    // Both files exist, so a search of PATH would start the wrong one and be noticed.
    QTest::newRow("bare name in the working folder and on PATH")
        << bare << QStringList { bare, onPath } << bare;
    // "lnk" leads into "real/sub", so "lnk/.." is "real", not the working folder.
    const QString throughLink = QStringLiteral("lnk/../zed");
    const QString found = QStringLiteral("real/zed");
    const QString cleaned = QStringLiteral("zed");
    QTest::newRow("absolute path through a link and '..'") << testHome().path() + QLatin1Char('/')
            + throughLink << QStringList { found, cleaned } << found;
    // With the decoy gone, an existence check on the cleaned path would find nothing.
    QTest::newRow("absolute path through a link and '..', only the file found there")
        << testHome().path() + QLatin1Char('/') + throughLink << QStringList { found } << found;
    QTest::newRow("relative path through a link and '..'")
        << throughLink << QStringList { found, cleaned } << found;
    // Last: a failed start leaves the exit code at 1.
    QTest::newRow("bare name on PATH only") << bare << QStringList { onPath } << QString();
}

// The file that the existence check finds at the entry's path, from the working folder, is the
// one started: never a program of that name on PATH, nor the file that the path's text would
// name once cleaned of "..".
void TestOpenFile::startsEditorFileItNames()
{
    QFETCH(QString, editorPath);
    QFETCH(QStringList, present);
    QFETCH(QString, started);
    QList<StandInProgram> standIns;
    for (const QString& name : EditorCandidates) {
        standIns.append(StandInProgram(QDir::current().filePath(name)));
        QFile::remove(standIns.last().path());
        QVERIFY(standIns.last().forgetRuns());
        if (present.contains(name))
            QVERIFY(!standIns.last().write().isEmpty());
    }
    // Taken before PATH is changed, and held by a named object until the function ends.
    const SavedEnvironment saved({ "PATH" });
    qputenv("PATH",
        QFile::encodeName(QDir::current().filePath(QStringLiteral("bin"))) + ':' + qgetenv("PATH"));
    QList<RegistryProduct> products { RegistryFixture::launcher(QStringLiteral("0.3.7")) };
    products.append(RegistryFixture::editor(QStringLiteral("0.6.01")));
    // Set here and not through install, which would turn the text into a script below "editors";
    // the path has to be registered exactly as the row gives it.
    products.last().editorPath = editorPath;
    QVERIFY(fixture->replaceAll(products));
    ProcessLauncher* launcher = testLauncher();

    QVERIFY(launcher->detectWhetherOpenWithFiles());
    QCOMPARE(launcher->getExitCode(), started.isEmpty() ? 1 : 0);
    // The list was filled in the order of EditorCandidates, so an index names the same program in
    // both.
    for (int i = 0; i < standIns.size(); ++i) {
        const StandInProgram& standIn = standIns.at(i);
        if (EditorCandidates.at(i) == started) {
            QVERIFY(standIn.waitForRun());
            // Exactly one start with the project as its single argument.
            QCOMPARE(standIn.runs(), QList<QStringList> { { projectPath() } });
            continue;
        }
        // Waits first, so that a wrongly started program has had its chance to leave a trace
        // before the check.
        QVERIFY(standIn.waitUntilNoneRuns());
        QVERIFY(!standIn.hasStarted());
    }
}

void TestOpenFile::failsWhenEditorCannotStart_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("logged");
    // A file that is not there ends the opening without a log line, whereas the files in the next
    // two rows exist and fail at the start itself, which is logged.
    QTest::newRow("missing executable") << editorScript(QStringLiteral("missing")) << false;
    QTest::newRow("not executable") << testHome().stateFile() << true;
    // For the system this is real/plain; the cleaned path would name a file in the home folder
    // that this test does not write.
    QTest::newRow("not executable, through a link and '..'")
        << testHome().path() + QStringLiteral("/lnk/../plain") << true;
}

// Run last: a failed start leaves the exit code at 1.
void TestOpenFile::failsWhenEditorCannotStart()
{
    QFETCH(QString, executable);
    QFETCH(bool, logged);
    ProcessLauncher* launcher = testLauncher();
    QVERIFY(fixture->clear());
    QVERIFY(fixture->add(RegistryFixture::launcher(QStringLiteral("0.3.7"))));
    RegistryProduct product = RegistryFixture::editor(QStringLiteral("0.6.01"));
    product.editorPath = executable;
    QVERIFY(fixture->add(product));
    const int historiesBefore = histories().size();
    const LauncherLog log;
    const MessageBoxAnswerer answerer;

    QVERIFY(launcher->detectWhetherOpenWithFiles());
    QCOMPARE(launcher->getExitCode(), 1);
    // Unlike a missing default or an empty list of editors, a failed start shows no box; it is
    // reported through the exit code and, where a start was tried, the log.
    QCOMPARE(answerer.count(), 0);
    // A project whose editor did not start must not count as used.
    QCOMPARE(histories().size(), historiesBefore);
    // The message carries the registered path as it stands, with its "..". Both texts go into one
    // arg call, so a percent sign in the first is not taken for a place marker.
    const QStringList expected = logged
        ? QStringList { QStringLiteral("ApplLauncher::openFileByApplication: Failed to open "
                                       "file(QProcess::startDetached): \"%1\" \"%2\"")
                            .arg(executable, projectPath()) }
        : QStringList();
    QCOMPARE(log.newLines(), expected);
}

// Names the function rather than a ready list, since calling it also writes the project files and
// sets the working folder.
ZARMOT_LAUNCHER_TEST_MAIN_WITH_ARGUMENTS(TestOpenFile, launcherArguments)

#include "tst_openfile.moc"
