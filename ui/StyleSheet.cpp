#include "StyleSheet.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <QWidget>

namespace StyleSheet {

namespace {
QString darkSheet()
{
    QFile file(QStringLiteral(":/stylesheet/dark.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QTextStream(&file).readAll();
}
} // namespace

void applyDark(QWidget* window)
{
    const QString sheet = darkSheet();
    // Once the application carries the sheet, a second copy on the window would only make every
    // widget match the same rules twice.
    if (sheet.isEmpty() || qApp->styleSheet() == sheet)
        return;
    window->setStyleSheet(sheet);
}

void applyDarkToApplication()
{
    const QString sheet = darkSheet();
    if (!sheet.isEmpty())
        qApp->setStyleSheet(sheet);
}

} // namespace StyleSheet
