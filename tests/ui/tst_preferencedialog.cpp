/*
 * Checks the preference dialog by working its widgets as a user would and then looking at what
 * reached the launcher's settings, the log and the state file. One HTTP server, one launcher and
 * one styled parent window serve the whole run, while init() stores a fixed pair of settings and
 * opens a fresh dialog before each test and each data row. Tests that need other settings call
 * openDialog() again, which replaces that dialog. Widgets are found by object name, so renaming
 * one in the form stops the run with a fatal message.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScopedPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>

#include "core/ApplInfo.h"
#include "launcher/EditorLaunch.h"
#include "platform/PlatformFonts.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LauncherStart.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TestFiles.h"
#include "ui/PreferenceDialog.h"

class TestPreferenceDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithCurrentSettingsAndNoPendingChange_data();
    void opensWithCurrentSettingsAndNoPendingChange();
    void changeEnablesBothApplyButtons_data();
    void changeEnablesBothApplyButtons();
    void applyStoresBothSettings_data();
    void applyStoresBothSettings();
    void applyStoresListSettingBeforeLanguage();
    void applyWithoutSelectedLanguageKeepsStoredLanguage();
    void okWithoutPendingChangeClosesAtOnce_data();
    void okWithoutPendingChangeClosesAtOnce();
    void okWithPendingChangeAsks_data();
    void okWithPendingChangeAsks();
    void cancelAndCloseStoreNothing_data();
    void cancelAndCloseStoreNothing();
    void showsLauncherVersion();
    void withoutLauncherKeepsForm();
    void textsFitTheirPlaces_data();
    void textsFitTheirPlaces();

private:
    void openDialog(bool allowAllVersions, const QString& locale);
    template<typename T> T* child(const char* name) const;
    void click(const char* name) const;
    bool storedAllowAllVersions() const;
    QString storedLocale() const;
    bool applyEnabled() const;
    static int saveLines(const LauncherLog& log);

    LocalHttpServer server;
    // Stands in for the main window, whose style sheet the dialog inherits.
    QWidget mainWindow;
    // Declared after mainWindow, so it is destroyed first. The window is the dialog's parent, and
    // a parent destroyed first would delete the dialog that this pointer still owns.
    QScopedPointer<PreferenceDialog> dialog;
};

// The server is started before its addresses go into the update document that the launcher starts
// with. The version 0.4.12 passed here is the one showsLauncherVersion() expects in the label.
void TestPreferenceDialog::initTestCase()
{
    PlatformFonts::substituteWindowsFamilies();
    QVERIFY(server.start());
    QVERIFY(LauncherStart::initialize(testHome(), server,
        LauncherStart::updateDocument(QStringLiteral("1.0.0.1"), server.url("/news.htm"),
            QStringLiteral("1.0.0.1"), server.url("/howto.htm")),
        QStringLiteral("0.4.12")));
    QFile sheet(QStringLiteral(":/stylesheet/dark.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    // Set on the parent before the first dialog exists, so that textsFitTheirPlaces() measures the
    // texts with the fonts and paddings of the real sheet.
    mainWindow.setStyleSheet(QTextStream(&sheet).readAll());
}

void TestPreferenceDialog::init()
{
    // The base state that tests rely on without storing it themselves: the check box is off and
    // English, index 0, is selected.
    openDialog(false, QStringLiteral("en_US"));
}

void TestPreferenceDialog::cleanup()
{
    dialog.reset();
}

// The settings are stored before setLauncher(), because the form takes its values from the
// launcher at that point. On a second call within a test, reset() deletes the dialog opened by
// init(), and with it any change still pending there.
void TestPreferenceDialog::openDialog(bool allowAllVersions, const QString& locale)
{
    ProcessLauncher& launcher = *testLauncher();
    QVERIFY(EditorLaunch::setAllowAllVersions(launcher, allowAllVersions));
    QVERIFY(EditorLaunch::setLocale(launcher, locale));
    dialog.reset(new PreferenceDialog(&mainWindow));
    dialog->setLauncher(&launcher);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
}

// Ends the whole program when the name is unknown, so callers may use the result without a null
// check. The search goes through all levels below the dialog, which is why buttons on tabs that
// are not shown are found too.
template<typename T> T* TestPreferenceDialog::child(const char* name) const
{
    T* found = dialog->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Brings the button's tab to the front before clicking, since a user could not reach it otherwise.
// This needs the button to be a direct child of the tab page: setCurrentWidget() takes only a page
// of the tab widget.
void TestPreferenceDialog::click(const char* name) const
{
    auto* tabs = child<QTabWidget>("tabWidget");
    QToolButton* button = child<QToolButton>(name);
    tabs->setCurrentWidget(button->parentWidget());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Asks the launcher for the value, whereas storedLocale() reads it from the state sections of the
// test home.
bool TestPreferenceDialog::storedAllowAllVersions() const
{
    bool allow = false;
    EditorLaunch::getAllowAllVersions(*testLauncher(), allow);
    return allow;
}

QString TestPreferenceDialog::storedLocale() const
{
    return testHome().stateSections().value(QStringLiteral("locale")).toString();
}

// Returns one answer for both buttons, which must be enabled and disabled together because either
// of them applies the settings of both tabs. A difference is fatal, so every test that calls this
// checks the pairing as well.
bool TestPreferenceDialog::applyEnabled() const
{
    const bool application = child<QToolButton>("buttonApplyApplication")->isEnabled();
    const bool language = child<QToolButton>("buttonApply")->isEnabled();
    if (application != language)
        qFatal("the Apply buttons disagree");
    return application;
}

// Counts the successful saves in the log's new text. Callers create the LauncherLog right before
// the click they measure, after any saves made by openDialog() or an earlier Apply.
int TestPreferenceDialog::saveLines(const LauncherLog& log)
{
    return log.newText().count(
        QStringLiteral("EditorLaunch::saveSettings: ApplInfo file updated: "));
}

void TestPreferenceDialog::opensWithCurrentSettingsAndNoPendingChange_data()
{
    QTest::addColumn<bool>("allowAllVersions");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("languageIndex");

    QTest::newRow("English, current versions") << false << "en_US" << 0;
    QTest::newRow("Japanese, all versions") << true << "ja_JP" << 1;
    // With a locale that is not among the item data nothing is selected, which QComboBox reports
    // as index -1. The next row gets -1 as well, because "ja_jp" differs from the item's "ja_JP"
    // in case.
    QTest::newRow("a language not listed") << false << "fr_FR" << -1;
    QTest::newRow("case matters") << true << "ja_jp" << -1;
}

void TestPreferenceDialog::opensWithCurrentSettingsAndNoPendingChange()
{
    QFETCH(bool, allowAllVersions);
    QFETCH(QString, locale);
    QFETCH(int, languageIndex);
    openDialog(allowAllVersions, locale);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(child<QTabWidget>("tabWidget")->currentWidget()->objectName(),
        QStringLiteral("tabApplication"));
    QCOMPARE(child<QCheckBox>("checkBoxAllowAllVersions")->isChecked(), allowAllVersions);
    auto* languages = child<QComboBox>("comboLanguage");
    QCOMPARE(languages->count(), 2);
    QCOMPARE(languages->itemText(0), QStringLiteral("English"));
    QCOMPARE(languages->itemData(0).toString(), QStringLiteral("en_US"));
    QCOMPARE(languages->itemText(1), QStringLiteral("Japanese"));
    QCOMPARE(languages->itemData(1).toString(), QStringLiteral("ja_JP"));
    QCOMPARE(languages->currentIndex(), languageIndex);
    // Filling the form sets the check box and the language by program, and that must not count as
    // a change by the user.
    QVERIFY(!applyEnabled());
}

// Each row changes one control and leaves the other at its stored value, so that neither can hide
// a missing connection of the other.
void TestPreferenceDialog::changeEnablesBothApplyButtons_data()
{
    QTest::addColumn<bool>("toggleCheckBox");
    QTest::addColumn<int>("languageIndex");

    QTest::newRow("check box") << true << 0;
    QTest::newRow("language") << false << 1;
}

void TestPreferenceDialog::changeEnablesBothApplyButtons()
{
    QFETCH(bool, toggleCheckBox);
    QFETCH(int, languageIndex);
    if (toggleCheckBox)
        QTest::mouseClick(child<QCheckBox>("checkBoxAllowAllVersions"), Qt::LeftButton);
    // In the check box row the index is already 0, so this call changes nothing and the box alone
    // has to enable the buttons.
    child<QComboBox>("comboLanguage")->setCurrentIndex(languageIndex);
    QVERIFY(applyEnabled());
    // Changing the tab is no change.
    openDialog(false, QStringLiteral("en_US"));
    // Done on a new dialog, because the one above already has a pending change. Index 2 is the
    // version tab.
    child<QTabWidget>("tabWidget")->setCurrentIndex(2);
    QVERIFY(!applyEnabled());
}

void TestPreferenceDialog::applyStoresBothSettings_data()
{
    QTest::addColumn<QString>("applyButton");

    QTest::newRow("on the application tab") << "buttonApplyApplication";
    QTest::newRow("on the language tab") << "buttonApply";
}

// Changes a setting on each of two tabs and presses one Apply button; whichever it is, both
// settings must be stored.
void TestPreferenceDialog::applyStoresBothSettings()
{
    QFETCH(QString, applyButton);
    QTest::mouseClick(child<QCheckBox>("checkBoxAllowAllVersions"), Qt::LeftButton);
    child<QComboBox>("comboLanguage")->setCurrentIndex(1);
    // Moving the controls alone stores nothing; the old language stays until Apply.
    QCOMPARE(storedLocale(), QStringLiteral("en_US"));
    const LauncherLog log;
    click(applyButton.toLatin1().constData());
    QVERIFY(storedAllowAllVersions());
    QCOMPARE(storedLocale(), QStringLiteral("ja_JP"));
    // Each of the two settings saves the state file.
    QCOMPARE(saveLines(log), 2);
    QVERIFY(!applyEnabled());
    QVERIFY(dialog->isVisible());
}

// Proves the order of the two saves by letting the second one fail. Were the language saved first,
// the state file would not end up with the new list setting and the old language.
void TestPreferenceDialog::applyStoresListSettingBeforeLanguage()
{
    // From a language that the list does not hold to a longer one: the save of the list
    // setting writes the old language, the save of the language three bytes more.
    openDialog(false, QStringLiteral("fr"));
    QTest::mouseClick(child<QCheckBox>("checkBoxAllowAllVersions"), Qt::LeftButton);
    child<QComboBox>("comboLanguage")->setCurrentIndex(1);
    ApplInfo* state = testLauncher()->getApplInfo();
    const qint64 sizeWithOldLanguage = TestFiles::read(testHome().stateFile()).size();
    // Emptied so that the texts checked below can only come from this Apply.
    state->message.clear();
    state->errorMessage.clear();
    {
        // A file-size limit between the two lets only the first save through, whichever it is.
        const FileSizeLimit limit(sizeWithOldLanguage + 1);
        QVERIFY(limit.isActive());
        click("buttonApplyApplication");
    }
    QVERIFY2(state->message.startsWith(QStringLiteral("ApplInfo file updated: ")),
        qPrintable(state->message));
    QVERIFY2(state->errorMessage.startsWith(QStringLiteral("Failed to update ApplInfo file: ")),
        qPrintable(state->errorMessage));
    // The failed save must leave the file as the first save wrote it, still readable and with the
    // old language.
    QCOMPARE(storedLocale(), QStringLiteral("fr"));
    QVERIFY(storedAllowAllVersions());
}

// With no language selected, Apply must store the check box and leave the language alone, not
// overwrite it with the empty data of index -1. The locale is compared both in the state sections
// and through the launcher.
void TestPreferenceDialog::applyWithoutSelectedLanguageKeepsStoredLanguage()
{
    openDialog(false, QStringLiteral("fr_FR"));
    QTest::mouseClick(child<QCheckBox>("checkBoxAllowAllVersions"), Qt::LeftButton);
    click("buttonApply");
    QVERIFY(storedAllowAllVersions());
    QCOMPARE(storedLocale(), QStringLiteral("fr_FR"));
    QString locale;
    EditorLaunch::getLocale(*testLauncher(), locale);
    QCOMPARE(locale, QStringLiteral("fr_FR"));
    QVERIFY(!applyEnabled());
}

void TestPreferenceDialog::okWithoutPendingChangeClosesAtOnce_data()
{
    QTest::addColumn<QString>("okButton");

    QTest::newRow("application tab") << "buttonOKApplication";
    QTest::newRow("language tab") << "buttonOK";
    QTest::newRow("version tab") << "buttonOKVersion";
}

void TestPreferenceDialog::okWithoutPendingChangeClosesAtOnce()
{
    QFETCH(QString, okButton);
    // Ready with an answer although no question is expected: a box that did appear would be
    // counted here and would not leave the test waiting for a user.
    MessageBoxAnswerer answerer(QMessageBox::Yes);
    const LauncherLog log;
    click(okButton.toLatin1().constData());
    QCOMPARE(answerer.count(), 0);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(saveLines(log), 0);
}

// The version tab has no setting of its own, but its OK button must still ask about changes made
// on the other tabs.
void TestPreferenceDialog::okWithPendingChangeAsks_data()
{
    QTest::addColumn<QString>("okButton");
    QTest::addColumn<int>("answer");

    QTest::newRow("no keeps the dialog") << "buttonOKApplication" << int(QMessageBox::No);
    QTest::newRow("yes stores and closes") << "buttonOK" << int(QMessageBox::Yes);
    QTest::newRow("yes from the version tab") << "buttonOKVersion" << int(QMessageBox::Yes);
}

// For No the dialog stays open with its change pending and the stored values remain false and
// en_US. For Yes the dialog closes, the Apply buttons are disabled and true and ja_JP are stored.
// The checks after the click therefore hang on the one flag.
void TestPreferenceDialog::okWithPendingChangeAsks()
{
    QFETCH(QString, okButton);
    QFETCH(int, answer);
    const bool yes = answer == QMessageBox::Yes;
    QTest::mouseClick(child<QCheckBox>("checkBoxAllowAllVersions"), Qt::LeftButton);
    child<QComboBox>("comboLanguage")->setCurrentIndex(1);
    MessageBoxAnswerer answerer(static_cast<QMessageBox::StandardButton>(answer));
    click(okButton.toLatin1().constData());
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Confirm"));
    QCOMPARE(answerer.last().text, QStringLiteral("Are you sure to change the preferences?"));
    QCOMPARE(answerer.last().icon, QMessageBox::Question);
    QCOMPARE(dialog->isVisible(), !yes);
    QCOMPARE(applyEnabled(), !yes);
    QCOMPARE(storedAllowAllVersions(), yes);
    QCOMPARE(storedLocale(), yes ? QStringLiteral("ja_JP") : QStringLiteral("en_US"));
    // Looked at only after Yes, because after No the dialog has not finished and has no result
    // yet.
    if (yes)
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestPreferenceDialog::cancelAndCloseStoreNothing_data()
{
    QTest::addColumn<QString>("cancelButton"); // empty: the window's close button
    QTest::addColumn<bool>("appliedBefore");

    QTest::newRow("cancel on the application tab") << "buttonCancelApplication" << false;
    QTest::newRow("cancel on the language tab") << "buttonCancel" << false;
    QTest::newRow("window closed") << "" << false;
    QTest::newRow("apply, change, cancel") << "buttonCancel" << true;
    QTest::newRow("apply, change, close") << "" << true;
}

void TestPreferenceDialog::cancelAndCloseStoreNothing()
{
    QFETCH(QString, cancelButton);
    QFETCH(bool, appliedBefore);
    auto* checkBox = child<QCheckBox>("checkBoxAllowAllVersions");
    auto* languages = child<QComboBox>("comboLanguage");
    // The first click and Apply store true, and the click after this block turns the box off
    // again. Cancelling drops only that second change, so the stored value must equal
    // appliedBefore in every row.
    if (appliedBefore) {
        QTest::mouseClick(checkBox, Qt::LeftButton);
        click("buttonApplyApplication");
    }
    QTest::mouseClick(checkBox, Qt::LeftButton);
    languages->setCurrentIndex(1);
    // Made after the optional Apply, whose two saves would otherwise be counted below.
    const LauncherLog log;
    MessageBoxAnswerer answerer(QMessageBox::Yes);
    if (cancelButton.isEmpty())
        dialog->close();
    else
        click(cancelButton.toLatin1().constData());
    QCOMPARE(answerer.count(), 0);
    QVERIFY(!dialog->isVisible());
    // Closing the window ends a QDialog through reject(), so both ways out give the same result.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(saveLines(log), 0);
    QCOMPARE(storedAllowAllVersions(), appliedBefore);
    QCOMPARE(storedLocale(), QStringLiteral("en_US"));
}

void TestPreferenceDialog::showsLauncherVersion()
{
    QCOMPARE(
        child<QLabel>("labelVersionInfo")->text(), QStringLiteral("Pelmar Zarmot Version 0.4.12"));
}

// A null launcher leaves the form as it was built: the language list is empty and Apply is
// enabled, whereas a dialog with a launcher opens with Apply disabled.
void TestPreferenceDialog::withoutLauncherKeepsForm()
{
    PreferenceDialog bare;
    bare.setLauncher(nullptr);
    QCOMPARE(bare.findChild<QComboBox*>(QStringLiteral("comboLanguage"))->count(), 0);
    QVERIFY(bare.findChild<QToolButton*>(QStringLiteral("buttonApply"))->isEnabled());
    bare.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bare));
    // Nothing is connected: OK does not close it.
    QTest::mouseClick(
        bare.findChild<QToolButton*>(QStringLiteral("buttonOKApplication")), Qt::LeftButton);
    QVERIFY(bare.isVisible());
}

void TestPreferenceDialog::textsFitTheirPlaces_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("application") << 0;
    QTest::newRow("language") << 1;
    QTest::newRow("version") << 2;
}

// The texts are measured in the shown dialog, because only there do the widgets have their final
// fonts and sizes. Each direct child must lie within its page and be at least as large as its
// content asks for.
void TestPreferenceDialog::textsFitTheirPlaces()
{
    QFETCH(int, tab);
    auto* tabs = child<QTabWidget>("tabWidget");
    tabs->setCurrentIndex(tab);
    QCOMPARE(dialog->size(), QSize(390, 210));
    QWidget* page = tabs->currentWidget();
    for (QWidget* each : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = each->objectName();
        QVERIFY2(page->rect().contains(each->geometry()), qPrintable(name + " leaves its tab"));
        auto* label = qobject_cast<QLabel*>(each);
        // The size hint of a word-wrapped label does not assume the label's actual width, so the
        // label is asked how high it gets at that width. Other widgets keep their text on the
        // lines it has, and their size hint tells the space needed.
        const QSize needed = label && label->wordWrap()
            ? QSize(each->width(), label->heightForWidth(each->width()))
            : each->sizeHint();
        QVERIFY2(needed.width() <= each->width() && needed.height() <= each->height(),
            qPrintable(QStringLiteral("%1 needs %2x%3, has %4x%5")
                           .arg(name)
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(each->width())
                           .arg(each->height())));
    }
    // A tab that sticks out of the bar would be cut off or need scroll buttons.
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        QVERIFY(bar->rect().contains(bar->tabRect(i)));
}

ZARMOT_LAUNCHER_TEST_MAIN(TestPreferenceDialog)
#include "tst_preferencedialog.moc"
