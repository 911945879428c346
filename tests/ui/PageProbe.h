#pragma once

#include <QString>
#include <QStringList>

class InstalledEditorWidget;
class QComboBox;
class QToolButton;
class VersionDescWidget;

// Reads and works the application-management page as a user does, by object names, and reads the
// files that its flows change. The two calls that start a flow return when the flow has ended:
// give the ModalDriver its steps first.
class PageProbe
{
public:
    explicit PageProbe(InstalledEditorWidget* page);

    // The version labels of the rows, in list order.
    QStringList shownVersions() const;
    VersionDescWidget* row(const QString& versionLabel) const;
    // Row widgets that still exist, shown or waiting for their deferred deletion.
    int rowWidgetCount() const;
    QToolButton* installButton() const;
    QComboBox* installList() const;
    QStringList installListTexts() const;

    // Right-clicks the row, which opens its menu; false when no row shows the version.
    bool openMenu(const QString& versionLabel) const;
    // Pops up the install list and chooses the entry of that version text with the keyboard;
    // false when the list does not offer it.
    bool chooseToInstall(const QString& version) const;

    // The groups of an INI file as it is on disk.
    static QStringList registryGroups(const QString& iniPath);

private:
    InstalledEditorWidget* page;
};
