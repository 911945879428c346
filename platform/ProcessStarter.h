#pragma once

#include <QString>

// Starts a file directly as a program, without a shell and without arguments, in the file's own
// folder, with standard input from the null device, its output going where ours goes and our
// environment. This stands in for opening the file through the system shell.
class ProcessStarter
{
public:
    explicit ProcessStarter(const QString& filePath);

    // With waitForExit the call returns when the program has ended, however long it runs;
    // without it the program is started detached. False when it could not be started.
    bool start(bool waitForExit);
    bool hasStarted() const { return started; }
    // Only meaningful after a start that waited.
    bool hasCrashed() const { return crashed; }
    int exitCode() const { return code; }
    // The system's reason when the start failed.
    QString errorString() const { return error; }

    // Gives the file its owner's execute permission, leaving the other bits as they are.
    static bool makeOwnerExecutable(const QString& filePath);

private:
    QString filePath;
    bool started = false;
    bool crashed = false;
    int code = 0;
    QString error;
};
