/*
 * Mounts a size-limited tmpfs in the constructor and detaches it in the destructor; a failure is
 * kept as text instead of being thrown.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

SmallDisk::SmallDisk(const QString& folder, qint64 bytes)
    : folder(folder)
{
    if (!QDir().mkpath(folder)) {
        reason = QStringLiteral("cannot make %1").arg(folder);
        return;
    }
    // For 288 * 1024 * 1024 bytes this gives "size=301989888,mode=0700".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData())
        != 0) {
        reason = QStringLiteral("a small disk needs a tmpfs, which only the superuser may mount "
                                "(CI runs the tests as root): %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Set only after a successful mount, so the destructor leaves alone anything else mounted on
    // the folder.
    mounted = true;
}

SmallDisk::~SmallDisk()
{
    // Detached, so that a file a failed test left open cannot keep it mounted.
    if (mounted)
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}
