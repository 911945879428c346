/*
 * Drives one started launcher object through start-up, update fetches, state file edits and editor
 * selection, and compares its results with the log, the message boxes and the files on disk.
 * initTestCase builds the surroundings, runs initialize() and keeps what it logged and showed for
 * the first tests. Later tests change what the local server offers or which editors the catalogue
 * lists, call the launcher, and reread the state file. The launcher, its state file and the stored
 * update document are shared, so order matters: the start-up checks come first, and cleanup()
 * undoes part of what a test changed.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QNetworkProxy>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "core/ApplInfo.h"
#include "core/Registry.h"
#include "core/ScreenInfo.h"
#include "launcher/ApplUpdater.h"
#include "launcher/EditorLaunch.h"
#include "launcher/OfflineFile.h"
#include "launcher/ProcessLauncher.h"
#include "platform/NativeRegistry.h"
#include "tests/support/CompressedBody.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UpdateDocumentMaker.h"
#include "tests/support/WindowLoop.h"

// The application object as the program starts it without arguments: a state file with gaps, an
// update server on 127.0.0.1, an unusable proxy in the environment and a usable one in the
// Internet settings. Start-up runs once, in initTestCase; the tests then use the started object.
class TestProcessLauncher : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots and runs those in the order of their
    // declaration.
    void initTestCase();
    // Qt Test calls this after each test function, and after each data row of the functions that
    // have a _data slot. It does not take back history entries, the locale or the preferences, so
    // a test that changes the last two restores them itself.
    void cleanup();

    // This test and those down to reportsNoFilesWithoutArguments look at what start-up left
    // behind. They have to stay ahead of the others: a further fetch raises the request count, an
    // added project changes the history list, and a page marked as seen changes its address.
    void startsUpInStages();
    void repairsIncompleteStateFile();
    void installsTranslationOnlyWhenItExists();
    void warnsOfUnusableProxySettings();
    void recordsFirstLauncherEntry();
    void storesUpdateDocumentAsOfflineCopy();
    void givesDefaultWebUrlsBeforeAnyPageIsSeen();
    void reportsNoFilesWithoutArguments();

    void tellsLauncherUpdate_data();
    void tellsLauncherUpdate();
    void refreshNotifiesPages_data();
    void refreshNotifiesPages();
    void refreshOfRefusedDocumentKeepsStoredCopy_data();
    void refreshOfRefusedDocumentKeepsStoredCopy();
    void refreshWithoutUsableDocumentNotifiesNothing();
    void dripFallsBackToStoredCopyAtDeadline();
    void usesStoredCopyWhenServerIsDown();
    void takesDefaultDocumentWithoutStoredCopy();

    void appendsHistoryAndSaves();
    void deletesHistoryAndSaves();
    void pinsAndUnpinsAndSaves();
    void recordsNothingForEmptyPath();
    void stateEditFailsWhenFileCannotBeWritten_data();
    void stateEditFailsWhenFileCannotBeWritten();
    void failedSaveKeepsEditInMemory();
    void tellsAtCloseWhatFailedToSave();

    void listsInstalledEditorsPinnedFirst_data();
    void listsInstalledEditorsPinnedFirst();
    void setsCurrentEditor_data();
    void setsCurrentEditor();
    void savesAndUnsetsCurrentEditor();
    void findsInstalledEditor_data();
    void findsInstalledEditor();
    void testsFileExistence();
    void listsInstallableVersions();
    void marksWebPageAsSeen();
    void savesLocale();

    void refusesSecondInstance();

private:
    // Replaces the whole catalogue by the two launchers and the given editors, so an empty list
    // leaves launchers without an editor.
    bool installEditors(const QStringList& versions);
    void serve(const QStringList& updates, const QStringList& webVersions);
    // Serves the document and has the launcher fetch it. True does not prove that the server's
    // document was taken, since prepareApplUpdater() also returns true after falling back on the
    // stored copy or on the default document.
    bool offer(const QStringList& updates, const QStringList& webVersions = QStringList());
    // Maps a name from a data row to the call it stands for, so that one test body covers all the
    // saving calls. A name it does not know ends in a plain saveApplInfo().
    bool performEdit(const QString& edit);
    QString updateUrl() const;
    QString webRoot() const;
    // The log lines of a fetch that fell back on the stored copy 1, after the lines that say why.
    QStringList fallBackLines(const QStringList& why) const;

    // Keeps its port for the whole run, even over a stop, because the port is part of the update
    // address, of the proxy setting and of the address the stored copy is filed under.
    LocalHttpServer server;
    QScopedPointer<RegistryFixture> fixture;
    // A member, not a local of initTestCase, because translated texts are looked up in it for as
    // long as the tests run.
    QTranslator translator;
    // The bytes of the state file before start-up, for comparison with the backup that the repair
    // makes.
    QByteArray originalState;
    // Lines and boxes of the one start-up, copied here because the helpers that collect them end
    // with initTestCase.
    QStringList startUpLines;
    QList<MessageBoxAnswerer::Box> startUpBoxes;
    // Pins that cleanup() takes off again. An entry goes in before the pin is made, so that a
    // check failing halfway still leaves it listed.
    QList<EditorInfo> pinnedByTest;
};

// The ways in which the server can spoil an answer: a complete but wrong body, a Content-Length
// that is too small, a connection dropped halfway, a body over the size limit, and a gzip body
// that is refused for its size.
enum class Reply { Whole, ShortLength, CutShort, Generated, GzipBomb };
// Needed for Reply to be a column type of the test data, which travels through Qt's meta-type
// system.
Q_DECLARE_METATYPE(Reply)

namespace {
const QString Editor = QStringLiteral("editor");
const QString Release = QStringLiteral("release");
const QString UpdatePath = UpdateDocumentMaker::path();
// Version 1.3.0 is there as in-house only. The search for a recorded 1.3.0 release and the list of
// installable versions both depend on that.
const QStringList BaseEditors { "0.5.00 release", "0.6.01 release", "1.2.03 release",
    "1.3.0 inhouse" };
const QStringList BaseUpdates { "launcher 0.3.9", "editor 1.3.0", "editor 1.2.05", "editor 1.2.04",
    "editor 0.6.3", "editor 0.6.01" };
const QStringList BaseWebVersions { "newsweb 1.2", "howtoweb 1.0" };
const QString OldProject = QStringLiteral("/home/user/Projects/old.zrm");

// The English source text, which doubles as the key of its translation. It has to match the text
// in the program to the letter, line breaks included.
const QString ProxyWarning = QStringLiteral(
    "An incompatible proxy setting was detected.\nThis software may not operate properly, such as "
    "display of a web page.\n\nThe corresponding proxy settings are as follows.\n* A proxy server "
    "is manually specified.\n* The proxy is specified by the IP address(not the domain "
    "name).\n\nFor details, refer to the online manual.\n");

// Pads the number with zeros to eight digits: 1 gives "00000001.html" in the launcher's folder.
QString copyPath(int serialNo)
{
    return testHome().launcherFolder()
        + QStringLiteral("/%1.html").arg(serialNo, 8, 10, QLatin1Char('0'));
}

// "0.6.01 release" as an installed editor version.
EditorInfo editorOf(const QString& text)
{
    // The constructor takes the edition before the version, so the second word is passed first:
    // "0.6.01 release" gives edition "release" and version "0.6.01". No path is set; tests that
    // need one take it from productOf().
    return EditorInfo(
        Editor, text.section(QLatin1Char(' '), 1), text.section(QLatin1Char(' '), 0, 0));
}

// Builds the catalogue entry for the same text, so a test can compare the paths the launcher
// reports with those the fixture registered.
RegistryProduct productOf(const QString& text)
{
    const EditorInfo version = editorOf(text);
    return RegistryFixture::editor(version.getVersion(), version.getEdition());
}

// "0.6.01 release" for an entry, "" for an empty one.
QString describe(const ApplVersion& version)
{
    if (version.isEmpty())
        return QString();
    // Trimmed because an entry may carry no edition: it then reads "1.3.0" and not "1.3.0" with a
    // blank behind it.
    return QStringList { version.getVersion(), version.getEdition() }
        .join(QLatin1Char(' '))
        .trimmed();
}

// Works for lists of differing entry types, since each element goes to the overload for a single
// version. The order of the list is kept, so comparing the result also checks the sorting.
template<typename Version> QStringList describe(const QList<Version>& versions)
{
    QStringList texts;
    for (const Version& version : versions)
        texts.append(describe(version));
    return texts;
}

// The recent-use entries of the state file that name the project.
QJsonArray historiesOf(const QJsonObject& sections, const QString& path)
{
    // A missing section reads as an empty array, so the result is empty rather than an error.
    // Entries with the same path are all collected, which lets a test see whether a project is
    // listed twice.
    QJsonArray found;
    for (const QJsonValue& entry : sections.value(QStringLiteral("histories")).toArray()) {
        if (entry.toObject().value(QStringLiteral("openfilepath")).toString() == path)
            found.append(entry);
    }
    return found;
}

// Gives 0 for a file without entries, and an entry without a number counts as 0 too. With the one
// entry from before start-up the result is 7, so the next project is expected to get 8.
int highestSerialNo(const QJsonObject& sections)
{
    int highest = 0;
    for (const QJsonValue& entry : sections.value(QStringLiteral("histories")).toArray())
        highest = qMax(highest, entry.toObject().value(QStringLiteral("serial_no")).toInt());
    return highest;
}

// The engine's text for a body that does not parse.
QString parseFailure(const QByteArray& body)
{
    // Runs the same parser over the same bytes, so the code and message follow the Qt in use
    // instead of being written down here.
    QJsonParseError error;
    QJsonDocument::fromJson(body, &error);
    return QStringLiteral("Failed to parse JSON document: code[%1] message[%2]")
        .arg(error.error)
        .arg(error.errorString());
}

// The brackets are balanced, so depth is the only thing wrong with the body: 5000 nested arrays
// are far more than the 1024 levels Qt's parser goes down.
QByteArray nestedPastDepthLimit()
{
    return "{\"1.0.0\": " + QByteArray(5000, '[') + QByteArray(5000, ']') + '}';
}

// The entry that the state file should hold for a page seen. JSON objects compare by content, so
// the order of the keys plays no part.
QJsonObject pageObject(const QString& type, const QString& version, const QString& url)
{
    return QJsonObject { { QStringLiteral("type"), type }, { QStringLiteral("version"), version },
        { QStringLiteral("url"), url } };
}
} // namespace

// Everything that start-up reads has to be in place before initialize(): the catalogue, a
// listening server with a document, the proxy settings and the state file.
void TestProcessLauncher::initTestCase()
{
    fixture.reset(new RegistryFixture(testHome()));
    QVERIFY(installEditors(BaseEditors));
    QVERIFY(server.start());
    serve(BaseUpdates, BaseWebVersions);
    // A proxy by host name cannot be adopted; the one of the Internet settings, by address, is.
    qputenv("HTTP_PROXY", "proxy.example.test:8080");
    // The proxy address is that of the test server itself, so the server has to be running before
    // this line, and a request that goes through the proxy still ends there.
    QVERIFY(TestFiles::write(NativeRegistry::filePath(NativeRegistry::InternetSettingsKey),
        "ProxyEnable=1\nProxyServer=\"http=" + server.hostAndPort().toUtf8() + "\"\n"));

    // Number 7 and a fixed time make the entry recognisable after the repair: a list built anew
    // would hardly bring back the same number.
    HistoryInfo old(Editor, Release, QStringLiteral("0.6.01"), OldProject);
    old.setSerialNo(7);
    old.setTimestamp(QStringLiteral("2024/01/02 03:04:05"));
    // Only the locale and the recent projects are given. The locale decides that the Japanese
    // translation is loaded, on which the checks of translated texts rely.
    const QJsonObject sections { { QStringLiteral("locale"), QStringLiteral("ja_JP") },
        { QStringLiteral("histories"), QJsonArray { old.toJson() } } };
    originalState = QJsonDocument(QJsonObject { { QStringLiteral("1.0.0"), sections } }).toJson();
    QVERIFY(TestFiles::write(testHome().stateFile(), originalState));

    // Both helpers have to exist before initialize(): the log counts lines from here on, and the
    // proxy warning is a message box that somebody has to answer for start-up to go on.
    const LauncherLog log;
    const MessageBoxAnswerer answerer;
    const bool started = testLauncher()->initialize(&translator);
    startUpLines = log.newLines();
    startUpBoxes = answerer.boxes();
    QVERIFY(started);
}

void TestProcessLauncher::cleanup()
{
    // Comes first because taking off a pin below saves the state file, which a test may have left
    // read-only.
    QFile::setPermissions(testHome().stateFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ProcessLauncher* launcher = testLauncher();
    // The test with the slow answer shortens the deadline; left so, it could cut off the fetches
    // of later tests.
    launcher->getHTTPAccessUtility().setTransferDeadline(
        HTTPAccessUtility::DefaultTransferDeadline);
    for (const EditorInfo& version : qAsConst(pinnedByTest))
        launcher->deletePinnedVersionInfo(version);
    pinnedByTest.clear();
    // Started on the port it had before. With another one the stored copy would no longer be
    // found, as it is filed under an address that contains the port.
    if (!server.isListening())
        QVERIFY(server.start(server.port()));
    // Puts good answers back in place without fetching them. The launcher keeps the document of
    // the last test until the next fetch, so a test that depends on a certain document calls
    // offer() itself.
    serve(BaseUpdates, BaseWebVersions);
    QVERIFY(installEditors(BaseEditors));
}

bool TestProcessLauncher::installEditors(const QStringList& versions)
{
    // Launcher 0.3.7 stands before 0.3.8 on purpose: the first entry is the one recorded at
    // start-up, while the newest one decides whether an update is due. The order must not be
    // changed.
    QList<RegistryProduct> products { RegistryFixture::launcher(QStringLiteral("0.3.7")),
        RegistryFixture::launcher(QStringLiteral("0.3.8")) };
    for (const QString& version : versions)
        products.append(productOf(version));
    return fixture->replaceAll(products);
}

void TestProcessLauncher::serve(const QStringList& updates, const QStringList& webVersions)
{
    UpdateDocumentMaker::serve(server, UpdateDocumentMaker::document(updates, webVersions));
}

bool TestProcessLauncher::offer(const QStringList& updates, const QStringList& webVersions)
{
    serve(updates, webVersions);
    return testLauncher()->prepareApplUpdater();
}

QString TestProcessLauncher::webRoot() const
{
    return QStringLiteral("http://") + server.hostAndPort();
}

// The query belongs to the address under which the document is stored, so lookups of the stored
// copy need it too.
QString TestProcessLauncher::updateUrl() const
{
    return webRoot() + UpdatePath + QStringLiteral("?t=pe1");
}

void TestProcessLauncher::startsUpInStages()
{
    // The whole list is compared, so a line too many, a missing line and a changed order all fail.
    // The order is state file, catalogue, launcher entry, list of stored files and then the update
    // document.
    QStringList expected {
        QStringLiteral("ProcessLauncher::readApplInfo: ApplInfo file created: %1")
            .arg(testHome().stateFile()),
        QStringLiteral("ProcessLauncher::initialize: ApplInfo file loaded: %1")
            .arg(testHome().stateFile()),
        QStringLiteral("ProcessLauncher::readRegistry: TargetSystemName=linux64, "
                       "RegistryFileName=%1")
            .arg(testHome().catalogueFile()),
        QStringLiteral("ProcessLauncher::initialize: Registry is read: %1")
            .arg(testHome().catalogueFile()),
        QStringLiteral("EditorLaunch::getLauncherVersion: Current launcher Version 0.3.7: "
                       "/opt/pelmar/zarmot-launcher-0.3.7/bin/zarmot-launcher"),
        QStringLiteral("EditorLaunch::saveSettings: ApplInfo file updated: %1")
            .arg(testHome().stateFile()),
        QStringLiteral("ProcessLauncher::readOfflineFileInfo: OfflineFileInfo is created: %1")
            .arg(testHome().offlineIndexFile()),
        QStringLiteral("ProcessLauncher::initialize: OfflineFileInfo is read: %1")
            .arg(testHome().offlineIndexFile()),
        QStringLiteral("ProcessLauncher::prepareApplUpdater: ApplUpdateInfo is completely loaded "
                       "from server: [%1]")
            .arg(updateUrl()),
        QStringLiteral(
            "OfflineFile::createOfflineFileInfo: OfflineFileInfo is created: serial_no=1"),
        QStringLiteral("OfflineFile::createOfflineFileInfo: OfflineFileInfo is updated: %1")
            .arg(testHome().offlineIndexFile()),
        QStringLiteral("ProcessLauncher::prepareApplUpdater: ApplUpdateInfo set."),
    };
    // Position 2 lies right behind the line about the loaded state file: the locale comes from
    // that file, and the translation is installed before the catalogue is read.
    if (!translator.isEmpty())
        expected.insert(
            2, QStringLiteral("ProcessLauncher::installTranslator: loaded successfully"));
    QCOMPARE(startUpLines, expected);

    ProcessLauncher* launcher = testLauncher();
    QCOMPARE(launcher->getExitCode(), 0);
    QVERIFY(launcher->getScreenInfo());
    QVERIFY(launcher->getApplInfo());
    QVERIFY(launcher->getRegistry());
    QVERIFY(launcher->getOfflineFileManager());
    QVERIFY(launcher->getApplUpdater());
    // Start-up fetches the document once. This holds only before any test has called offer() or
    // refreshed.
    QCOMPARE(server.requestCount(UpdatePath), 1);
}

void TestProcessLauncher::repairsIncompleteStateFile()
{
    // A second object reads the file from disk, so the checks do not depend on what the running
    // launcher holds in memory.
    ApplInfo reread(testHome().stateFile(), false);
    QVERIFY(reread.loadFile());
    QString locale;
    reread.getLocale(locale);
    QCOMPARE(locale, QStringLiteral("ja_JP"));
    const QList<HistoryInfo> histories = reread.getHistoryInfoList();
    QCOMPARE(histories.size(), 1);
    QCOMPARE(histories.at(0).getOpenFilePath(), OldProject);
    QCOMPARE(histories.at(0).getSerialNo(), 7);
    // The backup has to equal the file as it was before the repair, byte for byte, not the
    // completed version.
    QCOMPARE(TestFiles::read(testHome().stateFile() + QStringLiteral(".bak")), originalState);
}

void TestProcessLauncher::installsTranslationOnlyWhenItExists()
{
    // The state file says "ja_JP", whose translation is compiled in.
    QVERIFY(!translator.isEmpty());
    QVERIFY(startUpLines.contains(
        QStringLiteral("ProcessLauncher::installTranslator: loaded successfully")));
    // The expected text is written out here, whereas other tests compare with tr(), which would
    // agree with itself even if no translation were loaded.
    QCOMPARE(ProcessLauncher::tr("Error"), QStringLiteral("エラー"));
}

void TestProcessLauncher::warnsOfUnusableProxySettings()
{
    QCOMPARE(startUpBoxes.size(), 1);
    // Shown after the translation was installed: in Japanese.
    QCOMPARE(startUpBoxes.at(0).title, ProcessLauncher::tr("Error"));
    QCOMPARE(startUpBoxes.at(0).text,
        QCoreApplication::translate("ProcessLauncher", ProxyWarning.toUtf8().constData()));
    // translate() returns its source text when it finds no translation, so the comparison above
    // would also pass with an English box. This line rules that out.
    QVERIFY(startUpBoxes.at(0).text != ProxyWarning);
    QCOMPARE(startUpBoxes.at(0).icon, QMessageBox::Critical);
    // The proxy in use is the one from the Internet settings, not the refused one from the
    // environment: the address and port are those of the test server.
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(proxy.hostName(), QStringLiteral("127.0.0.1"));
    QCOMPARE(proxy.port(), server.port());
}

void TestProcessLauncher::recordsFirstLauncherEntry()
{
    ProcessLauncher* launcher = testLauncher();
    QString name, version;
    QVERIFY(EditorLaunch::getLauncherInfo(*launcher, name, version));
    QCOMPARE(name, QStringLiteral("Zarmot Launcher"));
    // The first entry of the catalogue, although 0.3.8 is installed too.
    QCOMPARE(version, QStringLiteral("0.3.7"));
    // The entry is compared as a whole, with the paths of the program and its uninstaller, and not
    // just by version.
    const LauncherInfo expected(QStringLiteral("Zarmot Launcher"), QStringLiteral("0.3.7"),
        QStringLiteral("/opt/pelmar/zarmot-launcher-0.3.7/bin/zarmot-launcher"),
        QStringLiteral("/opt/pelmar/zarmot-launcher-0.3.7/uninstall.sh"));
    QCOMPARE(
        testHome().stateSections().value(QStringLiteral("launcher")).toObject(), expected.toJson());
}

void TestProcessLauncher::storesUpdateDocumentAsOfflineCopy()
{
    // Built from the same arguments as the served document, so the stored copy can be compared
    // byte for byte. Number 1 shows that it was the first document filed; copyPath(1) in later
    // tests builds on that.
    const QByteArray document = UpdateDocumentMaker::document(BaseUpdates, BaseWebVersions);
    QCOMPARE(OfflineFile::getOfflineFileInfo(testLauncher(), updateUrl()).getSerialNo(), 1);
    QCOMPARE(TestFiles::read(copyPath(1)), document);
}

void TestProcessLauncher::givesDefaultWebUrlsBeforeAnyPageIsSeen()
{
    // The served document lists both pages, but neither has been marked as seen, so the addresses
    // are still the defaults with the locale filled in. The third name leads to the update
    // document itself.
    ProcessLauncher* launcher = testLauncher();
    QCOMPARE(launcher->getWebUrl(QStringLiteral("newsweb")),
        webRoot() + QStringLiteral("/Zarmot/Launcher/ja_JP/NewsWeb/news.htm?t=pe1"));
    QCOMPARE(launcher->getWebUrl(QStringLiteral("howtoweb")),
        webRoot() + QStringLiteral("/Zarmot/Launcher/ja_JP/HowtoWeb/support.htm?t=pe1"));
    QCOMPARE(launcher->getWebUrl(QStringLiteral("launcher_info_web")), updateUrl());
}

void TestProcessLauncher::reportsNoFilesWithoutArguments()
{
    const LauncherLog log;
    QVERIFY(!testLauncher()->detectWhetherOpenWithFiles());
    QCOMPARE(log.newLines(),
        QStringList { QStringLiteral(
            "ProcessLauncher::detectWhetherOpenWithFiles: no files opened with launcher") });
    QVERIFY(testLauncher()->getOpenFilePath().isEmpty());
}

void TestProcessLauncher::tellsLauncherUpdate_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<bool>("update");
    // The editor stands before the launcher, so looking at the first entry alone would give the
    // wrong answer.
    QTest::newRow("newer launcher") << QStringList { "editor 9.0.0", "launcher 0.3.9" } << true;
    QTest::newRow("the newest installed") << QStringList { "launcher 0.3.8" } << false;
    // The newest installed launcher counts, not the one recorded at start-up.
    QTest::newRow("newer than the recorded one only")
        << QStringList { "launcher 0.3.7.5" } << false;
    // The version is new enough, but the entry is for win64 while the launcher runs as linux64.
    QTest::newRow("no installer for this system")
        << QStringList { "launcher 0.4.0 win64" } << false;
    QTest::newRow("editors only") << QStringList { "editor 9.0.0" } << false;
}

void TestProcessLauncher::tellsLauncherUpdate()
{
    QFETCH(QStringList, offered);
    QFETCH(bool, update);
    // Replaces the document the launcher works with, so a launcher offered in an earlier row has
    // no effect on this one.
    QVERIFY(offer(offered));
    QCOMPARE(testLauncher()->hasLauncherUpdate(), update);
}

void TestProcessLauncher::refreshNotifiesPages_data()
{
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<bool>("newsRenewed");
    QTest::addColumn<bool>("howtoRenewed");
    // The versions recorded as seen before the refresh. The two flags say, for news and how-to in
    // this order, whether the server's version is higher.
    const QStringList seen { "newsweb 1.2", "howtoweb 1.0" };
    QTest::newRow("both renewed") << seen << QStringList { "newsweb 1.3", "howtoweb 1.0.1" } << true
                                  << true;
    QTest::newRow("as seen") << seen << seen << false << false;
    // Being different is not enough: news goes from 1.2 down to 1.1 and how-to from 2.0 down to
    // 1.0, and neither counts as renewed.
    QTest::newRow("older on the server")
        << QStringList { "newsweb 1.2", "howtoweb 2.0" }
        << QStringList { "newsweb 1.1", "howtoweb 1.0" } << false << false;
    QTest::newRow("news renewed") << seen << QStringList { "newsweb 1.3", "howtoweb 1.0" } << true
                                  << false;
    // A page that the new document leaves out is reported as not renewed.
    QTest::newRow("how-to page not listed")
        << seen << QStringList { "newsweb 1.2" } << false << false;
}

void TestProcessLauncher::refreshNotifiesPages()
{
    QFETCH(QStringList, seen);
    QFETCH(QStringList, offered);
    QFETCH(bool, newsRenewed);
    QFETCH(bool, howtoRenewed);
    ProcessLauncher* launcher = testLauncher();
    // updateWebVersion() records the version of the document in use, so the document with the old
    // versions has to be fetched first. It offers no launcher, which gives the last check of this
    // test its meaning.
    QVERIFY(offer(QStringList(), seen));
    launcher->updateWebVersion(QStringLiteral("newsweb"));
    launcher->updateWebVersion(QStringLiteral("howtoweb"));
    // Only served, not fetched: the fetch is the job of refreshUpdateInfo() below.
    serve(BaseUpdates, offered);

    ScreenInfo* hub = launcher->getScreenInfo();
    QSignalSpy refreshed(hub, &ScreenInfo::signalRefreshButtonClicked);
    QSignalSpy noticed(hub, &ScreenInfo::signalUptodateWebVersionNoticed);
    QStringList order;
    // The hub lives longer than this test, and the lambdas hold a reference to a local list. Tied
    // to this object, the connections end with the function. It is declared after the list and so
    // is destroyed before it.
    QObject receiver;
    connect(hub, &ScreenInfo::signalRefreshButtonClicked, &receiver,
        [&order] { order << QStringLiteral("refresh"); });
    connect(hub, &ScreenInfo::signalUptodateWebVersionNoticed, &receiver,
        [&order] { order << QStringLiteral("web versions"); });
    launcher->refreshUpdateInfo();

    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(noticed.count(), 1);
    // One signal carries both flags, news first.
    QCOMPARE(noticed.at(0), (QVariantList { newsRenewed, howtoRenewed }));
    QCOMPARE(order, (QStringList { QStringLiteral("refresh"), QStringLiteral("web versions") }));
    // The refresh hands the new document to the engine before the pages rebuild.
    QVERIFY(launcher->hasLauncherUpdate());
}

void TestProcessLauncher::refreshOfRefusedDocumentKeepsStoredCopy_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("fetched");
    // The engine's text, or the fetch's; empty for a text of the engine's that stays as it was.
    QTest::addColumn<QString>("errorText");
    // A good document for the rows in which the transfer is at fault and not the content.
    const QByteArray document = UpdateDocumentMaker::document(BaseUpdates, BaseWebVersions);
    const QString overLimit
        = QStringLiteral("HTTP access failed: Body larger than the limit of 16777216 bytes");

    QTest::newRow("captive portal page")
        << Reply::Whole << QByteArray("<html>Service unavailable</html>") << true
        << "Failed to parse JSON document: code[5] message[illegal value]";
    // A refusal of a document that parses sets no text: the engine's earlier one is logged.
    QTest::newRow("without format key")
        << Reply::Whole << QByteArray("{\"2.0.0\": {}}") << true << QString();
    QTest::newRow("format value a string")
        << Reply::Whole << UpdateDocumentMaker::withContent(QStringLiteral("current")) << true
        << QString();
    QTest::newRow("format value an array")
        << Reply::Whole << QByteArray(R"({"1.0.0": []})") << true << QString();
    QTest::newRow("empty format object")
        << Reply::Whole << QByteArray(R"({"1.0.0": {}})") << true << QString();
    QTest::newRow("nested past the parser's depth limit")
        << Reply::Whole << nestedPastDepthLimit() << true << parseFailure(nestedPastDepthLimit());
    // The header announces 100 bytes, so the client takes the first 100 as the whole body. The
    // transfer succeeds, and the parser then fails on the cut-off text.
    QTest::newRow("Content-Length short of the body")
        << Reply::ShortLength << document << true << parseFailure(document.left(100));
    // The fetch itself fails here, and the text behind this beginning comes from Qt, so only the
    // beginning is given.
    QTest::newRow("connection dropped mid-body")
        << Reply::CutShort << document << false << QStringLiteral("HTTP access failed: ");
    // The limit is 16 * 1024 * 1024 = 16777216 bytes, and the server sends one byte more than
    // that.
    QTest::newRow("over the size limit") << Reply::Generated << QByteArray() << false << overLimit;
    QTest::newRow("gzip bomb") << Reply::GzipBomb << QByteArray() << false << overLimit;
}

// A body that the engine or the fetch refuses counts as no answer: the pages are built from the
// stored copy, which stays as the last accepted document left it.
void TestProcessLauncher::refreshOfRefusedDocumentKeepsStoredCopy()
{
    QFETCH(Reply, reply);
    QFETCH(QByteArray, body);
    QFETCH(bool, fetched);
    QFETCH(QString, errorText);
    ProcessLauncher* launcher = testLauncher();
    // Sets the starting point anew for each row: a good document in use and the same one as stored
    // copy 1.
    QVERIFY(offer(BaseUpdates, BaseWebVersions));
    const QByteArray stored = TestFiles::read(copyPath(1));
    QCOMPARE(stored, UpdateDocumentMaker::document(BaseUpdates, BaseWebVersions));
    // Emptied, so that only the stored copy can bring the launcher back.
    QVERIFY(launcher->getApplUpdater()->setApplUpdateInfo(QString()));
    switch (reply) {
    case Reply::Whole:
        server.serve(UpdatePath, 200, body, "text/html");
        break;
    case Reply::ShortLength:
        server.serveWithWrongLength(UpdatePath, body, 100);
        break;
    case Reply::CutShort:
        server.serveDropped(UpdatePath, body, body.size() / 2);
        break;
    case Reply::Generated:
        server.serveGenerated(UpdatePath, HTTPAccessUtility::MaximumBodySize + 1);
        break;
    // The row expects the same message as the plain body over the limit.
    case Reply::GzipBomb:
        server.serveEncoded(
            UpdatePath, CompressedBody::zeros(1200, CompressedBody::Framing::Gzip), "gzip");
        break;
    }
    // Read after the launcher's document was emptied and before the refresh, because the refresh
    // is expected to log the text that stands there now. Moved below the refresh, the line would
    // compare the message with itself.
    if (errorText.isEmpty())
        errorText = launcher->getApplUpdater()->errorMessage;
    QSignalSpy refreshed(launcher->getScreenInfo(), &ScreenInfo::signalRefreshButtonClicked);
    QSignalSpy noticed(launcher->getScreenInfo(), &ScreenInfo::signalUptodateWebVersionNoticed);
    // Created after all preparations, so that it holds the lines of the refresh alone.
    const LauncherLog log;

    launcher->refreshUpdateInfo();
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(noticed.count(), 1);
    QStringList lines = log.newLines();
    const QString prefix = QStringLiteral("ProcessLauncher::prepareApplUpdater: ");
    // A body that arrived gives three lines: loaded, the error text, refused. A failed fetch gives
    // two: not loaded and the error text. After that both take the same way to the stored copy.
    const QStringList why = fetched
        ? QStringList { prefix
                  + QStringLiteral("ApplUpdateInfo is completely loaded from server: [%1]")
                        .arg(updateUrl()),
              prefix + errorText,
              prefix + QStringLiteral("Refused ApplUpdateInfo from server: [%1]").arg(updateUrl()) }
        : QStringList {
              prefix
                  + QStringLiteral("Failed to load ApplUpdateInfo from server: [%1]")
                        .arg(updateUrl()),
              prefix + errorText,
          };
    // Where Qt's own text follows, the line is compared up to it.
    if (!fetched && lines.size() > 1 && lines.at(1).startsWith(prefix + errorText))
        lines[1] = prefix + errorText;
    QCOMPARE(lines, fallBackLines(why));
    // The refused body must not have replaced the stored copy, which would be lost for the next
    // time the server fails.
    QCOMPARE(TestFiles::read(copyPath(1)), stored);
    QVERIFY(launcher->hasLauncherUpdate());
}

void TestProcessLauncher::refreshWithoutUsableDocumentNotifiesNothing()
{
    ProcessLauncher* launcher = testLauncher();
    // Gives the launcher a document that offers version 0.3.9, which the check near the end
    // expects to be still in use.
    QVERIFY(offer(BaseUpdates, BaseWebVersions));
    // A copy that no release of this program stores any longer, and a refused body.
    QVERIFY(TestFiles::write(copyPath(1), "<html>portal</html>"));
    server.serve(UpdatePath, 200, "<html>portal</html>", "text/html");
    QSignalSpy refreshed(launcher->getScreenInfo(), &ScreenInfo::signalRefreshButtonClicked);
    QSignalSpy noticed(launcher->getScreenInfo(), &ScreenInfo::signalUptodateWebVersionNoticed);

    // False because both sources fail: the server's body is refused, and so is the stored copy. A
    // copy that is missing altogether is another case, in which the default document is taken and
    // the result is true.
    QVERIFY(!launcher->prepareApplUpdater());
    launcher->refreshUpdateInfo();
    QCOMPARE(refreshed.count(), 0);
    QCOMPARE(noticed.count(), 0);
    // The engine keeps what it accepted last.
    QVERIFY(launcher->hasLauncherUpdate());
    // The unusable copy is left as it is. It stays until a later test fetches a good document,
    // which overwrites it.
    QCOMPARE(TestFiles::read(copyPath(1)), QByteArray("<html>portal</html>"));
}

// One byte every 20 ms keeps the transfer time-out from passing; the deadline ends the wait.
void TestProcessLauncher::dripFallsBackToStoredCopyAtDeadline()
{
    ProcessLauncher* launcher = testLauncher();
    QVERIFY(offer({ QStringLiteral("launcher 0.3.9") }));
    const QByteArray stored = TestFiles::read(copyPath(1));
    QVERIFY(launcher->getApplUpdater()->setApplUpdateInfo(QString()));
    // The slow document offers no launcher, so the update reported at the end can only come from
    // the stored copy. At one byte per 20 ms about 75 bytes arrive in 1500 ms, so the document has
    // to be longer than that for the deadline to matter.
    server.serveSlowly(
        UpdatePath, UpdateDocumentMaker::document({ QStringLiteral("editor 9.0.0") }), 1, 20);
    launcher->getHTTPAccessUtility().setTransferDeadline(1500);
    const LauncherLog log;
    QElapsedTimer clock;
    clock.start();

    QVERIFY(launcher->prepareApplUpdater());
    // Allows 3 s on top of the deadline for a busy machine, 4.5 s in all, and shows the measured
    // time when it fails.
    QVERIFY2(clock.elapsed() < 1500 + 3000, qPrintable(QString::number(clock.elapsed())));
    const QString prefix = QStringLiteral("ProcessLauncher::prepareApplUpdater: ");
    QCOMPARE(log.newLines(),
        fallBackLines({ prefix
                + QStringLiteral("Failed to load ApplUpdateInfo from server: [%1]")
                      .arg(updateUrl()),
            prefix + QStringLiteral("HTTP access failed: Transfer not finished within 1.5 s") }));
    QCOMPARE(TestFiles::read(copyPath(1)), stored);
    QVERIFY(launcher->hasLauncherUpdate());
}

QStringList TestProcessLauncher::fallBackLines(const QStringList& why) const
{
    // Both markers are filled in one arg() call, so characters in the address that look like a
    // marker are not replaced by the file name.
    return why
        + QStringList {
              QStringLiteral("OfflineFile::restoreOfflineFile: Contents is read from offline "
                             "file: URL[%1] file[%2]")
                  .arg(updateUrl(), copyPath(1)),
              QStringLiteral("ProcessLauncher::prepareApplUpdater: ApplUpdateInfo set."),
          };
}

void TestProcessLauncher::usesStoredCopyWhenServerIsDown()
{
    ProcessLauncher* launcher = testLauncher();
    QVERIFY(offer({ QStringLiteral("launcher 0.3.9") }));
    QVERIFY(launcher->getApplUpdater()->setApplUpdateInfo(QString()));
    // Makes sure that the launcher has forgotten the offer, so that the same question answered
    // with true at the end shows the stored copy at work.
    QVERIFY(!launcher->hasLauncherUpdate());
    // The port stays known after the stop, so the connection is refused at once and no time-out
    // has to pass.
    server.stop();
    const LauncherLog log;
    QVERIFY(launcher->prepareApplUpdater());
    QCOMPARE(log.newLines(),
        (QStringList {
            QStringLiteral("ProcessLauncher::prepareApplUpdater: Failed to load ApplUpdateInfo "
                           "from server: [%1]")
                .arg(updateUrl()),
            QStringLiteral(
                "ProcessLauncher::prepareApplUpdater: HTTP access failed: Connection refused"),
            QStringLiteral("OfflineFile::restoreOfflineFile: Contents is read from offline file: "
                           "URL[%1] file[%2]")
                .arg(updateUrl(), copyPath(1)),
            QStringLiteral("ProcessLauncher::prepareApplUpdater: ApplUpdateInfo set.") }));
    QVERIFY(launcher->hasLauncherUpdate());
}

void TestProcessLauncher::takesDefaultDocumentWithoutStoredCopy()
{
    ProcessLauncher* launcher = testLauncher();
    QVERIFY(offer({ QStringLiteral("launcher 0.3.9") }));
    server.stop();
    // Removes the file but not its entry in the list of stored files, so the launcher looks for
    // the copy and fails to read it.
    QVERIFY(QFile::remove(copyPath(1)));
    const LauncherLog log;
    // Still true: with neither server nor copy the launcher takes its default document, which
    // offers nothing. That is why the launcher 0.3.9 accepted a moment ago is gone in the checks
    // below.
    QVERIFY(launcher->prepareApplUpdater());
    QCOMPARE(log.newLines(),
        (QStringList {
            QStringLiteral("ProcessLauncher::prepareApplUpdater: Failed to load ApplUpdateInfo "
                           "from server: [%1]")
                .arg(updateUrl()),
            QStringLiteral(
                "ProcessLauncher::prepareApplUpdater: HTTP access failed: Connection refused"),
            QStringLiteral("OfflineFile::restoreOfflineFile: Failed to read contents from offline "
                           "file: URL[%1] file[%2]")
                .arg(updateUrl(), copyPath(1)),
            QStringLiteral("ProcessLauncher::prepareApplUpdater: ApplUpdateInfo set.") }));
    QVERIFY(!launcher->hasLauncherUpdate());
    QVERIFY(
        launcher->getApplUpdater()->getApplUpdateInfoList(QStringLiteral("launcher")).isEmpty());
}

void TestProcessLauncher::appendsHistoryAndSaves()
{
    ProcessLauncher* launcher = testLauncher();
    const QString path = QStringLiteral("/home/user/Projects/Plant 1/model.zrm");
    // Worked out from the file, because tests that ran earlier may have added projects. The
    // launcher is expected to number on from the highest entry.
    const int next = highestSerialNo(testHome().stateSections()) + 1;
    LauncherLog log;
    QVERIFY(
        launcher->appendHistoryInfo(HistoryInfo(Editor, Release, QStringLiteral("0.6.01"), path)));
    QCOMPARE(log.newLines(),
        (QStringList {
            QStringLiteral("ProcessLauncher::appendHistoryInfo: HistoryInfo added: serial_no=%1")
                .arg(next),
            QStringLiteral("ProcessLauncher::appendHistoryInfo: ApplInfo file updated: %1")
                .arg(testHome().stateFile()) }));
    QJsonArray stored = historiesOf(testHome().stateSections(), path);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).toObject().value(QStringLiteral("serial_no")).toInt(), next);
    QCOMPARE(stored.at(0).toObject().value(QStringLiteral("version")).toString(),
        QStringLiteral("0.6.01"));

    // The same project again, after another one, replaces its entry by the newest.
    const QString other = QStringLiteral("/home/user/Projects/other.zrm");
    QVERIFY(
        launcher->appendHistoryInfo(HistoryInfo(Editor, Release, QStringLiteral("0.6.01"), other)));
    // The other project took next + 1, so this entry gets next + 2: with next = 8 the numbers are
    // 8, 9 and 10. The entry for 8 is gone and the version is now 1.2.03, although the path alone
    // is the same.
    QVERIFY(launcher->addOpenedFileHistory(editorOf(QStringLiteral("1.2.03 release")), path));
    stored = historiesOf(testHome().stateSections(), path);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).toObject().value(QStringLiteral("serial_no")).toInt(), next + 2);
    QCOMPARE(stored.at(0).toObject().value(QStringLiteral("version")).toString(),
        QStringLiteral("1.2.03"));
    // Replacing one project leaves the entries of the others alone.
    QCOMPARE(historiesOf(testHome().stateSections(), OldProject).size(), 1);
}

void TestProcessLauncher::deletesHistoryAndSaves()
{
    ProcessLauncher* launcher = testLauncher();
    const QString path = QStringLiteral("/home/user/Projects/to be deleted.zrm");
    QVERIFY(
        launcher->appendHistoryInfo(HistoryInfo(Editor, Release, QStringLiteral("0.6.01"), path)));
    HistoryInfo entry(Editor, Release, QStringLiteral("0.6.01"), path);
    // The launcher gave the number when it added the entry, and the temporary object passed to it
    // is gone, so the number is taken from the file, where the newest entry has the highest.
    entry.setSerialNo(highestSerialNo(testHome().stateSections()));
    LauncherLog log;
    QVERIFY(launcher->deleteHistoryInfo(entry));
    const QString saved = QStringLiteral("ApplInfo file updated: %1").arg(testHome().stateFile());
    QCOMPARE(log.newLines(),
        (QStringList {
            QStringLiteral("ProcessLauncher::deleteHistoryInfo: HistoryInfo deleted: serial_no=%1")
                .arg(entry.getSerialNo()),
            QStringLiteral("ProcessLauncher::deleteHistoryInfo: ") + saved }));
    QVERIFY(historiesOf(testHome().stateSections(), path).isEmpty());

    // An entry that is gone already: the file is saved all the same.
    log = LauncherLog();
    QVERIFY(launcher->deleteHistoryInfo(entry));
    QCOMPARE(log.newLines(),
        (QStringList { QStringLiteral("ProcessLauncher::deleteHistoryInfo: ") + saved,
            QStringLiteral("ProcessLauncher::deleteHistoryInfo: ") + saved }));
}

void TestProcessLauncher::pinsAndUnpinsAndSaves()
{
    ProcessLauncher* launcher = testLauncher();
    const EditorInfo version = editorOf(QStringLiteral("0.6.01 release"));
    const QString saved = QStringLiteral("ApplInfo file updated: %1").arg(testHome().stateFile());
    LauncherLog log;
    QVERIFY(launcher->addPinnedVersionInfo(version));
    QCOMPARE(log.newLines(),
        (QStringList {
            QStringLiteral("ProcessLauncher::addPinnedVersionInfo: Version is pinned on: "
                           "editor release 0.6.01"),
            QStringLiteral("ProcessLauncher::addPinnedVersionInfo: ") + saved }));
    // A function and not a value, because it has to reread the state file after each change.
    const auto pinned = [this] {
        return testHome()
            .stateSections()
            .value(QStringLiteral("pinned_version"))
            .toObject()
            .value(Editor)
            .toArray();
    };
    QCOMPARE(pinned(), QJsonArray { version.toJson(true) });

    log = LauncherLog();
    QVERIFY(launcher->deletePinnedVersionInfo(version));
    QCOMPARE(log.newLines(),
        (QStringList { QStringLiteral("ProcessLauncher::deletePinnedVersionInfo: Version is pinned "
                                      "off: editor release 0.6.01"),
            QStringLiteral("ProcessLauncher::deletePinnedVersionInfo: ") + saved }));
    // A missing section also reads as an empty array, so this holds whether the list is emptied or
    // taken out of the file.
    QCOMPARE(pinned(), QJsonArray());
}

void TestProcessLauncher::recordsNothingForEmptyPath()
{
    const QByteArray before = TestFiles::read(testHome().stateFile());
    const LauncherLog log;
    // An editor started without a project has nothing to record. That counts as success: the
    // result is true, nothing is logged and the file is not written.
    QVERIFY(testLauncher()->addOpenedFileHistory(
        editorOf(QStringLiteral("0.6.01 release")), QString()));
    QVERIFY(log.newLines().isEmpty());
    QCOMPARE(TestFiles::read(testHome().stateFile()), before);
}

bool TestProcessLauncher::performEdit(const QString& edit)
{
    ProcessLauncher* launcher = testLauncher();
    const EditorInfo version = editorOf(QStringLiteral("0.5.00 release"));
    const QString path = QStringLiteral("/home/user/Projects/blocked.zrm");
    if (edit == QLatin1String("appendHistoryInfo"))
        return launcher->appendHistoryInfo(
            HistoryInfo(Editor, Release, version.getVersion(), path));
    if (edit == QLatin1String("addOpenedFileHistory"))
        return launcher->addOpenedFileHistory(version, path);
    if (edit == QLatin1String("deleteHistoryInfo"))
        return launcher->deleteHistoryInfo(
            HistoryInfo(Editor, Release, version.getVersion(), path));
    if (edit == QLatin1String("addPinnedVersionInfo")) {
        // Noted although the save is expected to fail, because the pin stays in memory all the
        // same and would put 0.5.00 first in later lists.
        pinnedByTest.append(version);
        return launcher->addPinnedVersionInfo(version);
    }
    if (edit == QLatin1String("deletePinnedVersionInfo"))
        return launcher->deletePinnedVersionInfo(version);
    if (edit == QLatin1String("setAllowAllVersions"))
        return EditorLaunch::setAllowAllVersions(*launcher, false);
    if (edit == QLatin1String("saveCurrentEditorInfo"))
        return EditorLaunch::saveCurrentEditorInfo(*launcher);
    return launcher->saveApplInfo();
}

void TestProcessLauncher::stateEditFailsWhenFileCannotBeWritten_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("append") << "appendHistoryInfo"
                            << "ProcessLauncher::appendHistoryInfo: ";
    // Recording an opened file goes through appendHistoryInfo(), so its failure is logged under
    // that name. The two calls of EditorLaunch further down share saveSettings in the same way.
    QTest::newRow("record opened file") << "addOpenedFileHistory"
                                        << "ProcessLauncher::appendHistoryInfo: ";
    QTest::newRow("delete") << "deleteHistoryInfo"
                            << "ProcessLauncher::deleteHistoryInfo: ";
    QTest::newRow("pin") << "addPinnedVersionInfo"
                         << "ProcessLauncher::addPinnedVersionInfo: ";
    QTest::newRow("unpin") << "deletePinnedVersionInfo"
                           << "ProcessLauncher::deletePinnedVersionInfo: ";
    QTest::newRow("preference") << "setAllowAllVersions"
                                << "EditorLaunch::saveSettings: ";
    QTest::newRow("default version") << "saveCurrentEditorInfo"
                                     << "EditorLaunch::saveSettings: ";
}

void TestProcessLauncher::stateEditFailsWhenFileCannotBeWritten()
{
    QFETCH(QString, edit);
    QFETCH(QString, prefix);
    // A folder in the file's place: no user, root included, can replace it by a file.
    QVERIFY(QFile::remove(testHome().stateFile()));
    QVERIFY(QDir().mkdir(testHome().stateFile()));
    const LauncherLog log;
    const bool saved = performEdit(edit);
    // Taken away before the checks, because a failing QVERIFY returns at once and would leave
    // later tests without a state file. rmdir() succeeds only on an empty folder, so it also shows
    // that nothing was written into it.
    QVERIFY(QDir().rmdir(testHome().stateFile()));
    // Creates the state file again from what the launcher holds in memory; later tests read it.
    QVERIFY(testLauncher()->saveApplInfo());

    QVERIFY(!saved);
    QVERIFY(!log.newLines().isEmpty());
    // Only the last line is compared, since some of the calls log the change itself before they
    // try to save.
    QCOMPARE(log.newLines().last(),
        prefix
            + QStringLiteral("Failed to update ApplInfo file: Failed to open new file: %1")
                  .arg(testHome().stateFile()));
}

void TestProcessLauncher::failedSaveKeepsEditInMemory()
{
    ProcessLauncher* launcher = testLauncher();
    const QString path = QStringLiteral("/home/user/Projects/kept in memory.zrm");
    QVERIFY(QFile::remove(testHome().stateFile()));
    QVERIFY(QDir().mkdir(testHome().stateFile()));
    const bool saved
        = launcher->appendHistoryInfo(HistoryInfo(Editor, Release, QStringLiteral("0.6.01"), path));
    QVERIFY(QDir().rmdir(testHome().stateFile()));
    QVERIFY(!saved);
    // The entry is not passed in again: a plain save writes what the failed one left in memory.
    QVERIFY(launcher->saveApplInfo());
    QCOMPARE(historiesOf(testHome().stateSections(), path).size(), 1);
}

void TestProcessLauncher::tellsAtCloseWhatFailedToSave()
{
    ProcessLauncher* launcher = testLauncher();
    const QString path = QStringLiteral("/home/user/Projects/never saved.zrm");
    const QString stateFile = testHome().stateFile();
    QVERIFY(QFile::setPermissions(stateFile, QFileDevice::ReadOwner));
    // As the main window asks for it: the change is kept and shown as made.
    QVERIFY(WindowLoop::call([&] {
        return launcher->appendHistoryInfo(
            HistoryInfo(Editor, Release, QStringLiteral("0.6.01"), path));
    }));

    const MessageBoxAnswerer answerer;
    // Tries to save what is outstanding and shows one box when that fails. The answerer has to be
    // there before this call.
    launcher->saveBeforeExit();
    QVERIFY(QFile::setPermissions(stateFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, ProcessLauncher::tr("Error"));
    // The box names the change in words, with the path of the project, and then the reason with
    // the path of the state file. One change was open, so there is one line with a dash.
    QCOMPARE(answerer.last().text,
        ProcessLauncher::tr("These changes were not saved:\n%1\n\n%2")
            .arg(QStringLiteral("- ")
                    + ProcessLauncher::tr("Add %1 to the recent projects").arg(path),
                ProcessLauncher::tr("The state file could not be written:\n%1").arg(stateFile)));
    // Telling the user does not drop the change: it is missing in the file at first, and the next
    // save that succeeds writes it.
    QVERIFY(historiesOf(testHome().stateSections(), path).isEmpty());
    QVERIFY(launcher->saveApplInfo());
    QCOMPARE(historiesOf(testHome().stateSections(), path).size(), 1);
}

void TestProcessLauncher::listsInstalledEditorsPinnedFirst_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("pinned");
    QTest::addColumn<QStringList>("expected");
    const QStringList two { "0.5.00 release", "0.6.01 release" };
    QTest::newRow("newest first") << two << QStringList()
                                  << QStringList { "0.6.01 release", "0.5.00 release" };
    QTest::newRow("pinned first") << two << QStringList { "0.5.00 release" }
                                  << QStringList { "0.5.00 release", "0.6.01 release" };
    // Each group is sorted from new to old by itself: 1.2.03 before 0.5.00 among the pinned, then
    // 1.10.0 before 0.6.01. The order in which the pins were made, 0.5.00 first, has no influence.
    QTest::newRow("two pinned, two not")
        << QStringList { "0.5.00 release", "1.10.0 release", "0.6.01 release", "1.2.03 release" }
        << QStringList { "0.5.00 release", "1.2.03 release" }
        << QStringList { "1.2.03 release", "0.5.00 release", "1.10.0 release", "0.6.01 release" };
    // A pin belongs to one edition. Both entries have version 0.6.01, and only the in-house one
    // moves to the front.
    QTest::newRow("pinned edition only")
        << QStringList { "0.6.01 release", "0.6.01 inhouse" } << QStringList { "0.6.01 inhouse" }
        << QStringList { "0.6.01 inhouse", "0.6.01 release" };
    // Such a pin adds no entry and does not disturb the order of the rest.
    QTest::newRow("pin of a version not installed")
        << two << QStringList { "0.9.00 release" }
        << QStringList { "0.6.01 release", "0.5.00 release" };
    QTest::newRow("none installed") << QStringList() << QStringList() << QStringList();
}

void TestProcessLauncher::listsInstalledEditorsPinnedFirst()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, pinned);
    QFETCH(QStringList, expected);
    ProcessLauncher* launcher = testLauncher();
    // Only the catalogue is rewritten; the test does not ask the launcher to load it again, so the
    // list has to follow the catalogue as it stands at the call.
    QVERIFY(installEditors(installed));
    for (const QString& version : pinned) {
        pinnedByTest.append(editorOf(version));
        QVERIFY(launcher->addPinnedVersionInfo(editorOf(version)));
    }
    const QList<EditorInfo> editors = EditorLaunch::getInstalledEditorList(*launcher);
    QCOMPARE(describe(editors), expected);
    // The pinned entries were passed in without a path, so a path here shows that the list is made
    // from the catalogue.
    for (const EditorInfo& editor : editors)
        QVERIFY(!editor.getPath().isEmpty());
}

void TestProcessLauncher::setsCurrentEditor_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("current");
    QTest::newRow("installed") << "0.6.01 release"
                               << "0.6.01 release";
    // A version that is not installed is turned down and the earlier choice stays, here 1.2.03.
    // The same goes for an installed version asked for in an edition that is not there.
    QTest::newRow("not installed") << "0.9.00 release"
                                   << "1.2.03 release";
    QTest::newRow("another edition") << "0.6.01 inhouse"
                                     << "1.2.03 release";
}

void TestProcessLauncher::setsCurrentEditor()
{
    QFETCH(QString, version);
    QFETCH(QString, current);
    ProcessLauncher* launcher = testLauncher();
    ApplInfo* applInfo = launcher->getApplInfo();
    // Sets a known choice first, so that a row which is turned down has something to fall back to.
    EditorLaunch::setCurrentEditorInfo(*launcher, editorOf(QStringLiteral("1.2.03 release")));
    const QByteArray before = TestFiles::read(testHome().stateFile());
    const LauncherLog log;

    EditorLaunch::setCurrentEditorInfo(*launcher, editorOf(version));
    const EditorInfo expected = editorOf(current);
    const QString executable = productOf(current).editorPath;
    QCOMPARE(describe(applInfo->currentEditor), current);
    // The request carries no path, so the path and the uninstaller must have been filled in from
    // the catalogue.
    QCOMPARE(applInfo->currentEditor.getPath(), executable);
    QCOMPARE(applInfo->currentEditor.getUninstallerPath(), productOf(current).uninstallString);
    QCOMPARE(describe(applInfo->getSelectedVersion()), current);
    // The line names the editor that is current after the call, so a request that was turned down
    // logs the one that stayed.
    QCOMPARE(log.newLines(),
        QStringList {
            QStringLiteral("EditorLaunch::setCurrentEditorInfo: Current editor %1 Version %2: %3")
                .arg(expected.getEdition(), expected.getVersion(), executable) });
    // The choice is made in memory only. It takes saveCurrentEditorInfo() to write it to the file.
    QCOMPARE(TestFiles::read(testHome().stateFile()), before);
}

void TestProcessLauncher::savesAndUnsetsCurrentEditor()
{
    ProcessLauncher* launcher = testLauncher();
    const auto section
        = [this](const QString& key) { return testHome().stateSections().value(key).toObject(); };
    const QString saved = QStringLiteral("EditorLaunch::saveSettings: ApplInfo file updated: %1")
                              .arg(testHome().stateFile());
    const EditorInfo version = editorOf(QStringLiteral("0.6.01 release"));
    EditorLaunch::setCurrentEditorInfo(*launcher, version);
    LauncherLog log;
    QVERIFY(EditorLaunch::saveCurrentEditorInfo(*launcher));
    QCOMPARE(log.newLines(), QStringList { saved });
    // The "editor" section is compared with the full entry of the catalogue, the selected version
    // with the bare version asked for.
    const EditorInfo installed = launcher->getRegistry()->findVersion(version);
    QCOMPARE(section(QStringLiteral("editor")), installed.toJson(false));
    QCOMPARE(
        section(QStringLiteral("selected_version")).value(Editor).toObject(), version.toJson(true));

    log = LauncherLog();
    EditorLaunch::unsetCurrentEditorInfo(*launcher);
    QCOMPARE(
        log.newLines(), QStringList { QStringLiteral("EditorLaunch::unsetCurrentEditorInfo:") });
    QVERIFY(!launcher->getApplInfo()->hasSelectedVersion());
    // Unsetting works in memory, like setting, so this save is needed to bring it to the file.
    // Both sections are then written as empty entries.
    QVERIFY(EditorLaunch::saveCurrentEditorInfo(*launcher));
    QCOMPARE(section(QStringLiteral("editor")), EditorInfo().toJson(false));
    QCOMPARE(section(QStringLiteral("selected_version")).value(Editor).toObject(),
        EditorInfo().toJson(true));
}

void TestProcessLauncher::findsInstalledEditor_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("found");
    QTest::newRow("same version") << "0.6.01 release"
                                  << "0.6.01 release";
    // The base catalogue has 1.3.0 as in-house only. A project recorded with the release edition
    // is still matched to it, whereas setCurrentEditorInfo() turns another edition down.
    QTest::newRow("same version in another edition") << "1.3.0 release"
                                                     << "1.3.0 inhouse";
}

void TestProcessLauncher::findsInstalledEditor()
{
    QFETCH(QString, recorded);
    QFETCH(QString, found);
    const EditorInfo version = editorOf(recorded);
    const HistoryInfo entry(Editor, version.getEdition(), version.getVersion(), OldProject);
    const EditorInfo editor = testLauncher()->findInstalledEditor(entry);
    QCOMPARE(describe(editor), found);
    // A recent project stores no path of the editor, so the path has to come from the catalogue
    // entry that was found.
    QCOMPARE(editor.getPath(), productOf(found).editorPath);
}

void TestProcessLauncher::testsFileExistence()
{
    ProcessLauncher* launcher = testLauncher();
    const QString missing = testHome().path() + QStringLiteral("/no such editor");
    // Spans both calls, so the single line expected below also shows that the file which exists is
    // not logged.
    const LauncherLog log;
    QVERIFY(launcher->fileExists(testHome().stateFile()));
    QVERIFY(!launcher->fileExists(missing));
    QCOMPARE(log.newLines(),
        QStringList {
            QStringLiteral("ProcessLauncher::fileExists: File does not exist: ") + missing });
}

void TestProcessLauncher::listsInstallableVersions()
{
    ProcessLauncher* launcher = testLauncher();
    QVERIFY(offer(BaseUpdates));
    // In-house 1.3.0 is installed, but only release versions keep a version off the list.
    QCOMPARE(describe(launcher->getInstallableVersionList()),
        (QStringList {
            QStringLiteral("1.3.0"), QStringLiteral("1.2.05"), QStringLiteral("0.6.3") }));

    const LauncherLog log;
    QVERIFY(EditorLaunch::setAllowAllVersions(*launcher, true));
    QCOMPARE(log.newLines(),
        QStringList { QStringLiteral("EditorLaunch::saveSettings: ApplInfo file updated: %1")
                          .arg(testHome().stateFile()) });
    bool allowAll = false;
    QVERIFY(EditorLaunch::getAllowAllVersions(*launcher, allowAll));
    QVERIFY(allowAll);
    // With all versions allowed 1.2.04 comes back, while 0.6.01 stays off the list because it is
    // installed.
    QCOMPARE(describe(launcher->getInstallableVersionList()),
        (QStringList { QStringLiteral("1.3.0"), QStringLiteral("1.2.05"), QStringLiteral("1.2.04"),
            QStringLiteral("0.6.3") }));
    // The preference is stored in the state file and cleanup() does not reset it.
    QVERIFY(EditorLaunch::setAllowAllVersions(*launcher, false));
}

void TestProcessLauncher::marksWebPageAsSeen()
{
    ProcessLauncher* launcher = testLauncher();
    // The address comes in the third word of the entry. The marker stands for the locale and is
    // filled in when the address is asked for; the state file keeps it unfilled, so the page
    // follows a later change of locale.
    const QString newsUrl = QStringLiteral("/Zarmot/Launcher/%1/NewsWeb/news15.htm");
    const QString howtoUrl = QStringLiteral("http://docs.example.test/howto.htm");
    QVERIFY(offer(QStringList(),
        { QStringLiteral("newsweb 1.5 ") + newsUrl, QStringLiteral("howtoweb 2.0 ") + howtoUrl }));
    const auto seen = [this](const QString& key) {
        return testHome()
            .stateSections()
            .value(QStringLiteral("web_versions"))
            .toObject()
            .value(key)
            .toObject();
    };

    launcher->updateWebVersion(QStringLiteral("newsweb"));
    QCOMPARE(seen(QStringLiteral("newsweb")),
        pageObject(QStringLiteral("newsweb"), QStringLiteral("1.5"), newsUrl));
    // A path gets the server's address in front and the query behind it. The full address of the
    // how-to page keeps its own host and gets the query alone.
    QCOMPARE(launcher->getWebUrl(QStringLiteral("newsweb")),
        webRoot() + QStringLiteral("/Zarmot/Launcher/ja_JP/NewsWeb/news15.htm?t=pe1"));
    launcher->updateWebVersion(QStringLiteral("howtoweb"));
    QCOMPARE(seen(QStringLiteral("howtoweb")),
        pageObject(QStringLiteral("howtoweb"), QStringLiteral("2.0"), howtoUrl));
    QCOMPARE(launcher->getWebUrl(QStringLiteral("howtoweb")), howtoUrl + QStringLiteral("?t=pe1"));

    const QByteArray before = TestFiles::read(testHome().stateFile());
    // The name is valid for getWebUrl() but is no page with a version to remember, so the file
    // must not change.
    launcher->updateWebVersion(QStringLiteral("launcher_info_web"));
    QCOMPARE(TestFiles::read(testHome().stateFile()), before);
}

void TestProcessLauncher::savesLocale()
{
    ProcessLauncher* launcher = testLauncher();
    const LauncherLog log;
    QVERIFY(EditorLaunch::setLocale(*launcher, QStringLiteral("en_US")));
    QCOMPARE(log.newLines(),
        QStringList { QStringLiteral("EditorLaunch::saveSettings: ApplInfo file updated: %1")
                          .arg(testHome().stateFile()) });
    QString locale;
    QVERIFY(EditorLaunch::getLocale(*launcher, locale));
    QCOMPARE(locale, QStringLiteral("en_US"));
    QCOMPARE(testHome().stateSections().value(QStringLiteral("locale")).toString(),
        QStringLiteral("en_US"));
    // The change takes effect at once in the addresses of the pages, without a new start.
    QVERIFY(launcher->getWebUrl(QStringLiteral("newsweb")).contains(QStringLiteral("/en_US/")));
    // Needed because the state file keeps the locale and other tests expect ja_JP in the page
    // addresses.
    QVERIFY(EditorLaunch::setLocale(*launcher, QStringLiteral("ja_JP")));
}

// Stays last: it leaves the shared launcher with exit code 1, while other tests expect 0.
void TestProcessLauncher::refusesSecondInstance()
{
    ProcessLauncher* launcher = testLauncher();
    const QString lockName = launcher->getApplInfo()->getLockFileName();
    QCOMPARE(lockName, testHome().launcherFolder() + QStringLiteral("/ZarmotManager.lock"));
    QLockFile first(lockName);
    // Not yet launched, so the call takes the lock itself and leaves it taken. The lock object
    // belongs to the caller, who has to keep it alive; when it is destroyed the lock is released.
    QVERIFY(!launcher->detectWhetherAlreadyLaunched(&first));
    QVERIFY(first.isLocked());
    QCOMPARE(launcher->getExitCode(), 0);

    // A second lock object on the same file stands in for a second process: QLockFile refuses it
    // as long as the first one holds the file.
    QLockFile second(lockName);
    const MessageBoxAnswerer answerer;
    QVERIFY(launcher->detectWhetherAlreadyLaunched(&second));
    QCOMPARE(launcher->getExitCode(), 1);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, ProcessLauncher::tr("warning"));
    QCOMPARE(answerer.last().text, ProcessLauncher::tr("Zarmot Launcher is already launched."));
    QCOMPARE(answerer.last().icon, QMessageBox::Warning);
    QVERIFY(!second.isLocked());
}

// The empty list makes the launcher start without a file, as reportsNoFilesWithoutArguments
// expects.
ZARMOT_LAUNCHER_TEST_MAIN_WITH_ARGUMENTS(TestProcessLauncher, [] { return QStringList(); })

#include "tst_processlauncher.moc"
