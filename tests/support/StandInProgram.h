#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

// Stand-ins for the programs that the launcher starts (editors, installers, uninstallers): shell
// scripts that the test writes and makes executable.
//
// A recording stand-in appends a record of each run to "<path>.runs": the argument count, then
// each argument, one per line. A record is read back only once it is whole, so that a test never
// sees half of what a run received:
//
//     StandInProgram editor(dir.filePath(QStringLiteral("editor.sh")));
//     QVERIFY(!editor.write().isEmpty());
//     QVERIFY(launcher->openFileByApplication(project, editor.path()));
//     QVERIFY(editor.waitUntilNoneRuns());
//     QCOMPARE(editor.runs(), QList<QStringList> { { project } });
//
// Arguments must not hold line breaks.
class StandInProgram
{
public:
    // Long enough for a sanitizer build that starts slowly; a guard, not a speed limit.
    static constexpr int TimeoutMs = 60000;
    // The owner may read, write and run it.
    static const QFileDevice::Permissions Executable;

    // A shell script with this body.
    static QByteArray script(const QByteArray& body);
    // Writes script(body) at the path, creating its folder, with these permissions; returns the
    // path, or an empty text when it could not be written.
    static QString writeScript(const QString& path, const QByteArray& body,
        QFileDevice::Permissions permissions = Executable);
    // The text as one word of a shell command line.
    static QByteArray quoted(const QString& text);

    explicit StandInProgram(const QString& path);

    QString path() const { return program; }
    // Writes the recording script, executable or (for a program that cannot be started) not;
    // returns the path, or an empty text when it could not be written.
    QString write(bool executable = true) const;
    // Forgets the runs recorded so far.
    bool forgetRuns() const;

    // Whether a run has begun its record, whole or not.
    bool hasStarted() const;
    // The arguments of each run whose record is whole, in the order they ran.
    QList<QStringList> runs() const;
    // Waits until a run's record is whole; false when none was within TimeoutMs.
    bool waitForRun() const;
    // Waits until no process runs the script any more; false when one still did after
    // TimeoutMs. A program that has been started has executed its script already, so after this
    // every start so far has left its record.
    bool waitUntilNoneRuns() const;

private:
    QString recordPath() const;
    int runningCount() const;

    QString program;
};
