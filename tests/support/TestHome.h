#pragma once

#include <QString>
#include <QTemporaryDir>

// A private home for one test: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and the
// registry folder all point into a temporary folder that disappears with the object.
class TestHome
{
public:
    TestHome();
    ~TestHome();

    bool isValid() const { return dir.isValid(); }
    QString path() const { return dir.path(); }
    // GenericDataLocation of this home.
    QString dataHome() const;
    // The launcher's own data folder and the maker's folder.
    QString launcherFolder() const;
    QString makerFolder() const;
    QString registryDir() const;

private:
    QTemporaryDir dir;
    QByteArray savedVariables[5];
};
