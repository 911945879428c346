#pragma once

#include <QGenericPlugin>

// A plugin that a test loads into the program it runs, so that it can click what a user clicks
// and see what the window shows, which the X server does not tell of a widget:
//
//     QT_PLUGIN_PATH=<folder holding generic/>
//     QT_QPA_GENERIC_PLUGINS=zarmot-widget-recorder:<file>
//
// Whenever one of the widgets that the tests click on the application page (the menu row's
// application button, a version row's pin and round button) or a row's pin picture is shown,
// hidden, moved, resized, painted or destroyed, a line is appended to the file: a JSON object
// with the widget's "id" (its address), "name" (object name), "row" (the version label of the
// row that holds it, else empty), "x" and "y" (where a click reaches it, in its window's
// coordinates), "shown", "checked" and, once it is destroyed, "gone". The latest line of an id
// tells how it stands.
class WidgetRecorderPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "WidgetRecorderPlugin.json")

public:
    QObject* create(const QString& key, const QString& recordFile) override;
};
