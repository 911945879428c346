#include "RecentUsedItem.h"

#include "core/EditorDocManager.h"
#include "core/ProcessLauncher.h"
#include "core/Utility.h"

#include <QCoreApplication>

namespace {
const int ThumbnailSide = 150;

QString versionTextOf(const HistoryInfo& history)
{
    const bool inhouse = history.getEdition() == QLatin1String("inhouse");
    return QCoreApplication::translate("RecentUsedWidget", "(Ver. %1 %2)")
        .arg(history.getVersion(), inhouse ? history.getEdition() : QString());
}
} // namespace

RecentUsedItem::RecentUsedItem() = default;

RecentUsedItem::RecentUsedItem(ProcessLauncher* launcher, const HistoryInfo& history)
    : launcher(launcher)
    , history(history)
    , shownFileName(getFileName(history.getOpenFilePath()))
    , shownTimestamp(history.getTimestamp())
    , shownVersionText(versionTextOf(history))
{
    loadThumbnail();
}

RecentUsedItem::RecentUsedItem(const RecentUsedItem& other) = default;

RecentUsedItem& RecentUsedItem::operator=(const RecentUsedItem& other) = default;

RecentUsedItem::~RecentUsedItem() = default;

void RecentUsedItem::loadThumbnail()
{
    EditorDocManager reader(launcher, history.getOpenFilePath());
    const bool read = reader.createDocument() && reader.getThumbnail(thumbnail);
    if (!read) {
        if (!thumbnail.load(QStringLiteral(":/thumbnails/default.png")))
            return;
        thumbnail = thumbnail.convertToFormat(QImage::Format_ARGB32);
    }
    thumbnail = thumbnail.scaled(
        ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
