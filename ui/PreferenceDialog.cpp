#include "PreferenceDialog.h"
#include "ui_PreferenceDialog.h"

#include <QCloseEvent>
#include <QMessageBox>

#include "launcher/EditorLaunch.h"
#include "launcher/ProcessLauncher.h"

PreferenceDialog::PreferenceDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::PreferenceDialog)
{
    ui->setupUi(this);
}

PreferenceDialog::~PreferenceDialog()
{
    delete ui;
}

void PreferenceDialog::setLauncher(ProcessLauncher* launcher)
{
    if (!launcher)
        return;
    this->launcher = launcher;
    // Meant to run once per dialog: a second pass would connect every slot again, so that one
    // click runs it twice, and would append the languages again.
    connectSignals();
    bool allowAllVersions = false;
    EditorLaunch::getAllowAllVersions(*launcher, allowAllVersions);
    ui->checkBoxAllowAllVersions->setChecked(allowAllVersions);
    loadLanguages();
    showLauncherVersion();
    // Filling the controls above has signalled changes; the dialog opens with none pending.
    setChangePending(false);
}

void PreferenceDialog::connectSignals()
{
    connect(ui->buttonOKApplication, SIGNAL(clicked()), this, SLOT(okClicked()));
    connect(ui->buttonOK, SIGNAL(clicked()), this, SLOT(okClicked()));
    connect(ui->buttonOKVersion, SIGNAL(clicked()), this, SLOT(okClicked()));
    connect(ui->buttonCancelApplication, SIGNAL(clicked()), this, SLOT(cancelClicked()));
    connect(ui->buttonCancel, SIGNAL(clicked()), this, SLOT(cancelClicked()));
    connect(ui->buttonApplyApplication, SIGNAL(clicked()), this, SLOT(applyClicked()));
    connect(ui->buttonApply, SIGNAL(clicked()), this, SLOT(applyClicked()));
    connect(
        ui->checkBoxAllowAllVersions, SIGNAL(stateChanged(int)), this, SLOT(currentTabChanged()));
    connect(ui->comboLanguage, SIGNAL(currentIndexChanged(int)), this, SLOT(currentTabChanged()));
}

void PreferenceDialog::loadLanguages()
{
    ui->comboLanguage->addItem(tr("English"), QStringLiteral("en_US"));
    ui->comboLanguage->addItem(tr("Japanese"), QStringLiteral("ja_JP"));
    QString locale;
    EditorLaunch::getLocale(*launcher, locale);
    // findData matches the locale code stored with the entry, not the translated name. "ja_JP"
    // selects the Japanese entry; a code that is not listed gives -1, which clears the selection.
    ui->comboLanguage->setCurrentIndex(ui->comboLanguage->findData(locale));
}

void PreferenceDialog::showLauncherVersion()
{
    QString name;
    QString version;
    EditorLaunch::getLauncherInfo(*launcher, name, version);
    ui->labelVersionInfo->setText(tr("Pelmar Zarmot Version %1").arg(version));
}

void PreferenceDialog::okClicked()
{
    if (!isChangePending()) {
        accept();
        return;
    }
    // Only OK asks before storing; Apply stores at once.
    const QMessageBox::StandardButton answer
        = QMessageBox::question(this, tr("Confirm"), tr("Are you sure to change the preferences?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // Escape also answers No here. The dialog stays open with the edits still pending.
    if (answer == QMessageBox::No)
        return;
    if (!applyClicked())
        return;
    accept();
}

void PreferenceDialog::cancelClicked()
{
    reject();
}

// Stores from both controls whichever OK or Apply button called it, even when only one of them was
// edited.
bool PreferenceDialog::applyClicked()
{
    EditorLaunch::setAllowAllVersions(*launcher, ui->checkBoxAllowAllVersions->isChecked());
    // A stored language that the list does not offer selects no entry; it is kept as it is
    // rather than replaced by an empty one.
    if (ui->comboLanguage->currentIndex() >= 0)
        EditorLaunch::setLocale(*launcher, ui->comboLanguage->currentData().toString());
    setChangePending(false);
    return true;
}

// Runs on a change of the check box or the language, not of a tab. Setting a control back to its
// old value still leaves the change pending.
void PreferenceDialog::currentTabChanged()
{
    setChangePending(true);
}

void PreferenceDialog::closeEvent(QCloseEvent* event)
{
    // Closing the window counts as Cancel: pending edits are dropped without a question.
    reject();
    event->accept();
}

bool PreferenceDialog::isChangePending() const
{
    return ui->buttonApplyApplication->isEnabled() || ui->buttonApply->isEnabled();
}

void PreferenceDialog::setChangePending(bool pending)
{
    ui->buttonApplyApplication->setEnabled(pending);
    ui->buttonApply->setEnabled(pending);
}
