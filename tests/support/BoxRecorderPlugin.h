#pragma once

#include <QGenericPlugin>

// A plugin that a test loads into the program it runs, so that it can read what the program's
// message boxes say, which their windows do not tell from outside:
//
//     QT_PLUGIN_PATH=<folder holding generic/>
//     QT_QPA_GENERIC_PLUGINS=zarmot-box-recorder:<file>
//
// Every message box that is shown appends one line to the file: a JSON object with its "title"
// and "text". The boxes themselves are left to the test to answer.
class BoxRecorderPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "BoxRecorderPlugin.json")

public:
    QObject* create(const QString& key, const QString& recordFile) override;
};
