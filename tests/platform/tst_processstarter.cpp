/*
 * Runs small shell scripts through ProcessStarter and judges the outcome by its return value, its
 * state queries and the files the scripts leave behind. Qt Test calls init before every test
 * function and every data row, so each run works in a new temporary folder. The scripts write to
 * bare names such as out.txt while contents() looks in dir, so those checks also depend on the
 * child running in the script's own folder. Detached runs are awaited by polling for a file that
 * the script writes last.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "platform/ProcessStarter.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestFiles.h"

class TestProcessStarter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void refusesWhatCannotStart_data();
    void refusesWhatCannotStart();
    void waitsUntilProgramHasEnded();
    void reportsExitCodeAndCrash_data();
    void reportsExitCodeAndCrash();
    void givesNullDeviceAsInput_data();
    void givesNullDeviceAsInput();
    void runsInItsOwnFolder_data();
    void runsInItsOwnFolder();
    void runsWithoutArgumentsInOurEnvironment();
    void returnsAtOnceWithoutWaiting();
    void makesOwnerExecutable();

private:
    QString writeScript(const QString& relativePath, const QByteArray& body,
        QFileDevice::Permissions permissions = StandInProgram::Executable);
    QByteArray contents(const QString& relativePath) const;

    QScopedPointer<QTemporaryDir> dir;
};

void TestProcessStarter::init()
{
    // Resetting deletes the previous QTemporaryDir, which removes its folder, so a ran.txt or
    // finished.txt from an earlier row cannot decide a later one.
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

QString TestProcessStarter::writeScript(
    const QString& relativePath, const QByteArray& body, QFileDevice::Permissions permissions)
{
    return StandInProgram::writeScript(dir->filePath(relativePath), body, permissions);
}

QByteArray TestProcessStarter::contents(const QString& relativePath) const
{
    return TestFiles::read(dir->filePath(relativePath));
}

void TestProcessStarter::refusesWhatCannotStart_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("wait");
    QTest::newRow("missing, waited for") << false << true;
    QTest::newRow("missing, detached") << false << false;
    QTest::newRow("not executable, waited for") << true << true;
    QTest::newRow("not executable, detached") << true << false;
}

void TestProcessStarter::refusesWhatCannotStart()
{
    QFETCH(bool, create);
    QFETCH(bool, wait);
    // In the missing rows nothing is written, so this path names no file. In the other rows the
    // file exists with read and write for the owner but no execute bit at all, which the system
    // refuses to execute even for the superuser.
    QString path = dir->filePath(QStringLiteral("setup.sh"));
    if (create)
        path = writeScript(QStringLiteral("setup.sh"), "echo ran > ran.txt",
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ProcessStarter starter(path);
    QVERIFY(!starter.start(wait));
    QVERIFY(!starter.hasStarted());
    QVERIFY(!starter.errorString().isEmpty());
    // No shell stepped in to run the script anyway.
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("ran.txt"))));
}

void TestProcessStarter::waitsUntilProgramHasEnded()
{
    // The pauses before and between the writes expose an early return: it would find no out.txt,
    // or just "first" instead of "first second".
    const QString path = writeScript(QStringLiteral("setup.sh"),
        "sleep 1\nprintf first > out.txt\nsleep 0.2\nprintf ' second' >> out.txt");
    ProcessStarter starter(path);
    QVERIFY(starter.start(true));
    QCOMPARE(contents(QStringLiteral("out.txt")), QByteArray("first second"));
    QVERIFY(starter.hasStarted());
    QVERIFY(!starter.hasCrashed());
    QCOMPARE(starter.exitCode(), 0);
}

void TestProcessStarter::reportsExitCodeAndCrash_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("success") << QByteArray("exit 0") << false << 0;
    QTest::newRow("failure") << QByteArray("exit 7") << false << 7;
    // $$ is the shell's own process id, so the script ends itself by a signal. Such an end has no
    // exit code; the -1 just fills the column and is not compared.
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << true << -1;
}

void TestProcessStarter::reportsExitCodeAndCrash()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, crashed);
    QFETCH(int, exitCode);
    ProcessStarter starter(writeScript(QStringLiteral("setup.sh"), body));
    // A program that ran counts as started, however it ended.
    QVERIFY(starter.start(true));
    QCOMPARE(starter.hasCrashed(), crashed);
    if (!crashed)
        QCOMPARE(starter.exitCode(), exitCode);
}

void TestProcessStarter::givesNullDeviceAsInput_data()
{
    QTest::addColumn<bool>("wait");
    QTest::newRow("waited for") << true;
    QTest::newRow("detached") << false;
}

void TestProcessStarter::givesNullDeviceAsInput()
{
    QFETCH(bool, wait);
    // cat copies its input until the end, and finished.txt is written after it, so once that file
    // exists input.txt has its final content.
    const QString path
        = writeScript(QStringLiteral("setup.sh"), "cat > input.txt\necho end > finished.txt");
    // Our own input holds a line; a child that inherited it would read that line instead of
    // meeting the end of its input at once.
    int fds[2];
    QCOMPARE(pipe(fds), 0);
    QCOMPARE(write(fds[1], "ours\n", 5), ssize_t(5));
    // With the write end closed, a child that did inherit the pipe would read the line and then
    // reach its end, so the case would fail on the comparison instead of hanging in cat.
    close(fds[1]);
    const int savedInput = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    ProcessStarter starter(path);
    const bool started = starter.start(wait);
    // Our input is put back before anything is checked, because a failing QVERIFY returns from the
    // function at once and would leave the pipe in place for the cases that follow.
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    QVERIFY(started);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir->filePath(QStringLiteral("finished.txt"))), 30000);
    QCOMPARE(contents(QStringLiteral("input.txt")), QByteArray());
}

void TestProcessStarter::runsInItsOwnFolder_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("plain") << QStringLiteral("bin/setup.sh");
    QTest::newRow("spaces") << QStringLiteral("my programs/the installer.sh");
    QTest::newRow("non-ascii") << QStringLiteral("インストーラ/セットアップ.sh");
    // "lnk" leads into "real/sub": the program is "real/setup.sh", where the system finds it.
    QTest::newRow("through a link and '..'") << QStringLiteral("lnk/../setup.sh");
}

void TestProcessStarter::runsInItsOwnFolder()
{
    QFETCH(QString, relativePath);
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("real/sub"))));
    QVERIFY(QFile::link(
        dir->filePath(QStringLiteral("real/sub")), dir->filePath(QStringLiteral("lnk"))));
    // For lnk/../setup.sh the system follows lnk to real/sub before it applies "..", so the file
    // lands in real. Shortening the text first would give setup.sh directly in dir, a different
    // folder.
    const QString path = writeScript(relativePath, "pwd -P > cwd.txt");
    ProcessStarter starter(path);
    QVERIFY2(starter.start(true), qPrintable(starter.errorString()));
    const QString folder = QFileInfo(path).canonicalPath();
    QFile written(folder + QStringLiteral("/cwd.txt"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QFile::decodeName(written.readAll().trimmed()), QFileInfo(folder).canonicalFilePath());
}

void TestProcessStarter::runsWithoutArgumentsInOurEnvironment()
{
    qputenv("ZARMOT_TEST_INHERITED", "from the launcher");
    const QString path
        = writeScript(QStringLiteral("setup.sh"), "echo \"$# $ZARMOT_TEST_INHERITED\" > seen.txt");
    ProcessStarter starter(path);
    QVERIFY(starter.start(true));
    qunsetenv("ZARMOT_TEST_INHERITED");
    QCOMPARE(contents(QStringLiteral("seen.txt")), QByteArray("0 from the launcher\n"));
}

void TestProcessStarter::returnsAtOnceWithoutWaiting()
{
    // The child can only finish after the call has returned, since the test makes "go" only
    // then; it gives up after half a minute so that a failed test leaves nothing running.
    const QString path = writeScript(QStringLiteral("setup.sh"),
        "i=0\n"
        "while [ ! -e go ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
        "[ -e go ] && echo done > done.txt");
    // The loop sleeps 0.05 seconds at most 600 times, which makes the half minute. The second test
    // for go keeps a script that gave up from writing done.txt.
    ProcessStarter starter(path);
    QVERIFY(starter.start(false));
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("done.txt"))));
    QFile go(dir->filePath(QStringLiteral("go")));
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();
    // If start had waited, the script would have given up before go was made and done.txt would
    // never come; this wait is then what fails.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir->filePath(QStringLiteral("done.txt"))), 30000);
}

void TestProcessStarter::makesOwnerExecutable()
{
    const QFileDevice::Permissions plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QString path = writeScript(QStringLiteral("setup.sh"), "exit 3", plain);
    QVERIFY(ProcessStarter::makeOwnerExecutable(path));
    // From rw-r--r-- the file must go to rwxr--r--: the owner's execute bit is added, and group
    // and others gain nothing.
    QCOMPARE(TestFiles::permissionBits(path), plain | QFileDevice::ExeOwner);
    ProcessStarter starter(path);
    QVERIFY(starter.start(true));
    QCOMPARE(starter.exitCode(), 3);

    QVERIFY(!ProcessStarter::makeOwnerExecutable(dir->filePath(QStringLiteral("missing.sh"))));
}

QTEST_GUILESS_MAIN(TestProcessStarter)
#include "tst_processstarter.moc"
