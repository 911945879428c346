#pragma once

#include <QString>

// A file system of a few mebibytes beyond what a test needs, mounted on a folder for as long as
// it lives (a tmpfs: only the superuser may mount one), so that a test can bring it near full
// without filling the machine's disk:
//
//     SmallDisk disk(folder, 288 * 1024 * 1024);
//     if (!disk.isMounted())
//         QSKIP(qPrintable(disk.whyNotMounted()));
class SmallDisk
{
public:
    // The folder is made when it is missing; what it holds is hidden while the disk is mounted.
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk();

    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return mounted; }
    QString whyNotMounted() const { return reason; }

private:
    QString folder;
    bool mounted = false;
    QString reason;
};
