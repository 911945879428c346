#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMap>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "core/ApplInfo.h"
#include "core/ScreenInfo.h"
#include "launcher/ProcessLauncher.h"
#include "tests/support/LauncherStart.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ProjectFileMaker.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UpdateDocumentMaker.h"
#include "ui/ApplLaunchWidget.h"
#include "ui/HomeWidget.h"
#include "ui/LaunchButtonWidget.h"
#include "ui/RecentUsedItem.h"
#include "ui/RecentUsedWidget.h"

// Runs an action from inside the event loop of the next message box, as a timer does in the
// program, and only then has the box answered.
class InsideNextBox : public QObject
{
public:
    // Polling starts with construction, so an instance is made just before the step that opens the
    // box. That step blocks inside the box's own event loop, where the timer still fires.
    explicit InsideNextBox(std::function<void()> action)
        : action(std::move(action))
    {
        connect(&poller, &QTimer::timeout, this, &InsideNextBox::poll);
        poller.start(5);
    }

    // The answerer is created only after the action has returned, so a non-null pointer also tells
    // that the action ran.
    bool ran() const { return answerer != nullptr; }
    MessageBoxAnswerer::Box box() const
    {
        // An empty box stands in until the action has run, so a comparison of its text fails
        // instead of following a null pointer.
        return answerer ? answerer->last() : MessageBoxAnswerer::Box {};
    }

private:
    void poll()
    {
        // Until a message box is both the active modal widget and visible, a tick does nothing and
        // the next one, 5 ms later, looks again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the action, so events processed by the action cannot bring another tick
        // in here and run it twice.
        poller.stop();
        action();
        // Made last, so nothing of this class answers the box while the action is still at work.
        answerer.reset(new MessageBoxAnswerer(QMessageBox::Ok));
    }

    // The tests pass lambdas that capture their locals by reference, so an instance must not
    // outlive the test function that made it.
    std::function<void()> action;
    QTimer poller;
    QScopedPointer<MessageBoxAnswerer> answerer;
};

// A paint device that keeps the lines of text drawn on it, top to bottom, and draws nothing
// else. A line in several scripts comes in several items on the same baseline.
class TextCapture : public QPaintDevice
{
public:
    // QMap keeps its keys sorted and the key is the baseline's y, so the values come out from top
    // to bottom whatever the order of painting.
    QStringList lines() const { return engine.lines.values(); }
    // The base class wants a non-const engine from a const method, which is why the engine member
    // is mutable.
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    // Describes a 200 by 250 pixel surface, the size the grid's delegate gives for a card, at 96
    // dpi. The dpi decides the text width: an 11 point font is 11 * 96 / 72, about 14.7 pixels
    // high. The millimetre metrics repeat the pixel numbers and are no true size.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmWidthMM:
            return 200;
        case PdmHeight:
        case PdmHeightMM:
            return 250;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            // Qt divides this metric by the same constant, so the device pixel ratio comes out as
            // exactly 1 and no coordinates are scaled.
            return int(devicePixelRatioFScale());
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        default:
            return 1;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // QPainter becomes active only if this returns true; with false the delegate's drawing
        // would never reach drawTextItem.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        // The default image drawing of QPaintEngine ends up here as well, so a card's thumbnail
        // leaves no trace in the captured lines.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            // The index operator creates an empty string for a new baseline and later items are
            // appended in painting order: "abc" and then "def", both at y 20, give the single line
            // "abcdef".
            lines[at.y()] += item.text();
        }
        Type type() const override { return User; }

        QMap<qreal, QString> lines;
    };

    mutable Engine engine;
};

// Qt Test calls initTestCase once, then init, the test and cleanup for each test or data row. The
// server, registry, folders and launcher last for the whole run, while the page is made anew by
// each call of showPage. A slot ending in _data supplies the rows for the slot of the same name
// without that ending.
class TestHomePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageNamesItsParts();

    void buttonsListPinnedFirstThenNewest();
    void buttonsRebuildOnSignal_data();
    void buttonsRebuildOnSignal();
    void pressStartsEditorWithoutProject_data();
    void pressStartsEditorWithoutProject();
    void doubleClickStartsEditorOnce();
    void launchFailureWarns_data();
    void launchFailureWarns();
    void rowNeverStaysCurrent();
    void timedRefreshWaitsForLaunchBox();

    void gridAppearsWithFirstHistory();
    void gridShowsNewestHundredOfSelectedType();
    void cardTexts_data();
    void cardTexts();
    void cardElidesLongNameInTheMiddle_data();
    void cardElidesLongNameInTheMiddle();
    void cardThumbnail_data();
    void cardThumbnail();
    void cardsShareEachThumbnail();
    void doubleClickReopensProject();
    void missingProjectIsRemoved();
    void missingEditorWarns_data();
    void missingEditorWarns();
    void timedRefreshWaitsForGridBox();

private:
    ProcessLauncher* launcher() const { return testLauncher(); }
    ApplInfo* applInfo() const { return testLauncher()->getApplInfo(); }
    // A stand-in editor (a recording StandInProgram) in the editors' folder.
    QString writeEditor(const QString& name, bool executable = true) const;
    QString editorPath(const QString& name) const { return editorsDir.filePath(name); }
    // "launch" and then each argument, one per line, for every start of the stand-in.
    QString editorOutput(const QString& name) const;
    bool installEditors(const QList<RegistryProduct>& editors) const;
    RegistryProduct editor(const QString& version, const QString& path,
        const QString& edition = QStringLiteral("release")) const;
    void addHistory(const QString& version, const QString& path,
        const QString& edition = QStringLiteral("release"),
        const QString& type = QStringLiteral("editor"));
    // Only builds the path and creates nothing, so it also serves for history entries whose
    // project is meant to be absent.
    QString projectPath(const QString& fileName) const { return projectsDir.filePath(fileName); }
    QString writeProject(const QString& fileName) const;
    void pin(const QString& version);
    void showPage();

    QListWidget* buttonList() const;
    QList<ApplLaunchWidget*> buttons() const;
    QStringList buttonVersions() const;
    QListView* grid() const;
    QStandardItem* card(int row) const;
    QStringList cardPaths() const;
    QList<HistoryInfo> savedHistories() const;
    static void doubleClick(QWidget* widget, const QPoint& pos = QPoint());
    void doubleClickCard(int row) const;

    LocalHttpServer server;
    QScopedPointer<RegistryFixture> registry;
    QTemporaryDir editorsDir;
    QTemporaryDir projectsDir;
    // The directory the run started in. The thumbnail tests change it, and cleanup goes back to
    // it.
    QString workingDirectory;
    // Entries and pins given to the shared launcher by the current test, kept so that cleanup can
    // undo exactly those.
    QList<HistoryInfo> addedHistories;
    QList<EditorInfo> pinnedVersions;
    QScopedPointer<HomeWidget> page;
};

namespace {
const QString NoEditorText = QStringLiteral(
    "Installed editor does not exist.\nPlease install any editor using Application Management.");

// The label must exist under this object name, since the result of the search is used without a
// check.
QString labelText(const QWidget* widget, const char* name)
{
    return widget->findChild<QLabel*>(QLatin1String(name))->text();
}
} // namespace

// The server has to be running and the registry filled before the launcher is initialized. The
// empty editor list leaves just the launcher's own product installed, and starting up is expected
// to ask for the update document exactly once.
void TestHomePage::initTestCase()
{
    QVERIFY(editorsDir.isValid());
    QVERIFY(projectsDir.isValid());
    QVERIFY(server.start());
    registry.reset(new RegistryFixture(qEnvironmentVariable("ZARMOT_REGISTRY_DIR")));
    QVERIFY(installEditors({}));
    QVERIFY(LauncherStart::initialize(testHome(), server, UpdateDocumentMaker::document({})));
    QCOMPARE(server.requestCount(UpdateDocumentMaker::path()), 1);
    workingDirectory = QDir::currentPath();
}

// Gives each test a single release editor, 1.2.03, with a working executable. Tests that need
// something else replace the whole list.
void TestHomePage::init()
{
    QVERIFY(installEditors({ editor(QStringLiteral("1.2.03"), writeEditor("a.sh")) }));
}

void TestHomePage::cleanup()
{
    // The page goes first, so no widget is left showing the histories and pins while they are
    // being removed.
    page.reset();
    // Each entry is looked up again because the launcher's record can differ from the copy kept
    // here; reopening a project, for one, raises its serial number.
    for (const HistoryInfo& entry : qAsConst(addedHistories))
        applInfo()->deleteHistoryInfo(applInfo()->findHistoryInfo(entry));
    addedHistories.clear();
    for (const EditorInfo& version : qAsConst(pinnedVersions))
        applInfo()->deletePinnedVersionInfo(version);
    pinnedVersions.clear();
    // Writes the emptied lists to the state file too, so the next test does not find this one's
    // entries there.
    QVERIFY(launcher()->saveApplInfo());
    QDir::setCurrent(workingDirectory);
    // Only the editors' folder is emptied. Project files stay until the run ends, so a test that
    // needs a missing project must use a name that no test writes, such as gone.zrm.
    for (const QString& name : QDir(editorsDir.path()).entryList(QDir::Files))
        QFile::remove(editorsDir.filePath(name));
}

// With executable set to false the file exists but cannot be started, which is a different failure
// from a path where nothing was written.
QString TestHomePage::writeEditor(const QString& name, bool executable) const
{
    return StandInProgram(editorPath(name)).write(executable);
}

QString TestHomePage::editorOutput(const QString& name) const
{
    const StandInProgram editor(editorPath(name));
    // QVERIFY expands to a plain return on failure, which a function returning QString cannot
    // contain. The lambda takes that return; the failure is still recorded and the function
    // carries on.
    [&] { QVERIFY(editor.waitUntilNoneRuns()); }();
    QString output;
    for (const QStringList& arguments : editor.runs()) {
        output += QStringLiteral("launch\n");
        for (const QString& argument : arguments)
            output += argument + QLatin1Char('\n');
    }
    return output;
}

// Replaces everything in the registry and puts the launcher's own product in front, so an empty
// list means that no editor is installed. An open page shows the change only after one of the
// launcher's signals.
bool TestHomePage::installEditors(const QList<RegistryProduct>& editors) const
{
    return registry->replaceAll(
        QList<RegistryProduct> { RegistryFixture::launcher(QStringLiteral("0.3.7")) } + editors);
}

// The path is not checked here, so a test can register an editor whose executable is absent.
RegistryProduct TestHomePage::editor(
    const QString& version, const QString& path, const QString& edition) const
{
    RegistryProduct product = RegistryFixture::editor(version, edition);
    product.editorPath = path;
    return product;
}

// Takes its arguments in a different order from the HistoryInfo constructor, which wants type,
// edition, version and path. With a page already open, the caller emits the history signal itself.
void TestHomePage::addHistory(
    const QString& version, const QString& path, const QString& edition, const QString& type)
{
    const HistoryInfo entry(type, edition, version, path);
    applInfo()->appendHistoryInfo(entry);
    addedHistories.append(entry);
}

// Writes the same zip project whatever the suffix, so scene.xml and scene.txt differ from
// scene.zrm in name only. A failed write returns an empty path.
QString TestHomePage::writeProject(const QString& fileName) const
{
    const QString path = projectPath(fileName);
    const bool written
        = ProjectFileMaker::writeZipProject(path, ProjectFileMaker::lastEditorVersion(1, 2, 3, 4));
    return written ? path : QString();
}

// Pins the release edition only. If the launcher refuses the pin, QVERIFY marks the test failed
// and leaves this helper, but the calling test runs on to its own checks.
void TestHomePage::pin(const QString& version)
{
    const EditorInfo pinned(QStringLiteral("editor"), QStringLiteral("release"), version);
    QVERIFY(launcher()->addPinnedVersionInfo(pinned));
    pinnedVersions.append(pinned);
}

// As the main window does: hand over the launcher, then fill the grid.
void TestHomePage::showPage()
{
    // Saved first so that the state file already holds the test's histories and pins; whatever
    // savedHistories shows differently later was changed through the page.
    QVERIFY(launcher()->saveApplInfo());
    page.reset(new HomeWidget);
    page->setLauncher(launcher());
    page->refreshRecentUsed();
    page->show();
    // Visibility checks and the positions of cards mean something only once the window is shown
    // and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(page.data()));
}

QListWidget* TestHomePage::buttonList() const
{
    return page->findChild<QListWidget*>(QStringLiteral("listWidget"));
}

// Returns the buttons in row order. The pointers last only until the next rebuild of the list,
// which deletes the widgets, so tests that signal a refresh hold them in a QPointer or fetch them
// again.
QList<ApplLaunchWidget*> TestHomePage::buttons() const
{
    QList<ApplLaunchWidget*> found;
    QListWidget* list = buttonList();
    for (int row = 0; row < list->count(); ++row)
        found.append(qobject_cast<ApplLaunchWidget*>(list->itemWidget(list->item(row))));
    return found;
}

QStringList TestHomePage::buttonVersions() const
{
    QStringList versions;
    for (const ApplLaunchWidget* button : buttons())
        versions.append(labelText(button, "labelApplVersion"));
    return versions;
}

QListView* TestHomePage::grid() const
{
    return page->findChild<QListView*>(QStringLiteral("listView"));
}

// The item belongs to the grid's model, and a refresh replaces that model. Fetch the card again
// after a refresh instead of keeping the pointer.
QStandardItem* TestHomePage::card(int row) const
{
    return qobject_cast<QStandardItemModel*>(grid()->model())->item(row);
}

// The tool tip carries the full path, while the item's fileName gives just the last part, so this
// also tells apart projects of one name in different folders.
QStringList TestHomePage::cardPaths() const
{
    QStringList paths;
    for (int row = 0; row < grid()->model()->rowCount(); ++row)
        paths.append(card(row)->toolTip());
    return paths;
}

// Loads the state file into a second ApplInfo, so the result is what was written to disk and not
// what the running launcher holds in memory.
QList<HistoryInfo> TestHomePage::savedHistories() const
{
    ApplInfo saved(testHome().stateFile(), false);
    saved.loadFile();
    return saved.getHistoryInfoList();
}

// What a window system delivers for a double-click: press, release, double-click, release.
void TestHomePage::doubleClick(QWidget* widget, const QPoint& pos)
{
    // QTest aims at the middle of the widget when the position is a null point, which is the
    // default here.
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// The rectangle is in viewport coordinates and changes with scrolling, so the card is scrolled
// into view before it is measured. The events go to the viewport because that is where an item
// view receives its mouse input.
void TestHomePage::doubleClickCard(int row) const
{
    const QModelIndex index = grid()->model()->index(row, 0);
    grid()->scrollTo(index);
    doubleClick(grid()->viewport(), grid()->visualRect(index).center());
}

// The other tests find widgets by these object names, so a renamed part shows up here by name
// before it breaks a helper elsewhere.
void TestHomePage::pageNamesItsParts()
{
    showPage();
    const auto* scrollArea = page->findChild<QScrollArea*>(QStringLiteral("scrollAreaEditors"));
    QVERIFY(scrollArea);
    QCOMPARE(scrollArea->widget(),
        page->findChild<LaunchButtonWidget*>(QStringLiteral("launchButtonWidget")));
    QVERIFY(page->findChild<RecentUsedWidget*>(QStringLiteral("recentUsedWidget")));
    QCOMPARE(labelText(page.data(), "labelLaunchHeader"), QStringLiteral("Launch Editor:"));
    QCOMPARE(
        labelText(page.data(), "labelProjectsHeader"), QStringLiteral("Recent used projects:"));
    for (const char* frame : { "frameLaunchHeader", "frameProjectsHeader", "applButtonFrame" })
        QVERIFY2(page->findChild<QFrame*>(QLatin1String(frame)), frame);
    QCOMPARE(buttons().first()->objectName(), QStringLiteral("ApplLaunchWidget"));
}

// Five editors, two of them pinned: 1.1.02 and 0.9.05 must stand before 1.3.00 although it is
// newer, and the unpinned rest follows from new to old. The inhouse edition shows its number with
// a trailing d.
void TestHomePage::buttonsListPinnedFirstThenNewest()
{
    const QString path = writeEditor("a.sh");
    QVERIFY(installEditors(
        { editor(QStringLiteral("1.2.03"), path), editor(QStringLiteral("1.3.00"), path),
            editor(QStringLiteral("0.9.05"), path), editor(QStringLiteral("1.1.02"), path),
            editor(QStringLiteral("1.2.03"), path, "inhouse") }));
    pin(QStringLiteral("0.9.05"));
    pin(QStringLiteral("1.1.02"));
    showPage();
    QCOMPARE(buttonVersions().mid(0, 3), QStringList({ "1.1.02", "0.9.05", "1.3.00" }));
    // Equal numbers in two editions stand in no defined order.
    QStringList equalNumbers = buttonVersions().mid(3);
    equalNumbers.sort();
    QCOMPARE(equalNumbers, QStringList({ "1.2.03", "1.2.03d" }));
    // The heading carries only the first two parts of the version: 1.1.02 becomes 1.1.
    QCOMPARE(labelText(buttons().first(), "labelApplType"), QStringLiteral("Zarmot Editor 1.1"));

    // Only the release 1.2.03 is pinned, so it moves to the front and 1.2.03d stays behind in the
    // fifth row, outside the four compared.
    pin(QStringLiteral("1.2.03"));
    applInfo()->emitSignalPinnedVersionInfoUpdated();
    QCOMPARE(buttonVersions().mid(0, 4), QStringList({ "1.2.03", "1.1.02", "0.9.05", "1.3.00" }));
}

void TestHomePage::buttonsRebuildOnSignal_data()
{
    // An index into the emitters array of the test, so the rows and that array must keep the same
    // order.
    QTest::addColumn<int>("signal");
    QTest::newRow("refresh") << 0;
    QTest::newRow("installation confirmed") << 1;
    QTest::newRow("pinned versions") << 2;
}

void TestHomePage::buttonsRebuildOnSignal()
{
    QFETCH(int, signal);
    // Takes away the editor that init installed, so the page starts with its notice in place of
    // the list.
    QVERIFY(installEditors({}));
    showPage();
    QCOMPARE(labelText(page.data(), "labelNoEditor"), NoEditorText);
    QVERIFY(page->findChild<QLabel*>(QStringLiteral("labelNoEditor"))->isVisible());
    QVERIFY(!buttonList()->isVisible());
    QCOMPARE(buttonList()->count(), 0);

    QVERIFY(installEditors({ editor(QStringLiteral("1.2.03"), writeEditor("a.sh")) }));
    const std::function<void()> emitters[] = {
        [this] { launcher()->getScreenInfo()->emitSignalRefreshButtonClicked(); },
        [this] { launcher()->getScreenInfo()->emitSignalInstallationConfirmed(); },
        [this] { applInfo()->emitSignalPinnedVersionInfoUpdated(); },
    };
    // The result is checked with no event loop in between, so the rebuild has to be finished when
    // the emit returns.
    emitters[signal]();
    QCOMPARE(buttonVersions(), QStringList({ "1.2.03" }));
    QVERIFY(buttonList()->isVisible());
    QVERIFY(!page->findChild<QLabel*>(QStringLiteral("labelNoEditor"))->isVisible());

    // A second build disposes of the first one's buttons at once.
    const QPointer<ApplLaunchWidget> first = buttons().first();
    // The registry is unchanged this time, so a count still at 1 means the list was replaced and
    // not added to.
    emitters[signal]();
    QVERIFY(first.isNull());
    QCOMPARE(buttonList()->count(), 1);
}

void TestHomePage::pressStartsEditorWithoutProject_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("output");
    QTest::newRow("left") << int(Qt::LeftButton) << QStringLiteral("launch\n");
    QTest::newRow("right") << int(Qt::RightButton) << QString();
    QTest::newRow("middle") << int(Qt::MiddleButton) << QString();
}

void TestHomePage::pressStartsEditorWithoutProject()
{
    QFETCH(int, button);
    QFETCH(QString, output);
    showPage();
    MessageBoxAnswerer answerer;
    QTest::mouseClick(buttons().first(), Qt::MouseButton(button));
    QCOMPARE(editorOutput("a.sh"), output);
    QCOMPARE(answerer.count(), 0);
    // Starting an editor without a project must leave the recent projects alone. The list can be
    // expected empty because cleanup removes what earlier tests added.
    QVERIFY(applInfo()->getHistoryInfoList().isEmpty());
}

// The second press of a double-click arrives as a double-click event, which QWidget by default
// passes on to the press handler. A button that starts on press would then launch twice.
void TestHomePage::doubleClickStartsEditorOnce()
{
    showPage();
    doubleClick(buttons().first());
    QCOMPARE(editorOutput("a.sh"), QStringLiteral("launch\n"));
}

// The two texts belong to two stages: no file at the registered path, and a file that is there but
// fails to start. The first ends with the version as the button shows it, so inhouse gives
// 1.2.03d.
void TestHomePage::launchFailureWarns_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("text");
    QTest::newRow("executable missing")
        << "inhouse" << false
        << QStringLiteral("Editor can not be found.\nPlease add an editor on the application "
                          "screen.\n\n1.2.03d");
    QTest::newRow("executable cannot start")
        << "release" << true
        << QStringLiteral("Failed to start the editor ver. 1.2.03.\n\nPlease install the editor "
                          "of the displayed version again.");
}

void TestHomePage::launchFailureWarns()
{
    QFETCH(QString, edition);
    QFETCH(bool, present);
    QFETCH(QString, text);
    const QString path = present ? writeEditor("plain.sh", false) : editorPath("absent.sh");
    QVERIFY(installEditors({ editor(QStringLiteral("1.2.03"), path, edition) }));
    showPage();
    // In place before the click, because the click does not return until the warning it opens has
    // been closed.
    MessageBoxAnswerer answerer;
    QTest::mouseClick(buttons().first(), Qt::LeftButton);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, QCoreApplication::applicationName());
    QCOMPARE(answerer.last().text, text);
    QCOMPARE(answerer.last().icon, QMessageBox::Warning);
    // A failed launch leaves the button where it was.
    QCOMPARE(buttonList()->count(), 1);
}

void TestHomePage::rowNeverStaysCurrent()
{
    const QString path = writeEditor("a.sh");
    QVERIFY(installEditors(
        { editor(QStringLiteral("1.2.03"), path), editor(QStringLiteral("1.3.00"), path) }));
    showPage();
    // Making a row current has to be undone at once, so that -1 is read straight after the call.
    buttonList()->setCurrentRow(1);
    QCOMPARE(buttonList()->currentRow(), -1);
    // Row 1 is 1.2.03, as the newer 1.3.00 comes first. Both use the same script, so its record
    // would also show a second start.
    QTest::mouseClick(buttons().at(1), Qt::LeftButton);
    QCOMPARE(buttonList()->currentRow(), -1);
    QCOMPARE(editorOutput("a.sh"), QStringLiteral("launch\n"));
}

// While the warning is open, the pressed button's handler is still on the stack. A refresh that
// deleted the button then would let the handler return into a destroyed object, so the rebuild
// must wait for the box to close.
void TestHomePage::timedRefreshWaitsForLaunchBox()
{
    QVERIFY(installEditors({ editor(QStringLiteral("1.2.03"), editorPath("absent.sh")) }));
    showPage();
    const QPointer<ApplLaunchWidget> pressed = buttons().first();
    bool keptInBox = false;
    InsideNextBox inBox([&] {
        // A failing QVERIFY leaves just the lambda, with keptInBox still false, so the check after
        // the click fails as well.
        QVERIFY(installEditors({ editor(QStringLiteral("1.2.03"), editorPath("absent.sh")),
            editor(QStringLiteral("1.3.00"), writeEditor("a.sh")) }));
        launcher()->getScreenInfo()->emitSignalRefreshButtonClicked();
        // Carries out deletions requested with deleteLater at this loop level now. A button
        // already given up would thus be gone before the next line looks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Two editors are registered by now, so a single button shows that the list is still the
        // old one.
        keptInBox = !pressed.isNull() && buttonList()->count() == 1;
    });
    QTest::mouseClick(pressed, Qt::LeftButton);
    QVERIFY(inBox.ran());
    QVERIFY(keptInBox);
    QCOMPARE(inBox.box().title, QCoreApplication::applicationName());
    QCOMPARE(inBox.box().text,
        QStringLiteral("Editor can not be found.\nPlease add an editor on the application "
                       "screen.\n\n1.2.03"));
    // The postponed refresh comes through the event loop after the box has closed, hence the wait.
    // The new list then has both editors, so the request was put off and not dropped.
    QTRY_VERIFY(pressed.isNull());
    QCOMPARE(buttonVersions(), QStringList({ "1.3.00", "1.2.03" }));
}

void TestHomePage::gridAppearsWithFirstHistory()
{
    showPage();
    auto* label = page->findChild<QLabel*>(QStringLiteral("labelNoHistory"));
    QCOMPARE(label->text(), QStringLiteral("Recent used project does not exist."));
    QVERIFY(label->isVisible());
    QVERIFY(!grid()->isVisible());

    addHistory(QStringLiteral("1.2.03"), projectPath("scene.zrm"));
    // An entry added to the launcher reaches the open page through this signal, and the result is
    // checked without returning to the event loop.
    applInfo()->emitSignalHistoryInfoUpdated();
    QVERIFY(!label->isVisible());
    QVERIFY(grid()->isVisible());
    QCOMPARE(cardPaths(), QStringList({ projectPath("scene.zrm") }));
}

// Adds 150 editor entries, p0 to p149, and four launcher entries at i = 0, 40, 80 and 120. The log
// counts 150 and not 154, so the type is filtered before the limit applies. The newest hundred
// then run from p149 down to p50; l80 and l120 fall within that span and would show if the filter
// failed.
void TestHomePage::gridShowsNewestHundredOfSelectedType()
{
    for (int i = 0; i < 150; ++i) {
        addHistory(QStringLiteral("1.2.03"), projectPath(QStringLiteral("p%1.zrm").arg(i)));
        if (i % 40 == 0)
            addHistory(QStringLiteral("0.3.7"), projectPath(QStringLiteral("l%1.zrm").arg(i)),
                QStringLiteral("release"), QStringLiteral("launcher"));
    }
    const QString logLine
        = QStringLiteral("RecentUsedWidget::setFileDesc: Histories will be displayed 100 of 150\n");
    // Created before the page, so newText covers the building of the page. The single match means
    // the grid was filled once.
    const LauncherLog log;
    showPage();
    QCOMPARE(log.newText().count(logLine), 1);
    QCOMPARE(grid()->model()->rowCount(), 100);
    QCOMPARE(card(0)->toolTip(), projectPath("p149.zrm"));
    QCOMPARE(card(99)->toolTip(), projectPath("p50.zrm"));
    QVERIFY(!card(0)->isDragEnabled());
    QVERIFY(!card(0)->isEditable());
    // The display role holds a whole RecentUsedItem in a QVariant and not a string.
    const RecentUsedItem item = card(0)->data(Qt::DisplayRole).value<RecentUsedItem>();
    QCOMPARE(item.fileName(), QStringLiteral("p149.zrm"));
    QCOMPARE(item.historyInfo().getOpenFilePath(), projectPath("p149.zrm"));
    QCOMPARE(grid()->itemDelegate()->sizeHint(QStyleOptionViewItem(), card(0)->index()),
        QSize(200, 250));
}

void TestHomePage::cardTexts_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("versionText");
    // The space before the bracket belongs to the text for every edition; only the exact word
    // inhouse adds something after it.
    QTest::newRow("release") << "release" << QStringLiteral("(Ver. 1.2.03 )");
    QTest::newRow("inhouse") << "inhouse" << QStringLiteral("(Ver. 1.2.03 inhouse)");
    QTest::newRow("edition compared exactly") << "Inhouse" << QStringLiteral("(Ver. 1.2.03 )");
}

void TestHomePage::cardTexts()
{
    QFETCH(QString, edition);
    QFETCH(QString, versionText);
    HistoryInfo entry(QStringLiteral("editor"), edition, QStringLiteral("1.2.03"),
        QStringLiteral("/home/user/projects/scene one.zrm"));
    entry.setTimestamp(QStringLiteral("2026/01/31 23:30:05"));
    // Built straight from an entry, with no page or model, so the texts depend on nothing but the
    // entry and the launcher.
    const RecentUsedItem item(launcher(), entry);
    QCOMPARE(item.versionText(), versionText);
    QCOMPARE(item.fileName(), QStringLiteral("scene one.zrm"));
    QCOMPARE(item.timestamp(), QStringLiteral("2026/01/31 23:30:05"));
    // Goes through a QVariant, as the items in the grid's model do, to check that texts and
    // history survive the round trip.
    const RecentUsedItem copy = QVariant::fromValue(item).value<RecentUsedItem>();
    QCOMPARE(copy.versionText(), versionText);
    QCOMPARE(copy.historyInfo().getOpenFilePath(), entry.getOpenFilePath());
}

void TestHomePage::cardElidesLongNameInTheMiddle_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << QStringLiteral("scene.zrm") << false;
    QTest::newRow("long") << QStringLiteral("harbour bridge, final design review.zrm") << true;
    QTest::newRow("long Japanese") << QStringLiteral("プロジェクト サンプル 最終版.zrm") << true;
}

void TestHomePage::cardElidesLongNameInTheMiddle()
{
    QFETCH(QString, fileName);
    QFETCH(bool, elided);
    addHistory(QStringLiteral("1.2.03"), writeProject(fileName));
    showPage();
    QCOMPARE(card(0)->toolTip(), projectPath(fileName));
    QStyleOptionViewItem option;
    // The card's real rectangle in the grid is used, so the delegate has the same room for the
    // name as on screen.
    option.rect = grid()->visualRect(card(0)->index());

    TextCapture device;
    {
        // The inner block ends the painter before the captured lines are read and before the
        // device is destroyed.
        QPainter painter(&device);
        grid()->itemDelegate()->paint(&painter, option, card(0)->index());
    }
    const QStringList lines = device.lines();
    // The file name comes first, and the thumbnail adds no line of its own.
    QCOMPARE(lines.size(), 3);
    const QString shown = lines.first();
    QFont font = QApplication::font();
    font.setPointSize(11);
    // The name may take at most 160 of the card's 200 pixels. It is measured with the capture
    // device's metrics, since another dpi would give another width for the same 11 points.
    QVERIFY2(QFontMetrics(font, &device).horizontalAdvance(shown) <= 160, qPrintable(shown));
    if (!elided) {
        QCOMPARE(shown, fileName);
        return;
    }
    // Both ends stay: the start of the name and its suffix.
    const int ellipsis = shown.indexOf(QChar(0x2026));
    // Text must stand before the ellipsis and at least four characters after it, the length of
    // ".zrm". In a text of 20 characters its index can be 1 to 15.
    QVERIFY2(ellipsis > 0 && ellipsis < shown.size() - 4, qPrintable(shown));
    QVERIFY(fileName.startsWith(shown.left(ellipsis)));
    QVERIFY(fileName.endsWith(shown.mid(ellipsis + 1)));
    QVERIFY(shown.endsWith(QStringLiteral(".zrm")));
}

// The picture comes from thumbnail.png in the working directory, but only for the suffixes zrm and
// xml. In the other rows the built-in default picture is expected.
void TestHomePage::cardThumbnail_data()
{
    QTest::addColumn<bool>("thumbnailInWorkingDirectory");
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("fromWorkingDirectory");
    QTest::newRow("none in working directory") << false << "scene.zrm" << false;
    QTest::newRow("one in working directory") << true << "scene.zrm" << true;
    QTest::newRow("xml project") << true << "scene.xml" << true;
    QTest::newRow("unsupported project") << true << "scene.txt" << false;
}

void TestHomePage::cardThumbnail()
{
    QFETCH(bool, thumbnailInWorkingDirectory);
    QFETCH(QString, project);
    QFETCH(bool, fromWorkingDirectory);
    QTemporaryDir working;
    QVERIFY(working.isValid());
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    if (thumbnailInWorkingDirectory)
        QVERIFY(picture.save(working.filePath(QStringLiteral("thumbnail.png"))));
    // Set before the page is built, because the picture is looked for in the directory that is
    // current at that time.
    QVERIFY(QDir::setCurrent(working.path()));
    addHistory(QStringLiteral("1.2.03"), writeProject(project));
    showPage();

    const QImage shown = card(0)->data(Qt::DisplayRole).value<RecentUsedItem>().thumbnailImage();
    if (fromWorkingDirectory) {
        // 300 by 200 is fitted into a square of 150 with its proportions kept, so both sides are
        // halved to 150 by 100, and (75, 50) is the middle.
        QCOMPARE(shown.size(), QSize(150, 100));
        QCOMPARE(shown.pixelColor(75, 50), QColor(10, 200, 30));
        return;
    }
    // The comparison below is pixel by pixel, so the expected picture is converted first and
    // scaled second with smooth filtering; another order or filter could change single pixels.
    const QImage fallback = QImage(QStringLiteral(":/thumbnails/default.png"))
                                .convertToFormat(QImage::Format_ARGB32)
                                .scaled(150, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Two null images compare equal, so a default picture that failed to load must be ruled out
    // first.
    QVERIFY(!fallback.isNull());
    QCOMPARE(shown, fallback);
}

void TestHomePage::cardsShareEachThumbnail()
{
    QTemporaryDir working;
    QVERIFY(working.isValid());
    QVERIFY(QDir::setCurrent(working.path()));
    const auto itemOf = [this](const QString& project) {
        return RecentUsedItem(launcher(),
            HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
                QStringLiteral("1.2.03"), writeProject(project)));
    };
    // The same decoded and scaled picture, not an equal one made again.
    const auto sameImage = [](const RecentUsedItem& a, const RecentUsedItem& b) {
        // Null images share the cache key 0, so without this check two items with no picture at
        // all would pass as sharing one.
        return !a.thumbnailImage().isNull()
            && a.thumbnailImage().cacheKey() == b.thumbnailImage().cacheKey();
    };
    // With no thumbnail.png in the directory, the supported and the unsupported project both get
    // the default picture, and it must be one shared copy.
    QVERIFY(sameImage(itemOf(QStringLiteral("one.zrm")), itemOf(QStringLiteral("two.txt"))));

    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QVERIFY(picture.save(working.filePath(QStringLiteral("thumbnail.png"))));
    const RecentUsedItem first = itemOf(QStringLiteral("one.zrm"));
    QVERIFY(sameImage(first, itemOf(QStringLiteral("two.xml"))));
    QCOMPARE(first.thumbnailImage().pixelColor(75, 50), QColor(10, 200, 30));

    // Another picture in its place is read again, even within the old one's time stamp.
    const QDateTime stamp
        = QFileInfo(working.filePath(QStringLiteral("thumbnail.png"))).lastModified();
    // A tall picture this time: 100 by 200 fitted into 150 by 150 is scaled by 0.75 to 75 by 150,
    // with its middle near (37, 75).
    picture = QImage(100, 200, QImage::Format_RGB32);
    picture.fill(QColor(200, 10, 30));
    QVERIFY(picture.save(working.filePath(QStringLiteral("thumbnail.png"))));
    QFile file(working.filePath(QStringLiteral("thumbnail.png")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Sets the file's time back to that of the first picture, so the modification time alone
    // cannot tell the two apart. The file must be open for this, and ReadWrite opens it without
    // truncating the new content.
    QVERIFY(file.setFileTime(stamp, QFile::FileModificationTime));
    file.close();
    const RecentUsedItem changed = itemOf(QStringLiteral("one.zrm"));
    QCOMPARE(changed.thumbnailImage().size(), QSize(75, 150));
    QCOMPARE(changed.thumbnailImage().pixelColor(37, 75), QColor(200, 10, 30));
}

void TestHomePage::doubleClickReopensProject()
{
    // Each version has its own script, so the record shows which editor was started: the history
    // entry's 1.2.03 and not the newer 1.3.00.
    QVERIFY(installEditors({ editor(QStringLiteral("1.2.03"), writeEditor("a.sh")),
        editor(QStringLiteral("1.3.00"), writeEditor("b.sh")) }));
    // The space in the name checks that the path reaches the editor as one argument; split in two,
    // it would fill two lines of the output.
    const QString project = writeProject(QStringLiteral("my scene.zrm"));
    addHistory(QStringLiteral("1.2.03"), project);
    addHistory(QStringLiteral("1.3.00"), projectPath("newer.zrm"));
    showPage();
    QCOMPARE(cardPaths(), QStringList({ projectPath("newer.zrm"), project }));
    // The entry is found without its version. Its number is noted before the double-click, as
    // reopening must give the entry a higher one.
    const int serial = applInfo()
                           ->findHistoryInfo(HistoryInfo(QStringLiteral("editor"),
                               QStringLiteral("release"), QString(), project))
                           .getSerialNo();

    // Connected after the grid, so it runs once the grid's handler has returned.
    const QPointer<QAbstractItemModel> oldModel = grid()->model();
    const QPointer<QAbstractItemDelegate> oldDelegate = grid()->itemDelegate();
    bool keptDuringHandler = false;
    // Reopening updates the history and so calls for a new model. The old model and delegate must
    // still exist here, because the view is in the middle of emitting a signal that carries an
    // index into that model.
    connect(grid(), &QListView::doubleClicked, this,
        [&] { keptDuringHandler = oldModel && oldDelegate; });
    MessageBoxAnswerer answerer;
    doubleClickCard(1);
    QCOMPARE(editorOutput("a.sh"), QStringLiteral("launch\n%1\n").arg(project));
    QCOMPARE(editorOutput("b.sh"), QString());
    QCOMPARE(answerer.count(), 0);
    QVERIFY(keptDuringHandler);
    // The old model goes once control is back in the event loop, and its delegate has to be gone
    // with it.
    QTRY_VERIFY(oldModel.isNull());
    QVERIFY(oldDelegate.isNull());
    QCOMPARE(cardPaths(), QStringList({ project, projectPath("newer.zrm") }));
    const QList<HistoryInfo> saved = savedHistories();
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.first().getOpenFilePath(), project);
    QVERIFY(saved.first().getSerialNo() > serial);
    // The card must show the time that was saved with the reopening, not the earlier one.
    QCOMPARE(card(0)->data(Qt::DisplayRole).value<RecentUsedItem>().timestamp(),
        saved.first().getTimestamp());
}

void TestHomePage::missingProjectIsRemoved()
{
    const QString kept = writeProject(QStringLiteral("kept.zrm"));
    addHistory(QStringLiteral("1.2.03"), kept);
    // Added last, so the missing project is card 0, the one double-clicked below.
    addHistory(QStringLiteral("1.2.03"), projectPath("gone.zrm"));
    showPage();
    MessageBoxAnswerer answerer;
    doubleClickCard(0);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, QCoreApplication::applicationName());
    QCOMPARE(answerer.last().text,
        QStringLiteral("File not found: gone.zrm\n(History will be removed)"));
    // The grid is refreshed some time after the box has closed, so the check is repeated until the
    // card is gone.
    QTRY_COMPARE(cardPaths(), QStringList({ kept }));
    const QList<HistoryInfo> saved = savedHistories();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().getOpenFilePath(), kept);
    QCOMPARE(editorOutput("a.sh"), QString());
}

void TestHomePage::missingEditorWarns_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("executable deleted")
        << true
        << QStringLiteral("RecentUsedWidget::clicked: editor does not exist: editor "
                          "release 1.2.03\n");
    // Type, edition and version are empty here; the space after the colon and the two separators
    // between them make the three spaces.
    QTest::newRow("no editor installed")
        << false << QStringLiteral("RecentUsedWidget::clicked: editor does not exist:   \n");
}

void TestHomePage::missingEditorWarns()
{
    QFETCH(bool, installed);
    QFETCH(QString, logLine);
    const QList<RegistryProduct> editors
        = { editor(QStringLiteral("1.2.03"), editorPath("absent.sh")) };
    QVERIFY(installEditors(installed ? editors : QList<RegistryProduct>()));
    const QString project = writeProject(QStringLiteral("scene.zrm"));
    // No editor 1.4.00 is installed. The box names this version from the history, while the log
    // line names the installed editor that was looked up in its place, 1.2.03, or blanks when
    // there is none.
    addHistory(QStringLiteral("1.4.00"), project);
    showPage();
    const LauncherLog log;
    MessageBoxAnswerer answerer;
    doubleClickCard(0);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, QCoreApplication::applicationName());
    QCOMPARE(answerer.last().text,
        QStringLiteral("Application does not exist: 1.4.00\n(May be uninstalled)\n\nPlease "
                       "install the editor of the displayed version again."));
    QCOMPARE(log.newText().count(logLine), 1);
    // Unlike a missing project, a missing editor does not cost the history its entry, either in
    // the grid or in the state file.
    QCOMPARE(cardPaths(), QStringList({ project }));
    QCOMPARE(savedHistories().size(), 1);
}

void TestHomePage::timedRefreshWaitsForGridBox()
{
    const QString kept = writeProject(QStringLiteral("kept.zrm"));
    addHistory(QStringLiteral("1.2.03"), kept);
    addHistory(QStringLiteral("1.2.03"), projectPath("gone.zrm"));
    showPage();
    const QPointer<QAbstractItemModel> oldModel = grid()->model();
    const QPointer<QAbstractItemDelegate> oldDelegate = grid()->itemDelegate();
    const QPointer<ApplLaunchWidget> oldButton = buttons().first();
    bool keptInBox = false;
    InsideNextBox inBox([&] {
        // Three ways to ask for a refresh are tried while the box is open: the refresh signal, the
        // history signal and the direct call. None of them may replace the grid's model or
        // delegate before the double-click handler has returned.
        launcher()->getScreenInfo()->emitSignalRefreshButtonClicked();
        applInfo()->emitSignalHistoryInfoUpdated();
        page->refreshRecentUsed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        keptInBox = oldModel && oldDelegate && grid()->model() == oldModel;
    });
    doubleClickCard(0);
    QVERIFY(inBox.ran());
    QVERIFY(keptInBox);
    // Nothing of the grid's held the launch buttons back.
    QVERIFY(oldButton.isNull());
    QCOMPARE(
        inBox.box().text, QStringLiteral("File not found: gone.zrm\n(History will be removed)"));
    // The held-back refresh runs after the box has closed and leaves out the project that was
    // removed meanwhile.
    QTRY_VERIFY(oldModel.isNull());
    QVERIFY(oldDelegate.isNull());
    QCOMPARE(cardPaths(), QStringList({ kept }));
    QCOMPARE(savedHistories().size(), 1);
}

// The class with Q_OBJECT is defined in a source file, so the generated moc code has to be
// included after it for its slots to be found.
ZARMOT_LAUNCHER_TEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
