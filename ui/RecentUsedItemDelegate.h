#pragma once

#include <QStyledItemDelegate>

// Paints a card of the recent projects grid from the RecentUsedItem in its display data: the
// thumbnail over the file name, the time it was last opened and the editor version.
class RecentUsedItemDelegate : public QStyledItemDelegate
{
public:
    RecentUsedItemDelegate();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
