#include "RecentUsedItem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include "core/EditorDocManager.h"
#include "core/Utility.h"
#include "launcher/ProcessLauncher.h"

namespace {
const int ThumbnailSide = 150;

// Every card shows one of two pictures: the working directory's "thumbnail.png", which every
// project reader gives, or the default one. Decoding and smooth scaling a picture costs more than
// all the rest a card does, so each is made once per process and shared by the cards; the
// working directory's picture is made again only when that file is another or has changed.
QImage fitToCard(const QImage& image)
{
    return image.scaled(
        ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The default picture fitted to a card, null when it cannot be loaded (tried again next time).
QImage defaultThumbnail()
{
    static QImage fitted;
    if (fitted.isNull()) {
        QImage image;
        if (image.load(QStringLiteral(":/thumbnails/default.png")))
            fitted = fitToCard(image.convertToFormat(QImage::Format_ARGB32));
    }
    return fitted;
}

// What the readers' picture was the last time it was read.
struct ReaderThumbnail
{
    QString path;
    qint64 size = -1;
    QDateTime modified;
    bool read = false;
    QImage fitted;

    bool isOf(const QFileInfo& file) const
    {
        return !path.isNull() && path == file.absoluteFilePath() && size == file.size()
            && modified == file.lastModified();
    }
};

// The project reader's picture fitted to a card; false when the reader has none.
bool readerThumbnail(const EditorDocManager& reader, QImage& thumbnail)
{
    static ReaderThumbnail last;
    // The name the readers load, resolved against the working directory as they resolve it.
    const QFileInfo file(QStringLiteral("thumbnail.png"));
    if (!last.isOf(file)) {
        QImage image;
        const bool read = reader.getThumbnail(image);
        last = ReaderThumbnail { file.absoluteFilePath(), file.size(), file.lastModified(), read,
            read ? fitToCard(image) : QImage() };
    }
    thumbnail = last.fitted;
    return last.read;
}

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
    if (!reader.createDocument() || !readerThumbnail(reader, thumbnail))
        thumbnail = defaultThumbnail();
}
