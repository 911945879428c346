/*
 * Writes shell scripts that stand in for programs, and learns what became of them from outside:
 * the arguments from the record file that the script appends to, and whether it still runs from
 * /proc. The object holds only the script's path, so each query reads the current state afresh.
 */
#include "StandInProgram.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "TestFiles.h"

const QFileDevice::Permissions StandInProgram::Executable
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QByteArray StandInProgram::script(const QByteArray& body)
{
    return "#!/bin/sh\n" + body + '\n';
}

QString StandInProgram::writeScript(
    const QString& path, const QByteArray& body, QFileDevice::Permissions permissions)
{
    if (!TestFiles::write(path, script(body)) || !QFile::setPermissions(path, permissions))
        return QString();
    return path;
}

QByteArray StandInProgram::quoted(const QString& text)
{
    QByteArray word = QFile::encodeName(text);
    // A single quote cannot be escaped inside single quotes, so each one closes the word, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    word.replace('\'', "'\\''");
    return '\'' + word + '\'';
}

StandInProgram::StandInProgram(const QString& path)
    : program(path)
{
}

QString StandInProgram::write(bool executable) const
{
    const QFileDevice::Permissions permissions = executable
        ? Executable
        : QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return writeScript(
        program, "printf '%s\\n' \"$#\" \"$@\" >> " + quoted(recordPath()), permissions);
}

bool StandInProgram::forgetRuns() const
{
    return !QFile::exists(recordPath()) || QFile::remove(recordPath());
}

bool StandInProgram::hasStarted() const
{
    return QFile::exists(recordPath());
}

QList<QStringList> StandInProgram::runs() const
{
    // A missing record reads as empty, which splits into one empty element, so removeLast always
    // has something to remove.
    QList<QByteArray> lines = TestFiles::read(recordPath()).split('\n');
    // What follows the last line break is a line still being written.
    lines.removeLast();
    QList<QStringList> found;
    int next = 0;
    while (next < lines.size()) {
        bool isCount = false;
        const int count = lines.at(next).toInt(&isCount);
        if (!isCount || next + count >= lines.size())
            break;
        QStringList arguments;
        for (int i = 1; i <= count; ++i)
            arguments.append(QFile::decodeName(lines.at(next + i)));
        found.append(arguments);
        next += count + 1;
    }
    return found;
}

bool StandInProgram::waitForRun() const
{
    return QTest::qWaitFor([this] { return !runs().isEmpty(); }, TimeoutMs);
}

bool StandInProgram::waitUntilNoneRuns() const
{
    return QTest::qWaitFor([this] { return runningCount() == 0; }, TimeoutMs);
}

QString StandInProgram::recordPath() const
{
    return program + QStringLiteral(".runs");
}

// The processes whose command line names the script: the shell that runs it.
int StandInProgram::runningCount() const
{
    int running = 0;
    const QByteArray wanted = QFile::encodeName(program);
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // The arguments in cmdline are separated by NUL bytes and compared whole, so the script
        // must be started under the same spelling of its path. A process that ends before it is
        // read gives no bytes and is not counted.
        const QByteArray commandLine = TestFiles::read(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (commandLine.split('\0').contains(wanted))
            ++running;
    }
    return running;
}
