#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class ApplVersion;
class QSettings;
class TestHome;

// One uninstall entry as an installer writes it: the subkey (INI group) and its values. An
// empty value is left out of the group, as if the installer had not written it.
struct RegistryProduct
{
    QString subkey;
    QString displayName;
    QString appType;
    QString appName;
    QString appEdition;
    QString appVersion;
    QString editorPath;
    QString uninstallString;
};

// Writes the uninstall key of a TestHome's registry folder, the file
// <registry folder>/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/Uninstall.ini,
// the way installers and uninstallers on this platform do: each call reads the file as it is on
// disk, changes it through QSettings (UTF-8, Qt's quoting) and replaces it atomically. The
// writing functions return false when the file cannot be written; use them in QVERIFY.
//
//     TestHome home;
//     RegistryFixture registry(home);
//     QVERIFY(registry.add(RegistryFixture::editor(QStringLiteral("1.2.03"))));
class RegistryFixture
{
public:
    explicit RegistryFixture(const TestHome& home);
    // The uninstall key below a registry folder, such as the ZARMOT_REGISTRY_DIR of the home that
    // ZARMOT_LAUNCHER_TEST_MAIN made.
    explicit RegistryFixture(const QString& registryDir);

    QString filePath() const;

    // An entry like the platform's example: for editor("1.2.03") the subkey
    // "ZarmotEditor_1.2.03", DisplayName "Pelmar Zarmot Editor 1.2.03", AppType "editor",
    // AppName "Zarmot Editor 1.2", AppEdition "release", AppVersion "1.2.03", EditorPath
    // "/opt/pelmar/zarmot-editor-1.2.03/bin/zarmot-editor" and UninstallString
    // "/opt/pelmar/zarmot-editor-1.2.03/uninstall.sh". Another edition is appended to the subkey
    // and the folder ("ZarmotEditor_1.2.03_inhouse", "zarmot-editor-1.2.03-inhouse").
    static RegistryProduct editor(
        const QString& version, const QString& edition = QStringLiteral("release"));
    // The same for the launcher: "ZarmotLauncher_0.3.7", "Pelmar Zarmot Launcher 0.3.7",
    // AppName "Zarmot Launcher", "/opt/pelmar/zarmot-launcher-0.3.7/bin/zarmot-launcher".
    static RegistryProduct launcher(
        const QString& version, const QString& edition = QStringLiteral("release"));
    // launcher() or editor() of the version's number and edition, by its type.
    static RegistryProduct forVersion(const ApplVersion& version);

    // Adds the product's group, replacing a group of the same name.
    bool add(const RegistryProduct& product);
    // Removes a group; removing one that does not exist succeeds.
    bool remove(const QString& subkey);
    // Replaces the whole file by hand-written INI text (give it as UTF-8).
    bool writeRaw(const QByteArray& text);
    // Overwrites the file in place with the text and sets its modification time back, like an
    // installer that rewrites the file within one time stamp.
    bool rewriteKeepingTime(const QByteArray& text);
    // Removes the file: nothing is installed.
    bool clear();
    // clear(), then add() of each product in turn.
    bool replaceAll(const QList<RegistryProduct>& products);

    // The product as a hand-written group: "[subkey]" and one "Name=value" line per value,
    // unquoted.
    static QByteArray iniText(const RegistryProduct& product);
    // Shell commands that change the file as a stand-in installer or uninstaller does: append
    // the product's group (iniText), or take the subkey's group out.
    QByteArray registeringCommands(const RegistryProduct& product) const;
    QByteArray unregisteringCommands(const QString& subkey) const;

private:
    static RegistryProduct product(
        const QString& kind, const QString& name, const QString& version, const QString& edition);
    bool edit(const std::function<void(QSettings&)>& change);

    QString file;
};
