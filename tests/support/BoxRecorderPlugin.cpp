/*
 * When Qt asks for the right key with a file name, a filter on the whole application is installed
 * that sees each message box's show event and appends the box's title and text to that file.
 */
#include "BoxRecorderPlugin.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

namespace {
class BoxRecorder : public QObject
{
public:
    explicit BoxRecorder(const QString& path)
        : path(path)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show)
            record(*box);
        // False lets the event go on, so the box still appears.
        return false;
    }

private:
    void record(const QMessageBox& box) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QJsonObject shown { { QStringLiteral("title"), box.windowTitle() },
            { QStringLiteral("text"), box.text() } };
        // The file closes when this function returns, so the line can be read while the box is
        // still open.
        file.write(QJsonDocument(shown).toJson(QJsonDocument::Compact) + '\n');
    }

    QString path;
};
} // namespace

QObject* BoxRecorderPlugin::create(const QString& key, const QString& recordFile)
{
    if (key != QLatin1String("zarmot-box-recorder") || recordFile.isEmpty())
        return nullptr;
    // The application deletes the plugins' objects when it ends.
    auto* recorder = new BoxRecorder(recordFile);
    QCoreApplication::instance()->installEventFilter(recorder);
    return recorder;
}
