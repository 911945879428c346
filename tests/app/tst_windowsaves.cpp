#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLockFile>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "core/ApplInfo.h"
#include "core/EditorInfo.h"
#include "tests/support/ChildPrograms.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ProgramRecords.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHome.h"
#include "tests/support/UpdateDocumentMaker.h"
#include "tests/support/XvfbSession.h"

// The built program's main window, clicked on a private X display as a user clicks it, while
// another run of the launcher keeps the state file's lock: the pins and the default that the
// user chose reach the file once the lock is free, or the user learns which did not.
class TestWindowSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savesEditsOnceLockIsFree();
    void waitsForLastSaveAtClose();
    // Waits two minutes for the lock: run apart from the others.
    void tellsWhatWasNotSaved();

private:
    // Starts the program with its main window and opens the application page; then another run
    // takes the state file's lock.
    void openPageBesideHeldLock();
    // Clicks the widget of that name in the version row, where the window shows it now.
    void click(const QString& name, const QString& row = QString());
    // The version rows shown with the widget of that name checked ("radioDefaultEditor") or
    // shown ("pinIconView").
    QStringList rowsShowing(const QString& name) const;
    // Pins the newer version and makes it the default, as the user does on its row.
    void pinAndMakeDefault();
    void closeWindow();
    // How the program ended, once it has, within timeoutMs.
    QString outcome(int timeoutMs = XvfbSession::TimeoutMs) const;
    QJsonObject stateSections() const { return home->stateSections(); }
    QList<QStringList> shownBoxes() const;
    QList<ProgramRecords::ShownWidget> shownWidgets() const;
    QString logText() const;
    QString lockPath() const { return home->stateFile() + QStringLiteral(".lock"); }

    XvfbSession xvfb;
    std::unique_ptr<TestHome> home;
    std::unique_ptr<QTemporaryDir> files;
    std::unique_ptr<LocalHttpServer> server;
    std::vector<std::unique_ptr<QProcess>> children;
    QProcess* program = nullptr;
    quint32 mainWindow = 0;
    std::unique_ptr<QLockFile> otherRun;
    // The state file as it was when the other run took the lock.
    QByteArray stateBefore;
};

namespace {
const QString Older = QStringLiteral("1.2.03");
const QString Newer = QStringLiteral("1.3.01");
const QString MainTitle = QStringLiteral("Zarmot Launcher");
// The widgets of a version row: its pin, the pin's picture of a pinned version, and its round
// button that marks the default.
const QString Pin = QStringLiteral("pinIcon");
const QString PinPicture = QStringLiteral("pinIconView");
const QString DefaultButton = QStringLiteral("radioDefaultEditor");

QJsonValue compact(const QString& version)
{
    return EditorInfo(QStringLiteral("editor"), QStringLiteral("release"), version).toJson(true);
}

} // namespace

void TestWindowSaves::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(ZARMOT_LAUNCHER_EXECUTABLE)), ZARMOT_LAUNCHER_EXECUTABLE);
    QVERIFY(xvfb.start());
}

void TestWindowSaves::init()
{
    home = std::make_unique<TestHome>();
    QVERIFY(home->isValid());
    files = std::make_unique<QTemporaryDir>();
    QVERIFY(files->isValid());
    // A private runtime folder as a login session has one; Qt refuses one that others can read.
    QVERIFY(QDir(files->path()).mkdir(QStringLiteral("runtime")));
    QVERIFY(QFile::setPermissions(files->filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    server = std::make_unique<LocalHttpServer>();
    QVERIFY(server->start());
    UpdateDocumentMaker::serve(*server, UpdateDocumentMaker::document({}));
    RegistryFixture registry(*home);
    for (const RegistryProduct& product : { RegistryFixture::launcher(QStringLiteral("0.3.7")),
             RegistryFixture::editor(Older), RegistryFixture::editor(Newer) })
        QVERIFY(registry.add(product));

    // The older version is the default.
    QVERIFY(QDir().mkpath(home->launcherFolder()));
    ApplInfo state(home->stateFile(), false);
    QVERIFY(state.createFile());
    state.selectedVersions.insert(QStringLiteral("editor"),
        EditorInfo(QStringLiteral("editor"), QStringLiteral("release"), Older));
    state.writeSelectedVersionInfo();
    QVERIFY(state.updateFile());
}

void TestWindowSaves::cleanup()
{
    endChildPrograms(children);
    otherRun.reset();
    program = nullptr;
    mainWindow = 0;
    server.reset();
    files.reset();
    home.reset();
}

void TestWindowSaves::savesEditsOnceLockIsFree()
{
    openPageBesideHeldLock();
    pinAndMakeDefault();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(TestFiles::read(home->stateFile()), stateBefore);

    otherRun->unlock();
    QTRY_COMPARE_WITH_TIMEOUT(stateSections().value("selected_version").toObject().value("editor"),
        compact(Newer), XvfbSession::TimeoutMs);
    QCOMPARE(stateSections().value("pinned_version").toObject().value("editor"),
        QJsonValue(QJsonArray { compact(Newer) }));
    QCOMPARE(rowsShowing(DefaultButton), QStringList { Newer });
    closeWindow();
    QCOMPARE(outcome(), QStringLiteral("exit code 0"));
    QCOMPARE(shownBoxes(), QList<QStringList>());
}

void TestWindowSaves::waitsForLastSaveAtClose()
{
    openPageBesideHeldLock();
    if (QTest::currentTestFailed())
        return;
    click(Pin, Newer);
    QTRY_COMPARE_WITH_TIMEOUT(
        rowsShowing(PinPicture), QStringList { Newer }, XvfbSession::TimeoutMs);
    closeWindow();
    // The window is gone; the program waits for its last save.
    QTRY_COMPARE_WITH_TIMEOUT(xvfb.findWindow(MainTitle), quint32(0), XvfbSession::TimeoutMs);
    QCOMPARE(program->state(), QProcess::Running);

    otherRun->unlock();
    QCOMPARE(outcome(), QStringLiteral("exit code 0"));
    QCOMPARE(stateSections().value("pinned_version").toObject().value("editor"),
        QJsonValue(QJsonArray { compact(Newer) }));
    QCOMPARE(shownBoxes(), QList<QStringList>());
}

void TestWindowSaves::tellsWhatWasNotSaved()
{
    openPageBesideHeldLock();
    pinAndMakeDefault();
    if (QTest::currentTestFailed())
        return;
    closeWindow();
    // The program waits as long as a run without a window does, two minutes.
    QVERIFY2(
        QTest::qWaitFor(
            [this] { return !shownBoxes().isEmpty() || program->state() != QProcess::Running; },
            180000),
        qPrintable(logText()));
    const quint32 box = xvfb.waitForWindow(QStringLiteral("Error"), program);
    QVERIFY2(box, qPrintable(logText()));
    QCOMPARE(shownBoxes(),
        (QList<QStringList> { { QStringLiteral("Error"),
            QStringLiteral("These changes were not saved:\n- Pin Zarmot Editor 1.3 ver 1.3.01\n- "
                           "Make Zarmot Editor 1.3 ver 1.3.01 the default editor\n\nAnother run "
                           "of Zarmot Launcher held the lock file for two minutes:\n%1")
                .arg(lockPath()) } }));
    QVERIFY(xvfb.pressKey(box, QStringLiteral("Return")));
    QCOMPARE(outcome(), QStringLiteral("exit code 0"));
    QCOMPARE(TestFiles::read(home->stateFile()), stateBefore);
    // The log names the run that held the lock.
    const QString failure = QStringLiteral("ProcessLauncher::saveBeforeExit: Failed to update "
                                           "ApplInfo file: Failed to lock file: %1 (held by "
                                           "process %2 on %3)")
                                .arg(lockPath())
                                .arg(QCoreApplication::applicationPid())
                                .arg(QSysInfo::machineHostName());
    QVERIFY2(logText().contains(failure), qPrintable(logText()));
}

void TestWindowSaves::openPageBesideHeldLock()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "HTTP_PROXY", "HTTP_PROXY_CREDENTIALS", "http_proxy", "LANGUAGE" })
        environment.remove(QString::fromLatin1(name));
    // English texts whatever the machine's language, so that box titles are known.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(
        QStringLiteral("XDG_RUNTIME_DIR"), files->filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(ZARMOT_TEST_PLUGIN_DIR));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
        QStringLiteral("zarmot-box-recorder:%1,zarmot-widget-recorder:%2")
            .arg(files->filePath(QStringLiteral("boxes.jsonl")),
                files->filePath(QStringLiteral("widgets.jsonl"))));
    xvfb.addTo(environment);
    children.push_back(std::make_unique<QProcess>());
    program = children.back().get();
    program->setProcessEnvironment(environment);
    program->setWorkingDirectory(files->path());
    program->setProcessChannelMode(QProcess::MergedChannels);
    program->start(QStringLiteral(ZARMOT_LAUNCHER_EXECUTABLE), QStringList());
    mainWindow = xvfb.waitForWindow(MainTitle, program);
    QVERIFY(mainWindow);
    click(QStringLiteral("buttonAppl"));
    QTRY_COMPARE_WITH_TIMEOUT(
        rowsShowing(DefaultButton), QStringList { Older }, XvfbSession::TimeoutMs);
    otherRun = std::make_unique<QLockFile>(lockPath());
    QVERIFY(otherRun->tryLock(0));
    stateBefore = TestFiles::read(home->stateFile());
}

void TestWindowSaves::click(const QString& name, const QString& row)
{
    QPoint at;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const ProgramRecords::ShownWidget& widget : shownWidgets()) {
                if (widget.name == name && widget.row == row) {
                    at = widget.at;
                    return true;
                }
            }
            return false;
        }(),
        XvfbSession::TimeoutMs);
    QVERIFY(xvfb.click(mainWindow, at));
}

QStringList TestWindowSaves::rowsShowing(const QString& name) const
{
    QStringList rows;
    for (const ProgramRecords::ShownWidget& widget : shownWidgets()) {
        if (widget.name == name && (widget.checked || name == PinPicture))
            rows.append(widget.row);
    }
    rows.sort();
    return rows;
}

void TestWindowSaves::pinAndMakeDefault()
{
    click(Pin, Newer);
    QTRY_COMPARE_WITH_TIMEOUT(
        rowsShowing(PinPicture), QStringList { Newer }, XvfbSession::TimeoutMs);
    click(DefaultButton, Newer);
    // One default, the new one, though the lock keeps the file as it was.
    QTRY_COMPARE_WITH_TIMEOUT(
        rowsShowing(DefaultButton), QStringList { Newer }, XvfbSession::TimeoutMs);
    QVERIFY2(
        logText().contains(QStringLiteral(
            "EditorLaunch::saveSettings: Failed to update ApplInfo file: Failed to lock file")),
        qPrintable(logText()));
}

void TestWindowSaves::closeWindow()
{
    QVERIFY(xvfb.closeWindow(mainWindow));
}

QString TestWindowSaves::outcome(int timeoutMs) const
{
    // The test's event loop runs meanwhile: the program may be waiting for the local server.
    if (!QTest::qWaitFor([this] { return program->state() == QProcess::NotRunning; }, timeoutMs))
        return QStringLiteral("still running, showing: ")
            + xvfb.visibleWindowTitles().join(QStringLiteral(", "));
    if (program->exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed");
    return QStringLiteral("exit code %1").arg(program->exitCode());
}

QList<QStringList> TestWindowSaves::shownBoxes() const
{
    return ProgramRecords::shownBoxes(files->filePath(QStringLiteral("boxes.jsonl")));
}

QList<ProgramRecords::ShownWidget> TestWindowSaves::shownWidgets() const
{
    return ProgramRecords::shownWidgets(files->filePath(QStringLiteral("widgets.jsonl")));
}

QString TestWindowSaves::logText() const
{
    return QString::fromUtf8(
        TestFiles::read(home->launcherFolder() + QStringLiteral("/ZarmotLauncher.log")));
}

QTEST_GUILESS_MAIN(TestWindowSaves)
#include "tst_windowsaves.moc"
