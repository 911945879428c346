#include "resources/Resources.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include "ui/MenuButtonWidget.h"
#include "ui/PreferenceDialog.h"
#include <QXmlStreamReader>

namespace {

const QString translationPath = QStringLiteral(ZARMOT_TRANSLATION_SOURCE);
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

struct Message
{
    QString context;
    QString source;
    QString comment;
    QString translation;
    QString type;

    // The disambiguation comment belongs to the look-up key, as in QTranslator.
    QString key() const { return context + QChar(0) + source + QChar(0) + comment; }
};

struct TranslationFile
{
    QXmlStreamAttributes attributes;
    QVector<Message> messages;
    QString error;
};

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
    Message* message = nullptr;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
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
            message->type = xml.attributes().value(QLatin1String("type")).toString();
            message->translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    if (xml.hasError())
        file.error = xml.errorString();
    return file;
}

QString shown(const Message& message)
{
    return message.context + QStringLiteral(": \"")
        + QString(message.source).replace(QLatin1Char('\n'), QLatin1String("\\n"))
        + QLatin1Char('"');
}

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
    void japaneseTextsFitTheirFixedBoxes_data();
    void japaneseTextsFitTheirFixedBoxes();
    void translatedWindowShowsJapanese();

    void codeHasNoSourceTextMissingFromTranslation();

private:
    TranslationFile committed;
    QTranslator translator;
};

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

void TestTranslation::holdsOneContextPerClassThatShowsTexts()
{
    QStringList contexts;
    for (const Message& message : qAsConst(committed.messages))
        contexts.append(message.context);
    contexts.removeDuplicates();
    contexts.sort();
    QCOMPARE(contexts, shownClasses);
}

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
    QVERIFY(QFile::exists(compiledName + QStringLiteral(".qm")));
    QTranslator japanese;
    QVERIFY(japanese.load(compiledName));
    QVERIFY(!japanese.isEmpty());
    QCOMPARE(japanese.language(), QStringLiteral("ja_JP"));
}

void TestTranslation::englishNeedsNoTranslationFile()
{
    QTranslator english;
    QVERIFY(!english.load(QStringLiteral(":/i18n/launcherapp_en_US")));
}

void TestTranslation::everyMessageComesOutTranslated()
{
    QStringList offenders;
    for (const Message& message : qAsConst(committed.messages)) {
        const QString comment = message.comment;
        const QString result = QCoreApplication::translate(qPrintable(message.context),
            qPrintable(message.source), comment.isEmpty() ? nullptr : qPrintable(comment));
        if (result != message.translation)
            offenders.append(
                shown(message) + QStringLiteral(" came out as \"") + result + QLatin1Char('"'));
    }
    QVERIFY2(offenders.isEmpty(),
        qPrintable(report(QStringLiteral("Not translated as the source says"), offenders)));
}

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
    QVERIFY2(!translator.translate(contextName.constData(), sourceText.constData()).isEmpty(),
        "the compiled translation lacks the text");
    QCOMPARE(
        QCoreApplication::translate(contextName.constData(), sourceText.constData()), japanese);
}

void TestTranslation::japaneseTextsFitTheirFixedBoxes_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");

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

    const auto row = [](const char* context, const char* source, qreal pointSize, bool bold,
                         qreal width, qreal height) {
        QTest::addRow("%s: %s", context, source)
            << QString::fromLatin1(context) << QString::fromLatin1(source) << pointSize << bold
            << width << height;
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
    row("PreferenceDialog", "This setting is effective until you restart the launcher.", 9, false,
        331, 41);
    row("PreferenceDialog", "When changing language, please restart this launcher.", 9, false, 331,
        41);
    row("PreferenceDialog", "Pelmar Zarmot Version %1", 10, false, 281, 21);
    row("PreferenceDialog", "English", 10, false, 250 - 20, 22);
    row("PreferenceDialog", "Japanese", 10, false, 250 - 20, 22);
    row("DownloadDialog", "Now downloading...", 10, false, 300, 20);
    row("DownloadDialog", "Cancel", defaultSize, false, dialogButton, 0);
    for (const char* text : { "update", "cancel", "install", "OK" })
        row("UpdateHistoryWidget", text, defaultSize, false, dialogButton, 0);
    for (const char* text : { "Update", "Cancel" })
        row("LauncherUpdateWidget", text, defaultSize, false, dialogButton, 0);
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
}

void TestTranslation::japaneseTextsFitTheirFixedBoxes()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(qreal, pointSize);
    QFETCH(bool, bold);
    QFETCH(qreal, width);
    QFETCH(qreal, height);

    QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), qreal(96));
    const QString translation = QCoreApplication::translate(
        context.toLatin1().constData(), source.toLatin1().constData());
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    const QFontMetricsF metrics(font);
    const QStringList lines = QString(translation)
                                  .replace(QLatin1String("%1"), QLatin1String("10.20.30"))
                                  .split(QLatin1Char('\n'));
    for (const QString& line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    if (height > 0)
        QVERIFY(lines.size() * metrics.lineSpacing() <= height);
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
            QStringLiteral("net"), QStringLiteral("ui"), QStringLiteral("-ts"), scanned });
    QVERIFY2(lupdate.waitForFinished(-1), qPrintable(lupdate.errorString()));
    const QString output = QString::fromLocal8Bit(lupdate.readAll());
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
        qPrintable(output));

    const TranslationFile code = readTranslationFile(scanned);
    QVERIFY2(code.error.isEmpty(), qPrintable(code.error));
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

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
