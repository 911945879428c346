#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>

#include "core/HistoryInfo.h"

class ProcessLauncher;

// The data of one card of the recent projects grid: a recent-use entry with its display texts
// and its thumbnail, carried by value as the display data of a model item.
class RecentUsedItem
{
public:
    RecentUsedItem();
    // Loads the thumbnail, so the card never reads the project file while it is painted.
    RecentUsedItem(ProcessLauncher* launcher, const HistoryInfo& history);
    RecentUsedItem(const RecentUsedItem& other);
    RecentUsedItem& operator=(const RecentUsedItem& other);
    virtual ~RecentUsedItem();

    QString fileName() const { return shownFileName; }
    QString timestamp() const { return shownTimestamp; }
    QString versionText() const { return shownVersionText; }
    HistoryInfo historyInfo() const { return history; }
    const QImage& thumbnailImage() const { return thumbnail; }

private:
    void loadThumbnail();

    QImage thumbnail;
    ProcessLauncher* launcher = nullptr;
    HistoryInfo history;
    QString shownFileName;
    QString shownTimestamp;
    QString shownVersionText;
};

Q_DECLARE_METATYPE(RecentUsedItem)
