#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Whole files, as tests lay them out and read what the program left.
namespace TestFiles {
// The file's bytes; empty when it cannot be read.
QByteArray read(const QString& path);
// Replaces the file by the bytes, creating its folder first; false when any of it fails.
bool write(const QString& path, const QByteArray& bytes);
// Makes a FIFO at the path, creating its folder first: opening it for reading waits for a
// writer, which no test gives it.
bool makeFifo(const QString& path);
// Makes a character device at the path, one that reads and writes as /dev/null does; only the
// superuser may.
bool makeDevice(const QString& path);
// The owner, group and other bits of the file's permissions, without the "user" bits, which
// only say what the running user may do.
QFileDevice::Permissions permissionBits(const QString& path);
} // namespace TestFiles
