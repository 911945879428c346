#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <vector>

#include "launcher/ProcessLauncher.h"
#include "tests/support/TestHome.h"

// The application object of a test: one per process, as in the program.
inline ProcessLauncher* testLauncher()
{
    return static_cast<ProcessLauncher*>(QCoreApplication::instance());
}

// The private home that the test's main() made before the application object.
inline TestHome*& testHomeSlot()
{
    static TestHome* home = nullptr;
    return home;
}

inline const TestHome& testHome()
{
    return *testHomeSlot();
}

// What the application object logs from the moment this object is made (or all of it, from the
// process's start): the text, or the lines without the time stamp ("yyyy/MM/dd hh:mm:ss ") that
// begins each message; a line that continues a message has none.
class LauncherLog
{
public:
    enum From { Now, Start };

    explicit LauncherLog(From from = Now)
        : start(from == Start ? 0 : QFileInfo(path()).size())
    {
    }

    // The log of the process: the launcher's folder of the test's home, named after the program.
    static QString path()
    {
        return QStringLiteral("%1/%2.log")
            .arg(testHome().launcherFolder(), QCoreApplication::applicationName());
    }

    QString newText() const
    {
        QFile log(path());
        if (!log.open(QIODevice::ReadOnly) || !log.seek(start))
            return QString();
        const QByteArray text = log.readAll();
        // Sized, so that a NUL in a logged file name does not end the text.
        return QString::fromUtf8(text.constData(), text.size());
    }

    QStringList newLines() const
    {
        const QRegularExpression stamp(
            QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d "));
        QStringList lines = newText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString& line : lines)
            line.remove(stamp);
        return lines;
    }

private:
    qint64 start;
};

// The argument vector of an application object: the program name, then the given texts encoded
// as the system passes arguments. It outlives the object, which keeps a reference to the count.
class LauncherArgumentVector
{
public:
    LauncherArgumentVector(const char* program, const QStringList& texts)
    {
        bytes.append(QByteArray(program));
        for (const QString& text : texts)
            bytes.append(QFile::encodeName(text));
        for (QByteArray& argument : bytes)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        count = bytes.size();
    }

    int count = 0;
    char** vector() { return pointers.data(); }

private:
    QList<QByteArray> bytes;
    std::vector<char*> pointers;
};

// main() for a test executable that needs the application object: a private home first (so
// that the object's folders and log lie in it), then the ProcessLauncher, then the tests. The
// test object can reach the home through testHome() (or TestHome's environment: HOME,
// XDG_DATA_HOME, ZARMOT_REGISTRY_DIR) and the application object through testLauncher().
#define ZARMOT_LAUNCHER_TEST_MAIN(TestObject)                                                      \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TestHome home;                                                                             \
        testHomeSlot() = &home;                                                                    \
        ProcessLauncher launcher(argc, argv);                                                      \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// The same for a launcher started with its own command line: makeArguments() runs once the home
// exists (it may create the files it names and change the working folder) and returns the texts
// that follow the program name. The test's own options still go to QTest only.
#define ZARMOT_LAUNCHER_TEST_MAIN_WITH_ARGUMENTS(TestObject, makeArguments)                        \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TestHome home;                                                                             \
        testHomeSlot() = &home;                                                                    \
        LauncherArgumentVector arguments(argv[0], makeArguments());                                \
        ProcessLauncher launcher(arguments.count, arguments.vector());                             \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
