#include "ProgramRecords.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/support/TestFiles.h"

namespace {
QList<QJsonObject> records(const QString& recordPath)
{
    QList<QJsonObject> objects;
    for (const QByteArray& line : TestFiles::read(recordPath).split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (!object.isEmpty())
            objects.append(object);
    }
    return objects;
}
} // namespace

namespace ProgramRecords {

QList<QStringList> shownBoxes(const QString& recordPath)
{
    QList<QStringList> boxes;
    for (const QJsonObject& box : records(recordPath))
        boxes.append({ box.value(QStringLiteral("title")).toString(),
            box.value(QStringLiteral("text")).toString() });
    return boxes;
}

QList<ShownWidget> shownWidgets(const QString& recordPath)
{
    // The latest record of each widget tells how it stands.
    QHash<QString, ShownWidget> byId;
    for (const QJsonObject& record : records(recordPath)) {
        const QString id = record.value(QStringLiteral("id")).toString();
        if (record.value(QStringLiteral("gone")).toBool()
            || !record.value(QStringLiteral("shown")).toBool()) {
            byId.remove(id);
            continue;
        }
        byId.insert(id,
            { record.value(QStringLiteral("name")).toString(),
                record.value(QStringLiteral("row")).toString(),
                QPoint(record.value(QStringLiteral("x")).toInt(),
                    record.value(QStringLiteral("y")).toInt()),
                record.value(QStringLiteral("checked")).toBool() });
    }
    return byId.values();
}

} // namespace ProgramRecords
