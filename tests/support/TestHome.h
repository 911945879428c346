#pragma once

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include "tests/support/SavedEnvironment.h"

// A private home for one test: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and the
// registry folder all point into a temporary folder that disappears with the object.
class TestHome
{
public:
    TestHome();

    bool isValid() const { return dir.isValid(); }
    QString path() const { return dir.path(); }
    // GenericDataLocation of this home.
    QString dataHome() const;
    // The launcher's own data folder and the maker's folder.
    QString launcherFolder() const;
    QString makerFolder() const;
    QString registryDir() const;
    // The launcher's files in this home: the state file, the catalogue and the index of the
    // offline copies.
    QString stateFile() const;
    QString catalogueFile() const;
    QString offlineIndexFile() const;
    // The sections of the state file as it is on disk: the object under its format key "1.0.0";
    // empty when there is none.
    QJsonObject stateSections() const;

private:
    QTemporaryDir dir;
    SavedEnvironment saved;
};
