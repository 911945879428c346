#pragma once

#include <QDateTime>
#include <QString>

// The major.minor part of a version text: its first two parts between dots.
QString getMajorMinor(const QString& version);
// Compares the major.minor parts as text (so 0.10 sorts before 0.9): -1, 0 or 1.
int compareMajorMinor(const QString& a, const QString& b);
// Local time as "yyyy/MM/dd hh:mm:ss".
QString getCurrentDateTimeString();
QString getDateTimeString(const QDateTime& dateTime);
QString getFileName(const QString& path);
QString formatZeroPadded(int value, int width);
