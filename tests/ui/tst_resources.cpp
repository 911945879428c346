/*
 * Checks the resources built into the program: pixel sizes and transparency of the images, the
 * style sheet from its source file to the colours it gives a widget, and the replacements for the
 * Windows font families. initTestCase() registers resources and font substitutes once, and the
 * tests then only read them, so they can run in any order. Two tests also read the style sheet's
 * source file on disk to compare it with the built-in one.
 */
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QResource>
#include <QTest>
#include <QTextStream>

#include "platform/PlatformFonts.h"
#include "resources/Resources.h"
#include "tests/support/MessageCapture.h"

namespace {

const QString styleSheetPath = QStringLiteral(":/stylesheet/dark.qss");
const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// Returns a null string when the resource cannot be opened. Tests that would pass on an empty
// sheet check for that first.
QString readStyleSheet()
{
    QFile file(styleSheetPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QTextStream(&file).readAll();
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void imagesHaveTheirSizeAndColourKind_data();
    void imagesHaveTheirSizeAndColourKind();

    void styleSheetSourceStartsWithByteOrderMark();
    void styleSheetIsStoredZlibCompressed();
    void styleSheetReadsAsTheSourceText();
    void styleSheetParsesWithoutWarnings();
    void styleSheetColoursWidgets_data();
    void styleSheetColoursWidgets();
    void styleSheetNamesOnlyExistingImages();

    void windowsFontFamiliesResolveToInstalledFamilies_data();
    void windowsFontFamiliesResolveToInstalledFamilies();
};

void TestResources::initTestCase()
{
    initResources();
    PlatformFonts::substituteWindowsFamilies();
}

void TestResources::imagesHaveTheirSizeAndColourKind_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("alpha");

    // The one picture in the table that must have no alpha channel.
    QTest::newRow("zarmot") << ":/icons/zarmot.png" << 256 << false;
    // Each small icon with its double-sized picture for scaled screens.
    const auto icon = [](const char* name, int pixels) {
        QTest::newRow(name) << QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)) << pixels
                            << true;
        QTest::addRow("%s@2x", name)
            << QStringLiteral(":/icons/%1@2x.png").arg(QLatin1String(name)) << 2 * pixels << true;
    };
    for (const char* name :
        { "home", "info", "newsweb_update_yellow", "help", "howtoweb_update_yellow", "appl",
            "appl_update_yellow", "appl_update_red", "pref", "refresh" })
        icon(name, 36);
    for (const char* name : { "pin", "nopin", "checked", "nocheck" })
        icon(name, 25);
    for (const char* name : { "icon_8_mini_arrow_d_g", "icon_8_mini_arrow_d_g_l" })
        icon(name, 8);
    QTest::newRow("thumbnail") << ":/thumbnails/default.png" << 256 << true;
}

// The size is compared in pixels of the file, whatever the scale of the screen. For pictures with
// alpha the top left pixel must be fully transparent, so new artwork has to leave that corner
// empty.
void TestResources::imagesHaveTheirSizeAndColourKind()
{
    QFETCH(QString, path);
    QFETCH(int, pixels);
    QFETCH(bool, alpha);

    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(pixels, pixels));
    QCOMPARE(image.hasAlphaChannel(), alpha);
    // A picture with alpha must not be an opaque square, or it would hide the colour that a
    // button takes under the pointer.
    if (alpha)
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TestResources::styleSheetSourceStartsWithByteOrderMark()
{
    QFile source(QStringLiteral(ZARMOT_RESOURCES_DIR "/stylesheet/dark.qss"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(source.read(byteOrderMark.size()), byteOrderMark);
}

void TestResources::styleSheetIsStoredZlibCompressed()
{
    const QResource resource(styleSheetPath);
    QVERIFY(resource.isValid());
    // QFile unpacks the data silently, so only QResource can tell how it is stored.
    QCOMPARE(resource.compressionAlgorithm(), QResource::ZlibCompression);
}

void TestResources::styleSheetReadsAsTheSourceText()
{
    QFile source(QStringLiteral(ZARMOT_RESOURCES_DIR "/stylesheet/dark.qss"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    // The mark is cut off as raw bytes before decoding, because the text to compare with no longer
    // has it.
    const QString expected = QString::fromUtf8(source.readAll().mid(byteOrderMark.size()));

    // The byte-order mark makes the stream read UTF-8 whatever the locale, and is dropped.
    const QString text = readStyleSheet();
    QVERIFY(!text.isEmpty());
    QCOMPARE(text, expected);
    // Bytes that are not valid UTF-8 would turn into the same replacement character on both sides,
    // and the comparison above would not notice them.
    QVERIFY(!text.contains(QChar(QChar::ReplacementCharacter)));
}

void TestResources::styleSheetParsesWithoutWarnings()
{
    const QString sheet = readStyleSheet();
    QVERIFY(!sheet.isEmpty());

    QStringList messages;
    {
        // The inner block builds and destroys the window while the capture is active, and the
        // messages are copied out before the capture ends. Qt reports a faulty sheet only as a
        // warning, so the log is the one place to see it.
        const MessageCapture capture;
        {
            QWidget window;
            window.setStyleSheet(sheet);
            window.ensurePolished();
        }
        messages = capture.messages();
    }

    // Other warnings are left out, as they say nothing about the sheet.
    QCOMPARE(messages.filter(QStringLiteral("Could not parse")), QStringList());
}

void TestResources::styleSheetColoursWidgets_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("text") << "any" << int(QPalette::Active) << int(QPalette::WindowText)
                          << QColor(0xe5, 0xe5, 0xe5);
    QTest::newRow("disabled text") << "any" << int(QPalette::Disabled) << int(QPalette::WindowText)
                                   << QColor(0x91, 0x91, 0x91);
    QTest::newRow("window background")
        << "any" << int(QPalette::Active) << int(QPalette::Window) << QColor(41, 41, 41);
    // The same role as in the row above, but the object name selects a different rule: the
    // background is 71 instead of 41.
    QTest::newRow("panel") << "frameButton" << int(QPalette::Active) << int(QPalette::Window)
                           << QColor(71, 71, 71);
}

void TestResources::styleSheetColoursWidgets()
{
    QFETCH(QString, objectName);
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, colour);

    QWidget window;
    window.setStyleSheet(readStyleSheet());
    QFrame* frame = new QFrame(&window);
    frame->setObjectName(objectName);
    // Applies the inherited sheet to the frame without showing it; the palette read below has the
    // sheet's colours only after this.
    frame->ensurePolished();

    QCOMPARE(
        frame->palette().color(QPalette::ColorGroup(group), QPalette::ColorRole(role)), colour);
}

void TestResources::styleSheetNamesOnlyExistingImages()
{
    const QString sheet = readStyleSheet();
    // Captures the path between the brackets without surrounding spaces: "url( :/icons/pin.png )"
    // gives ":/icons/pin.png".
    const QRegularExpression url(QStringLiteral("url\\(\\s*([^)\\s]+)\\s*\\)"));
    QStringList paths;
    for (auto match = url.globalMatch(sheet); match.hasNext();)
        paths.append(match.next().captured(1));

    // Without any match the loop below would check nothing and pass.
    QVERIFY(!paths.isEmpty());
    for (const QString& path : qAsConst(paths))
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
}

void TestResources::windowsFontFamiliesResolveToInstalledFamilies_data()
{
    QTest::addColumn<QString>("family");

    QTest::newRow("MS UI Gothic") << "MS UI Gothic";
    QTest::newRow("Meiryo UI") << "Meiryo UI";
}

// The order counts, since Qt tries the substitutes from first to last. The names are compared
// without regard to case.
void TestResources::windowsFontFamiliesResolveToInstalledFamilies()
{
    QFETCH(QString, family);

    const QStringList substitutes = QFont::substitutes(family);
    QCOMPARE(substitutes.size(), 2);
    QCOMPARE(substitutes.at(0).compare(QLatin1String("IPAGothic"), Qt::CaseInsensitive), 0);
    QCOMPARE(substitutes.at(1).compare(QLatin1String("DejaVu Sans"), Qt::CaseInsensitive), 0);

    // QFontInfo tells the family that is really used, so this fails when the substitute is
    // registered but the font is not installed.
    QCOMPARE(QFontInfo(QFont(family, 10)).family(), QStringLiteral("IPAGothic"));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
