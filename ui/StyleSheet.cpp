#include "StyleSheet.h"

#include <QFile>
#include <QTextStream>
#include <QWidget>

namespace StyleSheet {

void applyDark(QWidget* window)
{
    QFile file(QStringLiteral(":/stylesheet/dark.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    window->setStyleSheet(QTextStream(&file).readAll());
}

} // namespace StyleSheet
