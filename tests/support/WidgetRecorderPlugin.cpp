/*
 * Watches the events of the whole application and appends a JSON line to a file for each relevant
 * one on a widget with a listed name. create() installs the filter on the application object;
 * eventFilter() selects by event type, then by object name, and record() gathers the widget's
 * state for write(). Destruction is reported through the destroyed signal instead of an event. The
 * filter lets each event pass, so the program goes on as without it.
 */
#include "WidgetRecorderPlugin.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace {
const QSet<QString> RecordedNames { QStringLiteral("buttonAppl"), QStringLiteral("pinIcon"),
    QStringLiteral("pinIconView"), QStringLiteral("radioDefaultEditor") };
// A change of the checked state has no entry of its own here; the repaint that it causes brings
// the new state into the file.
const QSet<QEvent::Type> RecordedEvents { QEvent::Show, QEvent::Hide, QEvent::Move, QEvent::Resize,
    QEvent::Paint };

// The version label of the row that holds the widget.
QString rowOf(const QWidget* widget)
{
    // The walk starts at the widget itself and climbs through its parents. The text is empty both
    // outside a row and in a row without the label.
    for (const QWidget* parent = widget; parent; parent = parent->parentWidget()) {
        if (parent->objectName() == QLatin1String("VersionDescWidget")) {
            const auto* label = parent->findChild<QLabel*>(QStringLiteral("labelApplVersion"));
            return label ? label->text() : QString();
        }
    }
    return QString();
}

// A radio button takes clicks on its indicator only when it has no text.
QPoint clickPoint(const QWidget* widget)
{
    // Other widgets are clicked at the centre of their whole area. For a radio button the style
    // tells where the indicator lies, so the point follows the style in use.
    QRect area = widget->rect();
    if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        area = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    }
    return widget->mapTo(widget->window(), area.center());
}

QString idOf(const QObject* object)
{
    return QString::number(reinterpret_cast<quintptr>(object), 16);
}

class WidgetRecorder : public QObject
{
public:
    explicit WidgetRecorder(const QString& path)
        : path(path)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type first: other events reach objects still under construction, whose class a
        // cast cannot tell yet.
        if (!RecordedEvents.contains(event->type()) || !watched->isWidgetType())
            return false;
        // isWidgetType() was checked above, which makes this static_cast valid.
        auto* widget = static_cast<QWidget*>(watched);
        if (RecordedNames.contains(widget->objectName()))
            record(widget);
        return false;
    }

private:
    void record(QWidget* widget)
    {
        const QString id = idOf(widget);
        if (!seen.contains(id)) {
            seen.insert(id);
            // The lambda captures the id by value and does not use the widget: when destroyed is
            // emitted, the QWidget part of the object has already been torn down.
            connect(widget, &QObject::destroyed, this, [this, id] {
                write(
                    QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("gone"), true } });
            });
        }
        // This is null for a widget that is not a button, such as a label, and "checked" is then
        // written as false.
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        const QPoint at = clickPoint(widget);
        write(QJsonObject { { QStringLiteral("id"), id },
            { QStringLiteral("name"), widget->objectName() },
            { QStringLiteral("row"), rowOf(widget) }, { QStringLiteral("x"), at.x() },
            { QStringLiteral("y"), at.y() }, { QStringLiteral("shown"), widget->isVisible() },
            { QStringLiteral("checked"), button && button->isChecked() } });
    }

    void write(const QJsonObject& line) const
    {
        // The file is opened for each line and closed on return, so a reader gets the line while
        // the program still runs. Compact JSON has no line breaks, which keeps one object to a
        // line. When the file cannot be opened, the line is dropped.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }

    QString path;
    QSet<QString> seen;
};
} // namespace

QObject* WidgetRecorderPlugin::create(const QString& key, const QString& recordFile)
{
    if (key != QLatin1String("zarmot-widget-recorder") || recordFile.isEmpty())
        return nullptr;
    // The application deletes the plugins' objects when it ends.
    auto* recorder = new WidgetRecorder(recordFile);
    // A filter on the application object sees the events of the objects in its thread before they
    // do, so widgets created later need no registration.
    QCoreApplication::instance()->installEventFilter(recorder);
    return recorder;
}
