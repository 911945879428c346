#pragma once

#include <QJsonObject>

#include "core/ApplVersion.h"

// One recent-use entry: the project file that an editor version was started on, and when.
class HistoryInfo : public ApplVersion
{
public:
    explicit HistoryInfo(QObject* parent = nullptr);
    HistoryInfo(const QString& applType, const QString& edition, const QString& version,
        const QString& openFilePath, QObject* parent = nullptr);
    // *error is set when type, edition, version, time stamp or file path is missing.
    HistoryInfo(const QJsonObject& object, bool* error, QObject* parent = nullptr);
    HistoryInfo(const HistoryInfo& other);
    HistoryInfo& operator=(const HistoryInfo& other);
    ~HistoryInfo() override;

    QJsonObject toJson() const;
    // Whether a stored entry is whole (type, edition, version, time stamp and file path given)
    // and in the form toJson writes (those keys and no others, a whole serial number that fits),
    // so that it can be kept as it is instead of being read into a record and written again.
    static bool isWholeInStoredForm(const QJsonObject& object);

    int getSerialNo() const { return serialNo; }
    void setSerialNo(int value) { serialNo = value; }
    QString getTimestamp() const { return timestamp; }
    void setTimestamp(const QString& value) { timestamp = value; }
    QString getOpenFilePath() const { return openFilePath; }

protected:
    int serialNo = 0;
    QString timestamp;
    QString openFilePath;
};
