#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

// What the plugins that a test loads into the program it runs have written down
// (BoxRecorderPlugin, WidgetRecorderPlugin).
namespace ProgramRecords {
// The title and text of each message box shown, in turn.
QList<QStringList> shownBoxes(const QString& recordPath);

// A widget that the program shows now.
struct ShownWidget
{
    QString name;
    // The version label of the row that holds it, else empty.
    QString row;
    // Where a click reaches it, in its window's coordinates.
    QPoint at;
    bool checked = false;
};
QList<ShownWidget> shownWidgets(const QString& recordPath);
} // namespace ProgramRecords
