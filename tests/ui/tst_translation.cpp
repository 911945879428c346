/*
 * Checks the Japanese translation from its source file to the texts on screen. The source file is
 * read once into a list of messages, which the tests compare with the classes that show texts,
 * with what the installed translator returns and with the texts that lupdate finds in the code. To
 * see whether the texts fit, the program starts itself again on X servers of several densities,
 * and an environment variable tells that child to measure and print instead of testing. The
 * translator stays installed from initTestCase() to cleanupTestCase(), so windows built in the
 * tests come out in Japanese.
 */
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>

#include "resources/Resources.h"
#include "tests/support/XvfbSession.h"
#include "ui/HighDpiScaling.h"
#include "ui/MenuButtonWidget.h"
#include "ui/PreferenceDialog.h"

namespace {

const QString translationPath = QStringLiteral(ZARMOT_TRANSLATION_SOURCE);
// Given without its ".qm" suffix, which QTranslator::load() adds by itself.
const QString compiledName = QStringLiteral(":/i18n/launcherapp_ja_JP");

// Every class whose texts are shown, each its own context.
const QStringList shownClasses { QStringLiteral("ApplLaunchWidget"), QStringLiteral("ApplUpdater"),
    QStringLiteral("DownloadDialog"), QStringLiteral("EditorInstallWidget"),
    QStringLiteral("HomeForm"), QStringLiteral("HomeWidget"),
    QStringLiteral("InstalledEditorWidget"), QStringLiteral("LaunchButtonWidget"),
    QStringLiteral("LauncherUpdateWidget"), QStringLiteral("MenuButtonWidget"),
    QStringLiteral("PackageManager"), QStringLiteral("PinIconWidget"),
    QStringLiteral("PreferenceDialog"), QStringLiteral("ProcessLauncher"),
    QStringLiteral("RecentUsedWidget"), QStringLiteral("UpdateHistoryWidget"),
    QStringLiteral("UpdateStatusWidget"), QStringLiteral("VersionDescWidget"),
    QStringLiteral("WebBrowserWidget") };
// Qt's own context of the standard button texts on the message boxes.
const QString qtButtonContext = QStringLiteral("QPlatformTheme");

// One message element of a translation source file, together with the name of the context that
// holds it.
struct Message
{
    QString context;
    QString source;
    QString comment;
    QString translation;
    // The type attribute of the translation element. It is empty for a finished message and
    // otherwise holds a word such as "unfinished" or "vanished".
    QString type;

    // The disambiguation comment belongs to the look-up key, as in QTranslator.
    QString key() const { return context + QChar(0) + source + QChar(0) + comment; }
};

// The result of readTranslationFile(). An error text means that the file could not be opened or is
// not well-formed; the messages read before a parse error are kept, so callers check the error
// first.
struct TranslationFile
{
    QXmlStreamAttributes attributes;
    QVector<Message> messages;
    QString error;
};

// Walks through the start elements only and keeps two things between them: the current context,
// set by a name element, and the current message, which the source, comment and translation
// elements fill in. This relies on the name standing before the messages of its context, as it
// does in the files of Qt's tools.
TranslationFile readTranslationFile(const QString& path)
{
    TranslationFile file;
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        file.error = input.errorString();
        return file;
    }
    QXmlStreamReader xml(&input);
    QString context;
    // Points into the vector, where the next append may move the entries, so it is set anew after
    // each append. It is null until the first message, and elements met before that are skipped.
    Message* message = nullptr;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Refers to the reader's own data and holds only until the reader moves on, so each branch
        // compares it before it reads further.
        const QStringRef element = xml.name();
        if (element == QLatin1String("TS")) {
            file.attributes = xml.attributes();
        } else if (element == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (element == QLatin1String("message")) {
            file.messages.append({ context, {}, {}, {}, {} });
            message = &file.messages.last();
        } else if (!message) {
            continue;
        } else if (element == QLatin1String("source")) {
            message->source = xml.readElementText();
        } else if (element == QLatin1String("comment")) {
            message->comment = xml.readElementText();
        } else if (element == QLatin1String("translation")) {
            // The attributes are taken before the text, since readElementText() moves the reader
            // on to the end element, which has none.
            message->type = xml.attributes().value(QLatin1String("type")).toString();
            // A translation may contain child elements, for example plural forms. Without this
            // flag the reader would treat them as an error.
            message->translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    // The loop also ends when the reader meets an error, so a cut-off file is told apart from a
    // complete one only here.
    if (xml.hasError())
        file.error = xml.errorString();
    return file;
}

// Names a message in a failure report. Line breaks are written as \n to keep each offender on one
// line.
QString shown(const Message& message)
{
    return message.context + QStringLiteral(": \"")
        + QString(message.source).replace(QLatin1Char('\n'), QLatin1String("\\n"))
        + QLatin1Char('"');
}

// Returns the sorted set of numbered placeholders, so that a translation may reorder or repeat
// them: "%2 of %1" and "%1: %2, %1" both give %1 and %2.
QStringList placeholders(const QString& text)
{
    QStringList found;
    auto matches = QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
    while (matches.hasNext())
        found.append(matches.next().captured());
    found.sort();
    found.removeDuplicates();
    return found;
}

QString report(const QString& what, const QStringList& offenders)
{
    return what + QStringLiteral(":\n  ") + offenders.join(QStringLiteral("\n  "));
}

// The environment variable that makes the test program measure the texts of the fixed boxes
// instead of running the tests.
const char* const MeasureLanguageVariable = "ZARMOT_MEASURE_TEXTS_IN";

// A text in a widget whose size the forms fix in pixels at 96 DPI; a height of 0 leaves the
// height unchecked.
struct FixedBox
{
    const char* context;
    const char* source;
    qreal pointSize;
    bool bold;
    // The room for the text itself, so borders and padding have to be subtracted from a widget's
    // width before it goes in here.
    qreal width;
    qreal height;
    // A word-wrapped label breaks its lines itself.
    bool wraps;
};

// The table mirrors sizes and fonts that are set in the forms and the style sheet. It does not
// read them, so a change there has to be repeated here or the measuring checks the wrong box.
QVector<FixedBox> fixedBoxes()
{
    // Widgets without a font of their own take the desktop's, 9 pt on Windows and X11.
    const qreal defaultSize = 9;
    // A 90-pixel dialog button: its 2-pixel border and a little air on each side.
    const qreal dialogButton = 90 - 2 * 2 - 2 * 3;
    // A 100-pixel menu button: its 1-pixel border and 6-pixel padding.
    const qreal menuButton = 100 - 2 * 1 - 2 * 6;
    // The check box's indicator and its spacing.
    const qreal checkBoxText = 321 - 21;
    // Three tabs share the 390-pixel dialog, each with 8 pixels of padding at either side.
    const qreal tab = (390 - 2 * 2) / 3.0 - 2 * 8;
    // The description at the window's minimum width, inside two 11-pixel margins and a frame.
    const qreal description = 600 - 2 * 11 - 2 * 1 - 2 * 11;

    // The other widths above come to 80 pixels for a dialog button, 86 for a menu button, 300 for
    // the check box and 554 for the description.
    QVector<FixedBox> boxes;
    // For text that breaks only where it has a line break of its own. Such a text is measured line
    // by line.
    const auto row = [&boxes](const char* context, const char* source, qreal pointSize, bool bold,
                         qreal width, qreal height) {
        boxes.append({ context, source, pointSize, bold, width, height, false });
    };
    // For labels that wrap. They are measured in the regular weight, so a bold wrapped label would
    // need a further parameter.
    const auto wrapped = [&boxes](const char* context, const char* source, qreal pointSize,
                             qreal width, qreal height) {
        boxes.append({ context, source, pointSize, false, width, height, true });
    };
    for (const char* text :
        { "Home", "Information", "HowToUse", "ManageAppl", "Preference", "Refresh" })
        row("MenuButtonWidget", text, defaultSize, false, menuButton, 0);
    for (const char* text : { "OK", "Cancel", "Apply" })
        row("PreferenceDialog", text, defaultSize, false, dialogButton, 0);
    for (const char* text : { "Application", "Language", "Version" })
        row("PreferenceDialog", text, defaultSize, false, tab, 0);
    for (const char* text : { "Application list:", "Preferred language:", "About:" })
        row("PreferenceDialog", text, 11, true, 191, 21);
    row("PreferenceDialog", "Show all installable versions.", defaultSize, false, checkBoxText, 16);
    wrapped("PreferenceDialog", "This setting is effective until you restart the launcher.", 9, 331,
        41);
    wrapped(
        "PreferenceDialog", "When changing language, please restart this launcher.", 9, 331, 41);
    row("PreferenceDialog", "Pelmar Zarmot Version %1", 10, false, 281, 21);
    row("PreferenceDialog", "English", 10, false, 250 - 20, 22);
    row("PreferenceDialog", "Japanese", 10, false, 250 - 20, 22);
    row("DownloadDialog", "Now downloading...", 10, false, 300, 20);
    row("DownloadDialog", "Cancel", defaultSize, false, dialogButton, 0);
    for (const char* text : { "update", "cancel", "install", "OK" })
        row("UpdateHistoryWidget", text, defaultSize, false, dialogButton, 0);
    for (const char* text : { "Update", "Cancel" })
        row("LauncherUpdateWidget", text, defaultSize, false, dialogButton, 0);
    // Each of the three lines must fit the 554 pixels on its own, and together they have 40 pixels
    // of height, a little over 13 for each.
    row("LauncherUpdateWidget",
        "A new version (%1) of Zarmot Launcher is ready.\nPlease click Update button for download "
        "installer and update Launcher.\nZarmot Launcher could not be launched until installation "
        "will be finished.",
        defaultSize, false, description, 40);
    row("EditorInstallWidget", "Install Editor", 11, false, 120 - 2 * 2 - 2 * 3, 31);
    row("HomeWidget", "Launch Editor:", 14, true, 400, 21);
    row("HomeWidget", "Recent used projects:", 14, true, 400, 21);
    row("LaunchButtonWidget",
        "Installed editor does not exist.\nPlease install any editor using Application "
        "Management.",
        12, false, 720, 50);
    row("InstalledEditorWidget", "Installed editor does not exist.\nPlease install any editor.", 12,
        false, 720, 70);
    row("InstalledEditorWidget", "Recent version %1 is available.", 13, true, 786, 40);
    row("RecentUsedWidget", "Recent used project does not exist.", 12, false, 720, 60);
    // The cards of the launch buttons and the version rows show a name and a version of the
    // catalogue, which have no translation.
    for (const char* card : { "ApplLaunchWidget", "VersionDescWidget" }) {
        row(card, "Zarmot Editor 1.3", 10, false, 120, 20);
        row(card, "1.3.01", 18, false, 120, 30);
    }
    return boxes;
}

// Lines of the text as shown, the placeholder filled with a long version.
QStringList shownLines(const FixedBox& box)
{
    // Without an installed translator, or without an entry for the text, translate() returns the
    // source text, so the same call serves both languages. The split comes last, so the line
    // breaks counted are those of the translation.
    return QCoreApplication::translate(box.context, box.source)
        .replace(QLatin1String("%1"), QLatin1String("10.20.30"))
        .split(QLatin1Char('\n'));
}

// Measures in the family that the tests use in place of the Windows fonts, at the size and weight
// of the box. Text exactly as large as its box still fits.
bool fits(const FixedBox& box)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(box.pointSize);
    font.setBold(box.bold);
    const QFontMetricsF metrics(font);
    if (box.wraps) {
        // The layout gets ten times the height of the box, 410 pixels for a box of 41, so that
        // text which is too long is laid out in full and its real height can be compared. The
        // width is checked too, because a single word wider than the box is not broken and sticks
        // out.
        const QRectF wrappedText = metrics.boundingRect(QRectF(0, 0, box.width, 10 * box.height),
            Qt::TextWordWrap, shownLines(box).join(QLatin1Char('\n')));
        return wrappedText.width() <= box.width && wrappedText.height() <= box.height;
    }
    const QStringList lines = shownLines(box);
    for (const QString& line : lines) {
        if (metrics.horizontalAdvance(line) > box.width)
            return false;
    }
    // Lines are counted at full line spacing. A box with height 0 passes once all its lines are
    // narrow enough.
    return box.height <= 0 || lines.size() * metrics.lineSpacing() <= box.height;
}

// The child of textsFitTheirFixedBoxes: starts as the program does, in the language named by
// the environment, and writes the screen's scale and logical density, then each text that does
// not fit.
int measureFixedBoxes(int argc, char** argv)
{
    // Has to come before the application object, because Qt takes up the scaling while that object
    // is being built.
    HighDpiScaling::enable();
    QApplication application(argc, argv);
    initResources();
    QTranslator japanese;
    // Any value other than en_US measures the Japanese texts. If they cannot be loaded, the exit
    // code 1 makes the parent's check fail instead of the English texts being measured unnoticed.
    if (qEnvironmentVariable(MeasureLanguageVariable) != QLatin1String("en_US")) {
        if (!japanese.load(compiledName) || !QCoreApplication::installTranslator(&japanese))
            return 1;
    }
    QTextStream out(stdout);
    // The scale line always comes first. The parent takes it off and treats each line after it as
    // a text that does not fit.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Xvfb derives the density from a screen size in whole millimetres, a little off.
    out << "scale " << QString::number(screen->devicePixelRatio(), 'f', 2) << ", logical dpi "
        << qRound(screen->logicalDotsPerInchY()) << '\n';
    for (const FixedBox& box : fixedBoxes()) {
        if (!fits(box))
            out << box.context << ": " << shownLines(box).join(QLatin1String("\\n")) << '\n';
    }
    return 0;
}
} // namespace

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sourceDeclaresJapaneseFromEnglish();
    void holdsOneContextPerClassThatShowsTexts();
    void everyMessageHasAFinishedTranslation();
    void translationsKeepThePlaceholders();
    void translationsKeepTheLineBreaks();

    void compiledTranslationLoadsFromResources();
    void englishNeedsNoTranslationFile();
    void everyMessageComesOutTranslated();
    void eachContextComesOutInJapanese_data();
    void eachContextComesOutInJapanese();
    void textsFitTheirFixedBoxes_data();
    void textsFitTheirFixedBoxes();
    void standardButtonsComeOutInJapanese();
    void translatedWindowShowsJapanese();

    void codeHasNoSourceTextMissingFromTranslation();

private:
    // Read once in initTestCase() and only read after that.
    TranslationFile committed;
    // A member, because an installed translator has to live as long as it is in use;
    // QCoreApplication keeps only a pointer to it.
    QTranslator translator;
};

// A failure here makes Qt Test skip all the tests, so they need not check again that messages were
// read or that the translator was installed.
void TestTranslation::initTestCase()
{
    initResources();
    committed = readTranslationFile(translationPath);
    QVERIFY2(committed.error.isEmpty(), qPrintable(committed.error));
    QVERIFY(!committed.messages.isEmpty());
    QVERIFY(translator.load(compiledName));
    QVERIFY(QCoreApplication::installTranslator(&translator));
}

void TestTranslation::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&translator);
}

void TestTranslation::sourceDeclaresJapaneseFromEnglish()
{
    QCOMPARE(
        committed.attributes.value(QLatin1String("version")).toString(), QStringLiteral("2.1"));
    QCOMPARE(
        committed.attributes.value(QLatin1String("language")).toString(), QStringLiteral("ja_JP"));
    QCOMPARE(committed.attributes.value(QLatin1String("sourcelanguage")).toString(),
        QStringLiteral("en_US"));
}

// Both lists are sorted and then compared whole, so a class without a context fails as well as a
// context that belongs to no listed class. A class that begins to show texts has to be added to
// shownClasses.
void TestTranslation::holdsOneContextPerClassThatShowsTexts()
{
    QStringList contexts;
    for (const Message& message : qAsConst(committed.messages))
        contexts.append(message.context);
    contexts.removeDuplicates();
    contexts.sort();
    QStringList expected = shownClasses;
    expected.append(qtButtonContext);
    expected.sort();
    QCOMPARE(contexts, expected);
}

// Like the tests after it, collects all offenders before it fails, so that one run lists
// everything there is to translate.
void TestTranslation::everyMessageHasAFinishedTranslation()
{
    QStringList offenders;
    for (const Message& message : qAsConst(committed.messages)) {
        if (!message.type.isEmpty())
            offenders.append(shown(message) + QStringLiteral(" is ") + message.type);
        else if (message.translation.isEmpty())
            offenders.append(shown(message) + QStringLiteral(" has an empty translation"));
    }
    QVERIFY2(offenders.isEmpty(), qPrintable(report(QStringLiteral("Not finished"), offenders)));
}

// The code fills the placeholders with arg(). A translation that lost its %1 would drop the value,
// and one with an extra %2 would show it as it stands.
void TestTranslation::translationsKeepThePlaceholders()
{
    QStringList offenders;
    for (const Message& message : qAsConst(committed.messages)) {
        if (placeholders(message.translation) != placeholders(message.source))
            offenders.append(shown(message));
    }
    QVERIFY2(offenders.isEmpty(),
        qPrintable(report(QStringLiteral("Placeholders differ from the source"), offenders)));
}

void TestTranslation::translationsKeepTheLineBreaks()
{
    // The boxes and labels are laid out line by line as the source breaks them; the translation
    // follows the same lines.
    QStringList offenders;
    for (const Message& message : qAsConst(committed.messages)) {
        if (message.translation.count(QLatin1Char('\n')) != message.source.count(QLatin1Char('\n')))
            offenders.append(shown(message));
    }
    QVERIFY2(offenders.isEmpty(),
        qPrintable(report(QStringLiteral("Line breaks differ from the source"), offenders)));
}

void TestTranslation::compiledTranslationLoadsFromResources()
{
    // Checked separately, because load() falls back to shorter names such as launcherapp_ja when
    // the full one is missing, and would then succeed with another file.
    QVERIFY(QFile::exists(compiledName + QStringLiteral(".qm")));
    QTranslator japanese;
    QVERIFY(japanese.load(compiledName));
    QVERIFY(!japanese.isEmpty());
    QCOMPARE(japanese.language(), QStringLiteral("ja_JP"));
}

// The source texts are English already, so a run in English works without a translator. The
// shorter names that load() tries must not exist either.
void TestTranslation::englishNeedsNoTranslationFile()
{
    QTranslator english;
    QVERIFY(!english.load(QStringLiteral(":/i18n/launcherapp_en_US")));
}

// Compares the compiled file with its source, message by message, through the same call that the
// widgets use. A compiled file older than its source shows up here.
void TestTranslation::everyMessageComesOutTranslated()
{
    QStringList offenders;
    for (const Message& message : qAsConst(committed.messages)) {
        const QString comment = message.comment;
        // The arguments are converted within the call, since the buffers behind qPrintable() last
        // only until the end of the statement. A message without a disambiguation comment passes a
        // null pointer, as tr() does.
        const QString result = QCoreApplication::translate(qPrintable(message.context),
            qPrintable(message.source), comment.isEmpty() ? nullptr : qPrintable(comment));
        if (result != message.translation)
            offenders.append(
                shown(message) + QStringLiteral(" came out as \"") + result + QLatin1Char('"'));
    }
    QVERIFY2(offenders.isEmpty(),
        qPrintable(report(QStringLiteral("Not translated as the source says"), offenders)));
}

// The expected texts are written out here and not taken from the translation file, so a sentence
// put under the wrong message there is noticed.
void TestTranslation::eachContextComesOutInJapanese_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("japanese");

    const auto row = [](const char* context, const char* source, const char* japanese) {
        QTest::newRow(context) << QString::fromLatin1(context) << QString::fromLatin1(source)
                               << QString::fromUtf8(japanese);
    };
    row("ApplLaunchWidget",
        "Failed to start the editor ver. %1.\n\nPlease install the editor of the displayed "
        "version again.",
        "バージョン %1 のエディターを起動できませんでした。\n\n"
        "表示されているバージョンのエディターを再インストールしてください。");
    row("DownloadDialog", "Now downloading...", "ダウンロードしています...");
    row("EditorInstallWidget", "Install Editor", "インストール");
    // The product name stays in Latin letters.
    row("HomeForm", "Zarmot Launcher", "Zarmot Launcher");
    row("HomeWidget", "Launch Editor:", "エディターの起動：");
    row("InstalledEditorWidget", "Recent version %1 is available.",
        "最新バージョン %1 を利用できます。");
    row("LaunchButtonWidget",
        "Installed editor does not exist.\nPlease install any editor using Application "
        "Management.",
        "インストールされているエディターがありません。\n"
        "[アプリ管理] からエディターをインストールしてください。");
    row("LauncherUpdateWidget", "Update", "更新");
    row("MenuButtonWidget", "Information", "お知らせ");
    row("PackageManager", "This is recent release version.", "最新のリリースバージョンです。");
    row("PreferenceDialog", "Apply", "適用");
    row("ProcessLauncher", "Zarmot Launcher is already launched.",
        "Zarmot Launcher はすでに起動しています。");
    row("RecentUsedWidget", "Recent used project does not exist.",
        "最近使用したプロジェクトはありません。");
    row("UpdateHistoryWidget", "install", "インストール");
    row("VersionDescWidget", "Uninstall", "アンインストール");
    // These classes show only the class name that their form gives as window title.
    row("PinIconWidget", "PinIconWidget", "PinIconWidget");
    row("UpdateStatusWidget", "UpdateStatusWidget", "UpdateStatusWidget");
    row("WebBrowserWidget", "WebBrowserWidget", "WebBrowserWidget");
}

void TestTranslation::eachContextComesOutInJapanese()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, japanese);

    const QByteArray contextName = context.toLatin1();
    const QByteArray sourceText = source.toLatin1();
    // Asks the translator itself, which returns an empty text for an unknown message.
    // QCoreApplication::translate() would return the source text, and rows whose translation
    // equals their source, such as "PinIconWidget", would pass without any entry.
    QVERIFY2(!translator.translate(contextName.constData(), sourceText.constData()).isEmpty(),
        "the compiled translation lacks the text");
    QCOMPARE(
        QCoreApplication::translate(contextName.constData(), sourceText.constData()), japanese);
}

// Four densities in two languages give eight rows, each with its own X server and child process.
void TestTranslation::textsFitTheirFixedBoxes_data()
{
    QTest::addColumn<int>("dotsPerInch");
    QTest::addColumn<QString>("language");

    // The densities of real desktops; Xvfb's own default is 100.
    for (const int dotsPerInch : { 96, 120, 144, 192 }) {
        for (const char* language : { "en_US", "ja_JP" })
            QTest::addRow("%d dpi, %s", dotsPerInch, language)
                << dotsPerInch << QString::fromLatin1(language);
    }
}

// The child is this same program. It prints its scale and then the texts that are too large, and
// this test judges the output.
void TestTranslation::textsFitTheirFixedBoxes()
{
    QFETCH(int, dotsPerInch);
    QFETCH(QString, language);

    // The measuring runs in a child on an X server of that density, through the xcb platform
    // and the start-up of the program, as on a user's desktop; the offscreen platform and the
    // pinned font DPI of the tests would not show what that desktop does.
    XvfbSession xvfb;
    QVERIFY(xvfb.start(dotsPerInch));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    xvfb.addTo(environment);
    // This variable would force a fixed font density in the child and cancel the one of the X
    // server.
    environment.remove(QStringLiteral("QT_FONT_DPI"));
    // This is what turns the child into the measuring program: main() looks for the variable.
    // Without it the child would run all the tests again, including this one.
    environment.insert(QString::fromLatin1(MeasureLanguageVariable), language);
    QProcess child;
    child.setProcessEnvironment(environment);
    // Warnings go straight to the error output of the test. Mixed into the standard output they
    // would be taken for texts that do not fit.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY2(child.waitForFinished(XvfbSession::TimeoutMs), qPrintable(child.errorString()));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    QStringList lines = QString::fromUtf8(child.readAllStandardOutput())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    // The window is scaled as a whole: its pixels grow with the density and its texts are laid
    // out as at 96 DPI.
    const QString scale = lines.takeFirst();
    QVERIFY2(lines.isEmpty(), qPrintable(report(QStringLiteral("Too large for the box"), lines)));
    // For 120 dpi the line must read "scale 1.25, logical dpi 96", for 192 dpi "scale 2.00,
    // logical dpi 96". The density thus appears in the scale and not a second time in the font
    // sizes.
    QCOMPARE(scale, QStringLiteral("scale %1, logical dpi 96").arg(dotsPerInch / 96.0, 0, 'f', 2));
}

void TestTranslation::translatedWindowShowsJapanese()
{
    // The forms take their texts from the installed translation when they are built.
    PreferenceDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("設定"));
    QCOMPARE(dialog.findChild<QToolButton*>(QStringLiteral("buttonCancel"))->text(),
        QStringLiteral("キャンセル"));
    MenuButtonWidget menu(nullptr);
    QCOMPARE(menu.findChild<QToolButton*>(QStringLiteral("buttonHome"))->text(),
        QStringLiteral("ホーム"));
}

// The box is built but never shown, as its buttons have their texts from the start.
void TestTranslation::standardButtonsComeOutInJapanese()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("title"), QStringLiteral("text"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    // The mnemonic stays, so that the keyboard still answers the box.
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    // Qt's other texts stay as Qt has them.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Save"));
}

// Lets lupdate collect the texts of the code into a new file in a temporary folder, which leaves
// the committed file untouched, and looks each one up by context, source and comment. The
// comparison goes one way only: entries that the code does not contain are accepted, which the
// button texts under Qt's own context need.
void TestTranslation::codeHasNoSourceTextMissingFromTranslation()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString scanned = folder.filePath(QStringLiteral("code.ts"));
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(ZARMOT_SOURCE_DIR));
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(ZARMOT_LUPDATE),
        { QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
            QStringLiteral("-extensions"), QStringLiteral("cpp,h,ui"), QStringLiteral("core"),
            QStringLiteral("net"), QStringLiteral("launcher"), QStringLiteral("ui"),
            QStringLiteral("-ts"), scanned });
    // Waits without a time limit. It returns false when lupdate could not be started, which is
    // reported apart from a failed run.
    QVERIFY2(lupdate.waitForFinished(-1), qPrintable(lupdate.errorString()));
    const QString output = QString::fromLocal8Bit(lupdate.readAll());
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
        qPrintable(output));

    const TranslationFile code = readTranslationFile(scanned);
    QVERIFY2(code.error.isEmpty(), qPrintable(code.error));
    // An empty scan, for example after the source folders were renamed, would otherwise find
    // nothing missing and pass.
    QVERIFY2(!code.messages.isEmpty(), "lupdate found no source texts in the code");
    QSet<QString> known;
    for (const Message& message : qAsConst(committed.messages))
        known.insert(message.key());
    QStringList missing;
    for (const Message& message : code.messages) {
        if (!known.contains(message.key()))
            missing.append(shown(message));
    }
    QVERIFY2(missing.isEmpty(),
        qPrintable(
            report(QStringLiteral("Source texts of the code missing from the translation "
                                  "(run scripts/update-translation.sh, then translate them)"),
                missing)));
}

// Written out instead of using Qt Test's macro, because the choice between measuring and testing
// has to be made before an application object exists: the measuring run sets up its scaling first
// and then builds its own.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(MeasureLanguageVariable))
        return measureFixedBoxes(argc, argv);
    QApplication application(argc, argv);
    // Makes point sizes convert at 96 DPI whatever screen the tests run on.
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TestTranslation test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_translation.moc"
