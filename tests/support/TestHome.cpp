/*
 * Points the environment at a temporary folder and works out where the launcher's files lie below
 * it. The path functions only build names from that folder, without reading the environment back,
 * so they must agree with the variables set in the constructor.
 */
#include "TestHome.h"

#include <QDir>
#include <QJsonDocument>

#include "TestFiles.h"

// The old values are captured before the body changes them. As saved is declared after dir, it is
// destroyed first: the variables are restored before the folder is removed.
TestHome::TestHome()
    : saved({ "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "ZARMOT_REGISTRY_DIR" })
{
    const QString root = dir.path();
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/.cache")));
    qputenv("ZARMOT_REGISTRY_DIR", QFile::encodeName(registryDir()));
    // Only the data folder is made here; the registry, launcher, configuration and cache folders
    // do not exist yet.
    QDir().mkpath(dataHome());
}

QString TestHome::dataHome() const
{
    return dir.path() + QStringLiteral("/.local/share");
}

QString TestHome::launcherFolder() const
{
    return dataHome() + QStringLiteral("/Pelmar/ZarmotLauncher");
}

QString TestHome::makerFolder() const
{
    return dataHome() + QStringLiteral("/Pelmar");
}

QString TestHome::registryDir() const
{
    return dir.path() + QStringLiteral("/registry");
}

QString TestHome::stateFile() const
{
    return launcherFolder() + QStringLiteral("/ZarmotManager.json");
}

QString TestHome::catalogueFile() const
{
    return makerFolder() + QStringLiteral("/ZarmotApplications.json");
}

QString TestHome::offlineIndexFile() const
{
    return launcherFolder() + QStringLiteral("/OfflineFiles.json");
}

QJsonObject TestHome::stateSections() const
{
    // A missing file, broken JSON or an absent key each turns into an empty object along this
    // chain, so callers cannot tell these cases apart.
    return QJsonDocument::fromJson(TestFiles::read(stateFile()))
        .object()
        .value(QStringLiteral("1.0.0"))
        .toObject();
}
