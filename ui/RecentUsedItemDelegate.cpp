#include "RecentUsedItemDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "ui/RecentUsedItem.h"

namespace {
void drawCentred(QPainter* painter, const QRect& rect, int pointSize, const QString& text)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    painter->setFont(font);
    // A name too long for the card keeps its beginning and its suffix; the tool tip has it whole.
    const QString shown
        = QFontMetrics(font, painter->device()).elidedText(text, Qt::ElideMiddle, rect.width());
    painter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, shown);
}
} // namespace

RecentUsedItemDelegate::RecentUsedItemDelegate() = default;

void RecentUsedItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class draws the background and selection; a RecentUsedItem has no string form, so
    // no text comes from it.
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    const RecentUsedItem item = index.data(Qt::DisplayRole).value<RecentUsedItem>();
    const QRect& r = option.rect;
    // A picture 150 high ends at y 160, just above the file name at 165.
    painter->drawImage(r.x() + 15, r.y() + 10, item.thumbnailImage());
    drawCentred(painter, QRect(r.x() + 10, r.y() + 165, 160, 20), 11, item.fileName());
    drawCentred(painter, QRect(r.x() + 10, r.y() + 187, 160, 15), 9, item.timestamp());
    drawCentred(painter, QRect(r.x() + 10, r.y() + 202, 160, 15), 9, item.versionText());
    painter->restore();
}

QSize RecentUsedItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(200, 250);
}
