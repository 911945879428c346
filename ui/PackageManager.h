#pragma once

#include <QObject>
#include <QString>

#include "core/EditorInfo.h"

class ProcessLauncher;
class QWidget;

// The install, update, uninstall, history, default and pin flows of one editor version. Each
// flow asks the user through modal boxes and dialogs on the owning widget and ends with the
// signal on which the pages rebuild their lists.
class PackageManager : public QObject
{
    Q_OBJECT

public:
    explicit PackageManager(QWidget* parent);

    void setLauncher(ProcessLauncher* launcher);
    void setEditorInfo(const EditorInfo& version);
    bool isDefault() const;
    bool isPinned() const;
    void setDefault(bool on);
    void setPinned(bool on);
    void installEditor(const QString& version);
    void updateEditor();
    void uninstallEditor();
    void showHistory();
    // 1 when the dialog was accepted, 0 when it was rejected.
    int showHistoryDialog(int mode, const QString& applName, const QString& versionLabel);

private:
    // The blocking network test; false after its log line and its "error" box.
    bool isNetworkAvailable(const QString& logLine, const QString& text);
    // What the install and update flows share: the download information of the offered version,
    // the history dialog in the mode, then the installer, downloaded and waited for. True when
    // the installer was started; the name and label are the offered version's.
    bool installRelease(int mode, const QString& version, QString& applName, QString& versionLabel);
    // Downloads the installer and waits for it; true when it was started.
    bool runInstaller(const QString& url, const QString& fileName);
    // The installed entry of the own type and edition with that version text, else empty.
    EditorInfo installedVersion(const QString& number) const;
    // Hands the own version's default and pin to the installed version that replaced it, or,
    // given an empty one, drops them: the own version was removed.
    void passChoicesTo(const EditorInfo& replacement);
    // A question box "Confirm"; every answer but No confirms.
    bool confirm(const QString& text);
    void showCritical(const QString& title, const QString& text);
    QString installerUrl(const QString& downloadUrl) const;

    QWidget* parentWidget;
    ProcessLauncher* launcher = nullptr;
    EditorInfo version;
};
