#include "HomeForm.h"

#include "core/ProcessLauncher.h"
#include "core/TimerStopper.h"

HomeForm::HomeForm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeForm"));
    setWindowTitle(tr("Zarmot Launcher"));
    resize(854, 593);
    setMinimumSize(854, 593);
}

HomeForm::~HomeForm() = default;

void HomeForm::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    launcher->refreshUpdateInfo();
    connectSignals();
    launcher->getTimer().start(300000);
    launcher->getRefreshNotifier().restart();
}

void HomeForm::connectSignals()
{
    connect(&launcher->getTimer(), SIGNAL(timeout()), this, SLOT(fireUpdate()));
}

void HomeForm::buttonClicked(QString message)
{
    TimerStopper stopper(&launcher->getRefreshNotifier());
    if (message == QLatin1String("Refresh"))
        launcher->refreshUpdateInfo();
}

void HomeForm::fireUpdate()
{
    if (!launcher->getRefreshNotifier().isExpired())
        return;
    buttonClicked(QStringLiteral("Refresh"));
    launcher->getRefreshNotifier().restart();
}
