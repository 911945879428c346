#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <limits>

#include "core/ApplInfo.h"
#include "launcher/ApplUpdater.h"
#include "launcher/ProcessLauncher.h"
#include "tests/support/LauncherStart.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/UpdateSite.h"
#include "ui/DownloadDialog.h"

class TestDownloadDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void failedDownloadStaysOpenAsFailure_data();
    void failedDownloadStaysOpenAsFailure();
    void scalesLargeSizesIntoBar_data();
    void scalesLargeSizesIntoBar();

private:
    QString downloads() const { return QDir::homePath() + QStringLiteral("/Downloads"); }
    QMap<QString, QByteArray> downloadedContents() const;

    ProcessLauncher* launcher = testLauncher();
    UpdateSite site;
};

ZARMOT_LAUNCHER_TEST_MAIN(TestDownloadDialog)

namespace {
const QString Broken = QStringLiteral("Broken.sh");
const QString Untrusted = QStringLiteral("Untrusted.sh");
const QString Stalled = QStringLiteral("Stalled.sh");
} // namespace

void TestDownloadDialog::initTestCase()
{
    QVERIFY(site.start());
    QVERIFY(site.addInstaller(Untrusted, StandInProgram::script("exit 0"),
        UpdateSite::Delivery::AtOnce, UpdateSite::Signature::Untrusted));
    QVERIFY(
        site.addInstaller(Stalled, StandInProgram::script("exit 0"), UpdateSite::Delivery::Never));
    site.server().serve(UpdateSite::installerPath(Broken), 500, "Something broke");
    QVERIFY(LauncherStart::initialize(testHome()));
}

void TestDownloadDialog::cleanup()
{
    // The failure test shortens this timeout on the shared launcher, so it is raised again before
    // the next row.
    launcher->getApplUpdater()->setStallTimeout(60000);
    // Removes the whole folder below the home path, so the home must be the test's own by the time
    // this runs.
    QDir(downloads()).removeRecursively();
}

QMap<QString, QByteArray> TestDownloadDialog::downloadedContents() const
{
    QMap<QString, QByteArray> contents;
    // Hidden files are listed too, so a partial download left under a dot name would show up in
    // the comparison. A missing folder gives an empty map.
    for (const QString& name :
        QDir(downloads()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        contents.insert(name, TestFiles::read(downloads() + QLatin1Char('/') + name));
    return contents;
}

void TestDownloadDialog::failedDownloadStaysOpenAsFailure_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("failureTexts");
    // The order matters: entries 0 to 2 are the dialog's window title, caption and button text,
    // entry 3 is the title of the message box.
    const QStringList english { "Download failed", "The download failed.", "Close", "Error" };
    const QStringList japanese { "ダウンロード失敗", "ダウンロードに失敗しました。", "閉じる",
        "エラー" };
    for (const QString& name : { Broken, Untrusted, Stalled }) {
        QTest::addRow("%s, English", qPrintable(name)) << name << "en_US" << english;
        QTest::addRow("%s, Japanese", qPrintable(name)) << name << "ja_JP" << japanese;
    }
}

void TestDownloadDialog::failedDownloadStaysOpenAsFailure()
{
    QFETCH(QString, fileName);
    QFETCH(QString, language);
    QFETCH(QStringList, failureTexts);
    QTranslator translator;
    // The English texts need no translator. For Japanese it must be installed before the dialog is
    // built, and its destructor takes it out again should a check return early.
    if (language != QLatin1String("en_US")) {
        QVERIFY(translator.load(QStringLiteral(":/i18n/launcherapp_") + language));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    // A file and a signature with the download's names are already there. A failed download must
    // neither replace nor remove them.
    const QMap<QString, QByteArray> former { { fileName, "the user's own file" },
        { fileName + QStringLiteral(".sig"), QByteArray(64, 's') } };
    for (auto it = former.cbegin(); it != former.cend(); ++it)
        QVERIFY(TestFiles::write(downloads() + QLatin1Char('/') + it.key(), it.value()));
    // Keeps the wait short in the row whose installer never arrives.
    launcher->getApplUpdater()->setStallTimeout(300);

    MessageBoxAnswerer answerer;
    QStringList shown;
    // Starts as true, and the texts start empty, so the checks at the end fail if the driver step
    // never ran.
    bool barShown = true;
    ModalDriver driver;
    // After the box the dialog is still there, telling of the failure, until it is closed.
    driver.then([&](QWidget* top) {
        if (!top->inherits("DownloadDialog") || answerer.count() == 0)
            return false;
        shown = QStringList { top->windowTitle(),
            top->findChild<QLabel*>(QStringLiteral("captionLabel"))->text(),
            top->findChild<QToolButton*>(QStringLiteral("cancelButton"))->text() };
        barShown = top->findChild<QProgressBar*>(QStringLiteral("progressBar"))->isVisible();
        // The click is queued so that this step returns before the dialog closes.
        QTimer::singleShot(0, top, [top] {
            QTest::mouseClick(
                top->findChild<QToolButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        return true;
    });
    DownloadDialog dialog(true);
    dialog.setLauncher(launcher);
    // Starting succeeds even in the rows that fail; the outcome is handled while exec() runs the
    // event loop.
    QVERIFY(
        dialog.startDownload(launcher->getApplInfo()->getUrl(QStringLiteral("editor_installer_web"),
                                 UpdateSite::installerPath(fileName)),
            fileName));
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().icon, QMessageBox::Critical);
    QCOMPARE(answerer.last().title, failureTexts.at(3));
    QCOMPARE(answerer.last().text, launcher->getApplUpdater()->errorMessage);
    QVERIFY2(answerer.last().text.contains(fileName), qPrintable(answerer.last().text));
    QCOMPARE(shown, failureTexts.mid(0, 3));
    QVERIFY(!barShown);
    QCOMPARE(downloadedContents(), former);
}

void TestDownloadDialog::scalesLargeSizesIntoBar_data()
{
    QTest::addColumn<qlonglong>("read");
    QTest::addColumn<qlonglong>("total");
    const qlonglong gib = 1024LL * 1024 * 1024;
    QTest::newRow("small") << 500LL << 2000LL;
    QTest::newRow("at the int limit") << 1000LL << qlonglong(std::numeric_limits<int>::max());
    QTest::newRow("just past the int limit") << (1LL << 31) - 5 << (1LL << 31);
    // The total is 4294967299 and a third of it 1431655766. Cut down to 32 bits the total would be
    // 3, so a plain cast to int cannot pass this row.
    QTest::newRow("4 GiB and a bit, a third read") << (4 * gib + 3) / 3 << 4 * gib + 3;
    QTest::newRow("5 GiB, all read") << 5 * gib << 5 * gib;
    QTest::newRow("a terabyte, half read") << 512 * gib << 1024 * gib;
}

void TestDownloadDialog::scalesLargeSizesIntoBar()
{
    QFETCH(qlonglong, read);
    QFETCH(qlonglong, total);
    DownloadDialog dialog(true);
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    dialog.updateProgress(read, total);
    // The maximum is a divisor below, and a progress bar whose range is 0 to 0 shows a busy
    // indicator instead of a share.
    QVERIFY(bar->maximum() > 0);
    QVERIFY(bar->value() >= 0 && bar->value() <= bar->maximum());
    // The bar shows the same share as the sizes, to within one of its steps.
    const double shown = double(bar->value()) / bar->maximum();
    QVERIFY2(qAbs(shown - double(read) / total) <= 1.0 / bar->maximum() + 1e-9,
        qPrintable(QStringLiteral("%1 of %2").arg(bar->value()).arg(bar->maximum())));
    // A total that fits an int must be used unscaled: 500 of 2000 gives a maximum of 2000.
    if (total <= std::numeric_limits<int>::max())
        QCOMPARE(qlonglong(bar->maximum()), total);
    if (read == total)
        QCOMPARE(bar->value(), bar->maximum());
}

#include "tst_downloaddialog.moc"
