#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QXmlStreamReader>

#include "core/EditorDocManager.h"
#include "core/Registry.h"
#include "launcher/ApplUpdater.h"
#include "launcher/ProcessLauncher.h"
#include "platform/ProcessStarter.h"
#include "platform/SignatureVerifier.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHome.h"

// The demo as the launcher meets it: the sample update site (its document, pages and signed
// installers), the sample registry with its stand-in editors, and the sample projects.
class TestDemo : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, ahead of the data slots and the tests, so the data slots can
    // already ask the updater for its entries. A failed check in it keeps the tests from running.
    void initTestCase();
    // Qt Test calls this after each row of a test, also when a failed check made the test return
    // early.
    void cleanup();
    void offersTheInstalledLauncherVersion();
    void installersAreSignedWithTheDemoKey_data();
    void installersAreSignedWithTheDemoKey();
    void installersAreMadeFromTheirTemplates();
    void pagesAreSelfContainedUtf8_data();
    void pagesAreSelfContainedUtf8();
    void webVersionsNameThePages_data();
    void webVersionsNameThePages();
    void pagesNameTheLauncherTextsOfTheirLanguage_data();
    void pagesNameTheLauncherTextsOfTheirLanguage();
    void editorHistoryHasAnAnchorPerVersion_data();
    void editorHistoryHasAnAnchorPerVersion();
    void sampleRegistryHoldsLauncherAndTwoEditors();
    void offersNewerVersionsOfTheSampleEditors();
    void sampleProjectsOpenWithAnInstalledEditor_data();
    void sampleProjectsOpenWithAnInstalledEditor();
    void editorInstallerAndItsUninstallerRoundTrip_data();
    void editorInstallerAndItsUninstallerRoundTrip();
    void launcherInstallerUpdatesTheLauncherEntry();
    void launcherInstallerNeedsAnInstalledLauncher();

private:
    // Made in initTestCase() and kept for the whole run. Its document stays the same; its registry
    // is set by the tests that need one.
    ApplUpdater* updater = nullptr;
};

namespace {
const QString Editor = QStringLiteral("editor");
const QString Launcher = QStringLiteral("launcher");
// The key under which an entry's urlByTarget and fileNameByTarget hold the download.
// initTestCase() compares it with the launcher's own target name, so a run on a system with
// another name stops there.
const QString Target = QStringLiteral("linux64");
const QStringList Locales { QStringLiteral("en_US"), QStringLiteral("ja_JP") };

// The macro must expand to a string literal, as it is joined with the literal behind it. The demo
// is thus read from the source tree, not from a copy in the build folder.
QString demoPath(const QString& relative)
{
    return QStringLiteral(ZARMOT_SOURCE_DIR "/demo/") + relative;
}

// The server path must begin with a slash, since none is put between: "/Zarmot/a.htm" becomes
// "<source>/demo/site/Zarmot/a.htm".
QString siteFile(const QString& serverPath)
{
    return demoPath(QStringLiteral("site")) + serverPath;
}

// Takes the root of a site, so that it serves both the published site and the temporary one that
// installersAreMadeFromTheirTemplates() builds.
QString documentPath(const QString& site)
{
    return site + QStringLiteral("/Zarmot/Launcher/UpdateInfo/updateinfo.json");
}

// The texts that the launcher shows in a language: the source texts of its translation for
// English, their translations for Japanese.
QSet<QString> launcherTexts(const QString& locale)
{
    // A file that can't be opened gives the empty set, which the calling test refuses before it
    // compares a name.
    QFile file(QStringLiteral(ZARMOT_SOURCE_DIR "/resources/i18n/launcherapp_ja_JP.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString wanted = locale == QLatin1String("ja_JP") ? QStringLiteral("translation")
                                                            : QStringLiteral("source");
    QSet<QString> texts;
    QXmlStreamReader xml(&file);
    // atEnd() also turns true on a parse error, so a malformed file ends the loop with the texts
    // found so far instead of looping forever.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == wanted)
            texts.insert(xml.readElementText());
    }
    return texts;
}

// Runs a script of the demo to its end, as a user would from a terminal without input; the
// exit code, or -1 when it crashed or did not start.
int runScript(const QString& script, const QStringList& arguments)
{
    // The script is passed to bash as an argument, so it needs no executable bit. With the null
    // device as input, a script that asks a question reads end of file and doesn't hang the test.
    // The forwarded channels put its output into the test's own, where it explains a failure.
    QProcess process;
    process.setProgram(QStringLiteral("bash"));
    process.setArguments(QStringList { demoPath(script) } + arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    // The wait has no time limit. It returns false when bash could not be started, and the exit
    // status is looked at as well because a crashed process has no meaningful exit code.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// Starts a program as the launcher starts installers and uninstallers: without arguments, in
// its own folder, waiting for it. Its exit code, or -1 when it crashed or did not start.
int startAsLauncher(const QString& program)
{
    // A crash is kept apart from a plain failure: an installer that refuses its work answers with
    // its own code, such as the 1 that launcherInstallerNeedsAnInstalledLauncher() expects, and
    // not with -1.
    ProcessStarter starter(program);
    if (!starter.start(true) || starter.hasCrashed())
        return -1;
    return starter.exitCode();
}

// The sample registry laid into the current home, with this test program standing in for the
// launcher's executable.
bool layOutSampleHome()
{
    // The script is told the executable but not the home, so the caller must have made its
    // TestHome before this call.
    return runScript(QStringLiteral("lay-out-home.sh"), { QCoreApplication::applicationFilePath() })
        == 0;
}

// "editor 1.2.03 release" per entry.
QStringList describe(const QList<EditorInfo>& entries)
{
    // The order of the entries is kept, so a comparison with the result also checks the order in
    // which the catalogue lists them.
    QStringList texts;
    for (const EditorInfo& entry : entries) {
        texts.append(
            QStringList { entry.getApplType(), entry.getVersion(), entry.getEdition() }.join(
                QLatin1Char(' ')));
    }
    return texts;
}

QStringList versionsOf(const QList<ApplUpdateInfo>& entries)
{
    QStringList versions;
    for (const ApplUpdateInfo& entry : entries)
        versions.append(entry.getVersion());
    return versions;
}

// Folders usually carry the executable bit too, hence the check for a file.
bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The download of the listed installer and its signature into the home's Downloads folder, made
// executable after its signature verified, as the launcher leaves it before starting it.
QString downloadInstaller(const QString& home, const QString& serverPath, const QString& fileName)
{
    // Returns the installer's path, or an empty string when a step failed. QFile::copy() doesn't
    // overwrite, so a second download of the same file into one home fails.
    const QString folder = home + QStringLiteral("/Downloads");
    const QString installer = folder + QLatin1Char('/') + fileName;
    const QString signature = SignatureVerifier::signaturePath(installer);
    // The folder has to exist before the copies. The signature is copied to the place that
    // signaturePath() gives for the copied installer, because the verifier is told the installer's
    // path and nothing else.
    const bool copied = QDir().mkpath(folder) && QFile::copy(siteFile(serverPath), installer)
        && QFile::copy(SignatureVerifier::signaturePath(siteFile(serverPath)), signature);
    // The order matters: the short circuit leaves an installer whose signature doesn't verify
    // without its executable bit.
    if (!copied || !SignatureVerifier(installer).verify()
        || !ProcessStarter::makeOwnerExecutable(installer))
        return QString();
    return installer;
}
} // namespace

void TestDemo::initTestCase()
{
    // Set before a test makes its first SignatureVerifier, so that signatures are checked against
    // the demo's key.
    qputenv("ZARMOT_TRUSTED_KEYS",
        QFile::encodeName(demoPath(QStringLiteral("keys/demo-trusted-keys.pem"))));
    QCOMPARE(testLauncher()->getTargetSystemName(), Target);
    updater = new ApplUpdater(testLauncher());
    // The check for content is needed because setApplUpdateInfo() accepts an empty text as the
    // default document. An unreadable file could otherwise pass as a site without entries, and the
    // data slots would make no rows from it.
    const QByteArray document = TestFiles::read(documentPath(demoPath(QStringLiteral("site"))));
    QVERIFY(!document.isEmpty());
    QVERIFY2(
        updater->setApplUpdateInfo(QString::fromUtf8(document)), qPrintable(updater->errorMessage));
}

// A test's catalogue goes with its home.
void TestDemo::cleanup()
{
    // The registry that a test sets is a local variable of that test and is gone by now, while the
    // updater lives on. Without this the next test would ask through a dangling pointer.
    updater->setRegistry(nullptr);
}

// The comparison of the whole list also settles that there is exactly one launcher entry, so
// first() has an entry to return. That entry must have a download for this system.
void TestDemo::offersTheInstalledLauncherVersion()
{
    const QList<ApplUpdateInfo> launchers = updater->getApplUpdateInfoList(Launcher);
    QCOMPARE(versionsOf(launchers), QStringList { QStringLiteral("1.0.0") });
    QVERIFY(!launchers.first().urlByTarget.value(Target).isEmpty());
}

// Entries without a download for this system give no row, as there is no installer to check. The
// row is named after the server path, which then shows up in a failure.
void TestDemo::installersAreSignedWithTheDemoKey_data()
{
    QTest::addColumn<QString>("serverPath");
    QTest::addColumn<QString>("fileName");
    for (const QString& type : { Launcher, Editor }) {
        for (const ApplUpdateInfo& entry : updater->getApplUpdateInfoList(type)) {
            const QString path = entry.urlByTarget.value(Target);
            if (!path.isEmpty())
                QTest::newRow(qPrintable(path)) << path << entry.fileNameByTarget.value(Target);
        }
    }
}

void TestDemo::installersAreSignedWithTheDemoKey()
{
    QFETCH(QString, serverPath);
    QFETCH(QString, fileName);
    // The launcher saves the download under the listed name and fetches "<path>.sig" beside it.
    QCOMPARE(QFileInfo(serverPath).fileName(), fileName);
    // Checked on its own so that a missing installer is reported by its path and not as a failed
    // signature.
    QVERIFY2(QFileInfo(siteFile(serverPath)).isFile(), qPrintable(siteFile(serverPath)));
    SignatureVerifier verifier(siteFile(serverPath));
    QVERIFY2(verifier.verify(), qPrintable(verifier.getErrorMessage()));
}

// Builds the installers anew in an empty site and compares them with the published ones byte by
// byte, then compares the two lists of names. The second step finds a published installer that the
// script no longer makes.
void TestDemo::installersAreMadeFromTheirTemplates()
{
    QTemporaryDir site;
    const QString document = documentPath(site.path());
    // The document is the one file put into the temporary site, so whatever else lies there after
    // the script has run was made by it. The folders must exist first, since QFile::copy() doesn't
    // create them.
    QVERIFY(QDir().mkpath(QFileInfo(document).path()));
    QVERIFY(QFile::copy(documentPath(demoPath(QStringLiteral("site"))), document));
    QCOMPARE(runScript(QStringLiteral("make-installers.sh"), { site.path() }), 0);

    // Ed25519 signatures are deterministic, so fresh ones equal the published ones too.
    QStringList made;
    QDirIterator it(site.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == document)
            continue;
        // Cuts the temporary root off but keeps the slash: "/tmp/x/Zarmot/a" becomes "/Zarmot/a",
        // the form that siteFile() takes.
        const QString serverPath = path.mid(site.path().size());
        made.append(serverPath);
        QVERIFY2(TestFiles::read(path) == TestFiles::read(siteFile(serverPath)),
            qPrintable(
                serverPath + QStringLiteral(" is out of date: run demo/make-installers.sh")));
    }
    QStringList published;
    QDirIterator publishedIt(
        demoPath(QStringLiteral("site/Zarmot")), QDir::Files, QDirIterator::Subdirectories);
    // The published site also holds the document and the pages, so only files below an Installers
    // folder count. The made list isn't filtered this way, so a file that the script puts
    // elsewhere shows up as a difference.
    while (publishedIt.hasNext()) {
        const QString path = publishedIt.next();
        if (path.contains(QLatin1String("/Installers/")))
            published.append(path.mid(demoPath(QStringLiteral("site")).size()));
    }
    // A directory iterator promises no order, so both lists are sorted before they are compared.
    made.sort();
    published.sort();
    QCOMPARE(published, made);
}

void TestDemo::pagesAreSelfContainedUtf8_data()
{
    QTest::addColumn<QString>("serverPath");
    const QStringList pages { QStringLiteral("NewsWeb/news.htm"),
        QStringLiteral("HowtoWeb/support.htm"), QStringLiteral("History/Launcher.htm"),
        QStringLiteral("History/Editor.htm") };
    // Two languages with four pages each give eight rows, for instance
    // "/Zarmot/Launcher/ja_JP/History/Editor.htm".
    for (const QString& locale : Locales) {
        for (const QString& page : pages) {
            const QString path = QStringLiteral("/Zarmot/Launcher/%1/%2").arg(locale, page);
            QTest::newRow(qPrintable(path)) << path;
        }
    }
}

void TestDemo::pagesAreSelfContainedUtf8()
{
    QFETCH(QString, serverPath);
    const QByteArray bytes = TestFiles::read(siteFile(serverPath));
    QVERIFY2(!bytes.isEmpty(), qPrintable(siteFile(serverPath)));
    // The converter state counts the bytes that are not valid UTF-8. QString::fromUtf8() would
    // quietly put replacement characters in their place, and the test could not tell.
    QTextCodec::ConverterState state;
    const QString text
        = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    QCOMPARE(state.invalidChars, 0);
    QVERIFY(text.contains(QLatin1String("<meta charset=\"utf-8\">")));
    // Compared as literal text, so even a change of spacing in the page's style has to be made
    // here too.
    QVERIFY(text.contains(QLatin1String("background: rgb(41, 41, 41); color: #e5e5e5;")));
    // An offline copy keeps the page's HTML only, so nothing may come from elsewhere.
    QVERIFY(!text.contains(QLatin1String("<link")));
    // An src attribute would load images, scripts or frames, and url() in a style would load fonts
    // or backgrounds. Plain links with href stay allowed.
    QVERIFY(!text.contains(QLatin1String("src=")));
    QVERIFY(!text.contains(QLatin1String("url(")));
}

void TestDemo::webVersionsNameThePages_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("locale");
    for (const QString& type : { QStringLiteral("newsweb"), QStringLiteral("howtoweb") }) {
        for (const QString& locale : Locales)
            QTest::addRow("%s %s", qPrintable(type), qPrintable(locale)) << type << locale;
    }
}

void TestDemo::webVersionsNameThePages()
{
    QFETCH(QString, type);
    QFETCH(QString, locale);
    const WebUpdateInfo page = updater->getWebUpdateInfo(type);
    QVERIFY(!page.isInvalid());
    // A path without a host: the launcher puts it under the web root of the free port in use.
    QVERIFY(page.getUrl().startsWith(QLatin1Char('/')));
    // Works on a copy, as replace() changes the string itself. An address without "%1" passes
    // unchanged, and then both languages need the same file.
    const QString path = QString(page.getUrl()).replace(QLatin1String("%1"), locale);
    QVERIFY2(QFileInfo(siteFile(path)).isFile(), qPrintable(siteFile(path)));
}

void TestDemo::pagesNameTheLauncherTextsOfTheirLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("page");
    for (const QString& locale : Locales) {
        for (const QString& page :
            { QStringLiteral("NewsWeb/news.htm"), QStringLiteral("HowtoWeb/support.htm") })
            QTest::addRow("%s %s", qPrintable(locale), qPrintable(page)) << locale << page;
    }
}

void TestDemo::pagesNameTheLauncherTextsOfTheirLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, page);
    const QSet<QString> shown = launcherTexts(locale);
    // With no texts to compare against, each name on the page would be reported as unknown. This
    // check names the real cause first.
    QVERIFY(!shown.isEmpty());
    const QString text = QString::fromUtf8(
        TestFiles::read(siteFile(QStringLiteral("/Zarmot/Launcher/%1/%2").arg(locale, page))));
    // The pages write the buttons, pages and menu commands that they name in bold, as the
    // launcher labels them in the page's language.
    QStringList named;
    QStringList unknown;
    // The pattern takes bold text without tags inside it; a name with further markup between <b>
    // and </b> is not matched.
    auto bold = QRegularExpression(QStringLiteral("<b>([^<]*)</b>")).globalMatch(text);
    while (bold.hasNext()) {
        const QString name = bold.next().captured(1);
        named.append(name);
        if (!shown.contains(name))
            unknown.append(name);
    }
    // Without this, a page that could not be read or that names nothing in bold would pass with an
    // empty list of unknown names.
    QVERIFY(!named.isEmpty());
    QCOMPARE(unknown, QStringList());
}

void TestDemo::editorHistoryHasAnAnchorPerVersion_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("label");
    for (const QString& locale : Locales) {
        // Entries for other systems count here as well, because the history page is the same for
        // all of them.
        for (const ApplUpdateInfo& entry : updater->getApplUpdateInfoList(Editor)) {
            const QString label = entry.getVersionLabel();
            QTest::addRow("%s %s", qPrintable(locale), qPrintable(label)) << locale << label;
        }
    }
}

void TestDemo::editorHistoryHasAnAnchorPerVersion()
{
    QFETCH(QString, locale);
    QFETCH(QString, label);
    const QString page = QString::fromUtf8(TestFiles::read(
        siteFile(QStringLiteral("/Zarmot/Launcher/%1/History/Editor.htm").arg(locale))));
    // The closing quote is part of the search, so an anchor for "1.2.05" doesn't satisfy a label
    // "1.2.0".
    QVERIFY(page.contains(QStringLiteral("id=\"%1\"").arg(label)));
}

void TestDemo::sampleRegistryHoldsLauncherAndTwoEditors()
{
    TestHome home;
    QVERIFY(layOutSampleHome());
    Registry catalogue(home.catalogueFile());
    const QList<EditorInfo> launchers = catalogue.getInstalledVersionList(Launcher);
    QCOMPARE(describe(launchers), QStringList { QStringLiteral("launcher 1.0.0 release") });
    // layOutSampleHome() hands this program's path to the script, so the launcher entry must come
    // back with exactly that path.
    QCOMPARE(launchers.first().getPath(), QCoreApplication::applicationFilePath());
    QVERIFY(isExecutableFile(launchers.first().getUninstallerPath()));
    const QList<EditorInfo> editors = catalogue.getInstalledVersionList(Editor);
    QCOMPARE(describe(editors),
        QStringList(
            { QStringLiteral("editor 1.2.03 release"), QStringLiteral("editor 1.3.01 release") }));
    for (const EditorInfo& editor : editors) {
        // The slash at the end keeps a neighbouring folder whose name merely begins like the
        // home's from matching.
        QVERIFY(editor.getPath().startsWith(home.path() + QLatin1Char('/')));
        QVERIFY(isExecutableFile(editor.getPath()));
        QVERIFY(isExecutableFile(editor.getUninstallerPath()));
    }
}

void TestDemo::offersNewerVersionsOfTheSampleEditors()
{
    TestHome home;
    QVERIFY(layOutSampleHome());
    Registry catalogue(home.catalogueFile());
    // The updater keeps this pointer to a local variable until cleanup() removes it.
    updater->setRegistry(&catalogue);
    const QList<EditorInfo> editors = catalogue.getInstalledVersionList(Editor);
    QCOMPARE(editors.size(), 2);

    // The launcher is up to date, so the main window opens.
    QVERIFY(updater->getNewVersionInfo(Launcher).isEmpty());
    // An update stays within the major and minor number: 1.2.03 leads to 1.2.05 and 1.3.01 to
    // 1.3.02.
    QCOMPARE(updater->getUpdatingVersionInfo(editors.at(0)).getVersion(), QStringLiteral("1.2.05"));
    QCOMPARE(updater->getUpdatingVersionInfo(editors.at(1)).getVersion(), QStringLiteral("1.3.02"));
    // The recent version goes beyond the newest installed editor, 1.3.01, so even the question
    // about 1.2.03 is answered with 1.4.00.
    QCOMPARE(updater->getRecentVersionInfo(editors.at(0)).getVersion(), QStringLiteral("1.4.00"));
    // The versions for Windows only are never offered here.
    QCOMPARE(versionsOf(updater->getInstallableVersionList(catalogue.getReleaseEditorList(), true)),
        QStringList(
            { QStringLiteral("1.4.00"), QStringLiteral("1.3.02"), QStringLiteral("1.2.05") }));
}

void TestDemo::sampleProjectsOpenWithAnInstalledEditor_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("version");
    // Each project records one of the two versions that the sample registry installs, so the rows
    // must change together with lay-out-home.sh.
    QTest::newRow("sample.zrm") << QStringLiteral("sample.zrm") << QStringLiteral("1.3.01");
    QTest::newRow("sample-1.2.zrm") << QStringLiteral("sample-1.2.zrm") << QStringLiteral("1.2.03");
}

void TestDemo::sampleProjectsOpenWithAnInstalledEditor()
{
    QFETCH(QString, project);
    QFETCH(QString, version);
    EditorDocManager manager(testLauncher(), demoPath(QStringLiteral("projects/") + project));
    // The document has to be created from the project before the version recorded in it can be
    // asked for.
    QVERIFY(manager.createDocument());
    EditorInfo recorded;
    QVERIFY(manager.getEditorVersion(recorded));
    QCOMPARE(recorded.getVersion(), version);

    TestHome home;
    QVERIFY(layOutSampleHome());
    Registry catalogue(home.catalogueFile());
    // findVersion() gives an entry back only if the recorded version is installed, so an equal
    // version shows that the sample home can open this project.
    QCOMPARE(catalogue.findVersion(recorded).getVersion(), version);
}

void TestDemo::editorInstallerAndItsUninstallerRoundTrip_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("serverPath");
    QTest::addColumn<QString>("fileName");
    for (const ApplUpdateInfo& entry : updater->getApplUpdateInfoList(Editor)) {
        const QString path = entry.urlByTarget.value(Target);
        if (!path.isEmpty()) {
            QTest::newRow(qPrintable(entry.getVersion()))
                << entry.getVersion() << path << entry.fileNameByTarget.value(Target);
        }
    }
}

// Installs one listed editor, starts it on a project and uninstalls it, with a second product in
// the registry that must survive both edits.
void TestDemo::editorInstallerAndItsUninstallerRoundTrip()
{
    QFETCH(QString, version);
    QFETCH(QString, serverPath);
    QFETCH(QString, fileName);
    TestHome home;
    RegistryFixture registry(home);
    // A neighbour whose values need quotes and escapes must come through every edit unchanged.
    RegistryProduct neighbour = RegistryFixture::editor(QStringLiteral("1.1.00"));
    neighbour.editorPath = QStringLiteral("/opt/a;b, \"c\"=\\d/日本語/zarmot-editor");
    QVERIFY(registry.add(neighbour));
    // So must the installer's own values, for a home whose path needs them.
    const QString userHome = home.path() + QStringLiteral("/ホーム; a,b=c \"d\" \\e");
    QVERIFY(QDir().mkpath(userHome));
    // Programs started later inherit this environment, so the installer works below userHome. The
    // catalogue is still read at the place that the TestHome gives.
    qputenv("HOME", QFile::encodeName(userHome));

    const QString installer = downloadInstaller(userHome, serverPath, fileName);
    QVERIFY(!installer.isEmpty());
    QCOMPARE(startAsLauncher(installer), 0);
    Registry catalogue(home.catalogueFile());
    // The edition comes before the version in this constructor, unlike in the texts of describe().
    const EditorInfo wanted(Editor, QStringLiteral("release"), version);
    const EditorInfo installed = catalogue.findVersion(wanted);
    QVERIFY2(installed.isValid(), qPrintable(registry.filePath()));
    // The installer must put the version into its folder's name, so that several editors can stand
    // side by side.
    const QString prefix = userHome + QStringLiteral("/opt/pelmar/zarmot-editor-") + version;
    // The name has the first two parts of the version only: "1.3.02" gives "Zarmot Editor 1.3".
    QCOMPARE(installed.getApplName(),
        QStringLiteral("Zarmot Editor ") + version.section(QLatin1Char('.'), 0, 1));
    QCOMPARE(installed.getPath(), prefix + QStringLiteral("/bin/zarmot-editor"));
    QCOMPARE(installed.getUninstallerPath(), prefix + QStringLiteral("/uninstall.sh"));
    QVERIFY(isExecutableFile(installed.getPath()));

    // The stand-in editor tells which version started on which file.
    const QString project = home.path() + QStringLiteral("/my project.zrm");
    QCOMPARE(QProcess::execute(installed.getPath(), { project }), 0);
    const QString log
        = QString::fromUtf8(TestFiles::read(userHome + QStringLiteral("/editor-launches.log")));
    // Only the end of the log is compared, for instance " 1.3.02 [<home>/my project.zrm]"; what
    // the line begins with is left open.
    QVERIFY2(log.endsWith(QStringLiteral(" %1 [%2]\n").arg(version, project)), qPrintable(log));

    QCOMPARE(startAsLauncher(installed.getUninstallerPath()), 0);
    // The Registry object made before the uninstall is asked again, so it must see changes that
    // another process made to the file.
    QVERIFY(catalogue.findVersion(wanted).isEmpty());
    QVERIFY(!QFileInfo::exists(prefix));
    const QList<EditorInfo> left = catalogue.getInstalledVersionList(Editor);
    QCOMPARE(left.size(), 1);
    // An equal path means that the quotes, the backslash and the separators came through two edits
    // by shell scripts.
    QCOMPARE(left.first().getPath(), neighbour.editorPath);
}

void TestDemo::launcherInstallerUpdatesTheLauncherEntry()
{
    TestHome home;
    RegistryFixture registry(home);
    // The uninstaller lies in another folder than the executable, and its path has a semicolon and
    // a space. An installer that worked it out from the executable's path, or that split the
    // value, would be found out below.
    const RegistryProduct older { QStringLiteral("ZarmotLauncher"),
        QStringLiteral("Pelmar Zarmot Launcher 0.9.2"), Launcher, QStringLiteral("Zarmot Launcher"),
        QStringLiteral("release"), QStringLiteral("0.9.2"),
        QStringLiteral("/opt/pelmar/zarmot-launcher/bin/ZarmotLauncher"),
        QStringLiteral("/opt/pelmar/zarmot-launcher; old/uninstall.sh") };
    QVERIFY(registry.add(older));
    QVERIFY(registry.add(RegistryFixture::editor(QStringLiteral("1.3.01"))));
    Registry catalogue(home.catalogueFile());
    updater->setRegistry(&catalogue);
    const ApplUpdateInfo offered = updater->getNewVersionInfo(Launcher);
    QCOMPARE(offered.getVersion(), QStringLiteral("1.0.0"));

    const QString installer = downloadInstaller(
        home.path(), offered.urlByTarget.value(Target), offered.fileNameByTarget.value(Target));
    QVERIFY(!installer.isEmpty());
    QCOMPARE(startAsLauncher(installer), 0);
    // One entry in the list means that the installer changed the old entry in place and added no
    // second one. Version and name may change, but both paths must stay as they were.
    const QList<EditorInfo> launchers = catalogue.getInstalledVersionList(Launcher);
    QCOMPARE(describe(launchers), QStringList { QStringLiteral("launcher 1.0.0 release") });
    QCOMPARE(launchers.first().getPath(), older.editorPath);
    QCOMPARE(launchers.first().getUninstallerPath(), older.uninstallString);
    QCOMPARE(describe(catalogue.getInstalledVersionList(Editor)),
        QStringList { QStringLiteral("editor 1.3.01 release") });
    // Once 1.0.0 is recorded as installed, the same document must not offer it again.
    QVERIFY(updater->getNewVersionInfo(Launcher).isEmpty());
}

void TestDemo::launcherInstallerNeedsAnInstalledLauncher()
{
    TestHome home;
    RegistryFixture registry(home);
    QVERIFY(registry.add(RegistryFixture::editor(QStringLiteral("1.3.01"))));
    // The raw bytes are kept, so that even a rewrite of the file with the same meaning would fail
    // the test.
    const QByteArray before = TestFiles::read(registry.filePath());
    const ApplUpdateInfo launcher = updater->getApplUpdateInfoList(Launcher).first();
    const QString installer = downloadInstaller(
        home.path(), launcher.urlByTarget.value(Target), launcher.fileNameByTarget.value(Target));
    QVERIFY(!installer.isEmpty());
    // The download was verified before, and a crash would give -1, so 1 is the installer's own
    // refusal when only an editor is installed.
    QCOMPARE(startAsLauncher(installer), 1);
    QCOMPARE(TestFiles::read(registry.filePath()), before);
}

// The class with Q_OBJECT stands in a source file and not in a header, so its moc output has to be
// included at the end.
ZARMOT_LAUNCHER_TEST_MAIN(TestDemo)
#include "tst_demo.moc"
