/*
 * Checks how project files are told apart and read: which paths get a reader, what version, build,
 * edition and modification time come out of zip and XML projects, and how a thumbnail is loaded.
 * Before a test, init() makes a new temporary directory the working directory; tests that need
 * files write them there through ProjectFileMaker and TestFiles. They then ask EditorDocManager,
 * or a reader built directly on the path, and compare the answers with the row from the matching
 * _data function. Failure rows also pin down what the caller's variables hold afterwards.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>

#include "core/EditorDocManager.h"
#include "core/EditorDocument.h"
#include "core/EditorDocumentXML.h"
#include "core/EditorInfo.h"
#include "tests/support/ProjectFileMaker.h"
#include "tests/support/TestFiles.h"

using Entries = QList<ProjectFileMaker::Entry>;
// Qt must know the element type before a QList of it can travel through a QVariant. Without this
// line the Entries column in readsDocumentEntry_data() and its QFETCH would not compile.
Q_DECLARE_METATYPE(ProjectFileMaker::Entry)

namespace {
// Opens up what a read leaves in a reader.
template<class Reader> class Probe : public Reader
{
public:
    // Passes no manager, so a test can call load() by itself and look at the fields it fills. That
    // is the way to check build, for which getVersion() has no parameter.
    explicit Probe(const QString& path)
        : Reader(nullptr, path)
    {
    }

    using Reader::build;
    using Reader::formatVer;
    using Reader::lastEditorVersion;
    using Reader::signature;
    using Reader::version;
};

// Four 16-bit fields packed into one 64-bit number, written in decimal: 1 * 2^48 + 2 * 2^32 + 3 *
// 2^16 + 4 is version 1.2.03, build 4.
const QString V123b4 = QStringLiteral("281483566841860");
// 5 * 2^32 + 12 * 2^16 + 7, so 0.5.12 build 7. Its version differs from V123b4 in every field,
// which lets a test tell which of two entries or lines was read.
const QString V0512b7 = QStringLiteral("21475622919");
// 3 * 2^32 + 12 * 2^16 + 7, so 0.3.12 build 7. The two formats treat it differently: the zip rows
// expect 0.5.00 build 0, the XML rows expect it unchanged.
const QString V0312b7 = QStringLiteral("12885688327");

// Puts the marker line in front of the given tokens. The result is two lines, so after lines(n)
// the marker is line n + 1 and the tokens are line n + 2; the rows about line limits depend on
// that count.
QByteArray header(const QString& tokens)
{
    return QByteArray("22 serialization::archive 19\n") + tokens.toUtf8() + '\n';
}

// Filler of three tokens a line, with neither the marker nor a signature, so it moves the header
// down without being taken for one.
QByteArray lines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "1 2 3\n";
    return text;
}

// Adds no header element of its own, so that rows can leave it out or place the fields elsewhere.
QByteArray xmlDocument(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project>\n" + body + "</project>\n";
}

QByteArray xmlHeader(const QByteArray& fields)
{
    return xmlDocument("<header>" + fields + "</header>\n");
}

// The order of the elements is part of the input: the readers expect signature, then formatVer,
// then m_lastEditorVersion. The values go in unescaped and must not contain markup characters.
QByteArray xmlFields(const QByteArray& formatVer, const QByteArray& lastEditorVersion)
{
    return "<signature>zrm</signature><formatVer>" + formatVer + "</formatVer><m_lastEditorVersion>"
        + lastEditorVersion + "</m_lastEditorVersion>";
}

// Size in bytes of the head that a zip reader may take from the document entry, 65536. The rows of
// readsOnlyHeadOfDocumentEntry_data() are built around this exact boundary, so it has to match the
// limit in the reader.
const int Cap = 64 * 1024;
// Filler size, 256 times the head, large enough that a compressed entry and its inflated text
// differ widely.
const int Megabytes = 16 * 1024 * 1024;
} // namespace

// Qt Test runs the private slots as tests and calls a slot named with _data first to fill the
// table for its partner. init() and cleanup() run around each row, not just around each function,
// so files from one row cannot reach the next.
class TestEditorDocument : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void documentTypeBySuffix_data();
    void documentTypeBySuffix();
    void unsupportedProjectHasNoDocument();

    void readsDocumentEntry_data();
    void readsDocumentEntry();
    void unreadableProjectsLeaveResultsAlone_data();
    void unreadableProjectsLeaveResultsAlone();
    void readsZipHeader_data();
    void readsZipHeader();
    void readsXmlHeader_data();
    void readsXmlHeader();
    void readsAgainAndFollowsModifiedTime_data();
    void readsAgainAndFollowsModifiedTime();

    void editorVersionRecord_data();
    void editorVersionRecord();

    void thumbnailFromWorkingDirectory_data();
    void thumbnailFromWorkingDirectory();
    void noThumbnailWithoutPicture_data();
    void noThumbnailWithoutPicture();

    void readsOnlyHeadOfDocumentEntry_data();
    void readsOnlyHeadOfDocumentEntry();

private:
    // Absolute path inside the temporary directory. It stays valid whatever the working directory
    // is, and building it does not create the file.
    QString file(const QString& name) const { return dir->filePath(name); }
    void writeThumbnail(const QSize& size);

    QScopedPointer<QTemporaryDir> dir;
    // Working directory of the process before init() changed it; cleanup() needs it to go back.
    QString savedWorkingDirectory;
};

void TestEditorDocument::init()
{
    // reset() also drops a directory left from an earlier row, so every row starts with an empty
    // one.
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    savedWorkingDirectory = QDir::currentPath();
    // The thumbnail is looked up as thumbnail.png in the working directory, so this has to be the
    // directory that writeThumbnail() writes to. Otherwise a picture lying where the tests were
    // started could be picked up.
    QVERIFY(QDir::setCurrent(dir->path()));
}

void TestEditorDocument::cleanup()
{
    // Leave the directory before deleting it: some platforms refuse to remove the current
    // directory, and on others the process would be left standing in one that is gone.
    QDir::setCurrent(savedWorkingDirectory);
    dir.reset();
}

// Saves a picture of a single colour. PNG is lossless and scaling a flat colour does not blend it
// with another, so tests can compare a pixel exactly, even after resizing.
void TestEditorDocument::writeThumbnail(const QSize& size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    QVERIFY(picture.save(file(QStringLiteral("thumbnail.png"))));
}

// Only the last suffix of the file name counts, in either case: scene.zrm.bak is a bak file, and a
// dot in a folder name is not a suffix. The enumerators are stored as int, so the enum needs no
// metatype declaration here.
void TestEditorDocument::documentTypeBySuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    QTest::newRow("upper-case zrm") << QStringLiteral("Scene.ZRM") << int(ZipProject);
    QTest::newRow("zrm") << QStringLiteral("/projects/scene.zrm") << int(ZipProject);
    QTest::newRow("backup of a zrm") << QStringLiteral("scene.zrm.bak") << int(UnsupportedProject);
    QTest::newRow("no suffix") << QStringLiteral("scene") << int(UnsupportedProject);
    QTest::newRow("suffix of the folder only")
        << QStringLiteral("/projects.zrm/scene") << int(UnsupportedProject);
    QTest::newRow("upper-case xml") << QStringLiteral("scene.XML") << int(XmlProject);
    QTest::newRow("other") << QStringLiteral("scene.txt") << int(UnsupportedProject);
}

// None of these files exist. createDocument() must still succeed for both known suffixes, which
// shows that the choice rests on the path alone and that unreadable content is reported later, by
// the read.
void TestEditorDocument::documentTypeBySuffix()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QCOMPARE(int(EditorDocManager::getDocumentType(path)), type);
    EditorDocManager manager(nullptr, path);
    QCOMPARE(manager.createDocument(), type != UnsupportedProject);
    // A second call replaces the reader.
    QCOMPARE(manager.createDocument(), type != UnsupportedProject);
}

// The content is a valid zip project and a picture is present, so the suffix is the one reason
// left for refusing. Without a reader, getEditorVersion() must leave the record as it was, unlike
// a failed read with a reader, which editorVersionRecord() covers.
void TestEditorDocument::unsupportedProjectHasNoDocument()
{
    writeThumbnail(QSize(8, 8));
    const QString path = file(QStringLiteral("scene.zrm.bak"));
    QVERIFY(ProjectFileMaker::writeZipProject(path, V123b4));
    EditorDocManager manager(nullptr, path);
    QVERIFY(!manager.createDocument());

    EditorInfo record(QStringLiteral("launcher"), QStringLiteral("inhouse"), QStringLiteral("9.9"));
    QVERIFY(!manager.getEditorVersion(record));
    QCOMPARE(record.getApplType(), QStringLiteral("launcher"));
    QCOMPARE(record.getVersion(), QStringLiteral("9.9"));
    QImage image;
    QVERIFY(!manager.getThumbnail(image));
    QVERIFY(image.isNull());
}

// Covers which archive entry is read. An entry called document.txt wins in any case and at any
// position; if there is none, the first entry is taken. The choice is final: when the chosen entry
// has no header the read fails, even if another entry holds a good one. An empty version column
// means that the read must fail.
void TestEditorDocument::readsDocumentEntry_data()
{
    const QByteArray v123 = ProjectFileMaker::documentText(V123b4);
    const QByteArray v0512 = ProjectFileMaker::documentText(V0512b7);
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("version");
    QTest::newRow("document.txt") << Entries { { QStringLiteral("document.txt"), v123 } }
                                  << QStringLiteral("1.2.03");
    QTest::newRow("name in another case, not first") << Entries {
        { QStringLiteral("other.txt"), v0512 }, { QStringLiteral("Document.TXT"), v123 }
    } << QStringLiteral("1.2.03");
    QTest::newRow("first entry when none is named so")
        << Entries { { QStringLiteral("content.bin"), v0512 }, { QStringLiteral("doc.txt"), v123 } }
        << QStringLiteral("0.5.12");
    QTest::newRow("first entry holds no header") << Entries {
        { QStringLiteral("image.png"), QByteArray("\x89PNG") }, { QStringLiteral("doc.txt"), v123 }
    } << QString();
    QTest::newRow("named entry holds no header") << Entries {
        { QStringLiteral("content.bin"), v123 }, { QStringLiteral("document.txt"), "x" }
    } << QString();
    QTest::newRow("empty document")
        << Entries { { QStringLiteral("document.txt"), QByteArray() } } << QString();
    // The whole entry name is compared, folder included, so data/document.txt does not match and
    // the first entry, with 0.5.12, is read.
    QTest::newRow("document in a folder is another name") << Entries {
        { QStringLiteral("content.bin"), v0512 }, { QStringLiteral("data/document.txt"), v123 }
    } << QStringLiteral("0.5.12");
}

void TestEditorDocument::readsDocumentEntry()
{
    QFETCH(Entries, entries);
    QFETCH(QString, version);
    const QString path = file(QStringLiteral("scene.zrm"));
    QVERIFY(ProjectFileMaker::writeZip(path, entries));
    EditorDocument document(nullptr, path);
    QString read;
    QString edition;
    QDateTime modified;
    // read starts empty and must stay empty on failure, so the one column serves both this
    // comparison and the next.
    QCOMPARE(document.getVersion(read, edition, modified), !version.isEmpty());
    QCOMPARE(read, version);
}

// The name column also steers the setup: the prefixes fifo, folder and missing decide what is
// created at the path, and bytes is used for the remaining names. With archive set, an archive
// without entries is written instead and bytes is ignored.
void TestEditorDocument::unreadableProjectsLeaveResultsAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("archive");
    QTest::newRow("corrupt zip") << QStringLiteral("scene.zrm")
                                 << QByteArray("PK\x03\x04 this is not an archive") << false;
    QTest::newRow("empty zip file") << QStringLiteral("scene.zrm") << QByteArray() << false;
    QTest::newRow("archive without entries") << QStringLiteral("scene.zrm") << QByteArray() << true;
    QTest::newRow("missing zip") << QStringLiteral("missing.zrm") << QByteArray() << false;
    QTest::newRow("missing xml") << QStringLiteral("missing.xml") << QByteArray() << false;
    QTest::newRow("xml that is a zip") << QStringLiteral("scene.xml") << QByteArray() << true;
    QTest::newRow("zip that is xml")
        << QStringLiteral("scene.zrm") << ProjectFileMaker::xmlText(V123b4) << false;
    // Opening a FIFO would wait for a writer, for good.
    QTest::newRow("FIFO zip") << QStringLiteral("fifo.zrm") << QByteArray() << false;
    QTest::newRow("FIFO xml") << QStringLiteral("fifo.xml") << QByteArray() << false;
    QTest::newRow("folder zip") << QStringLiteral("folder.zrm") << QByteArray() << false;
    QTest::newRow("folder xml") << QStringLiteral("folder.xml") << QByteArray() << false;
}

void TestEditorDocument::unreadableProjectsLeaveResultsAlone()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, archive);
    const QString path = file(name);
    // The flag is tested before the prefixes, so that scene.xml can be written as an archive.
    if (archive)
        QVERIFY(ProjectFileMaker::writeZip(path, Entries()));
    else if (name.startsWith(QLatin1String("fifo")))
        QVERIFY(TestFiles::makeFifo(path));
    else if (name.startsWith(QLatin1String("folder")))
        QVERIFY(QDir().mkpath(path));
    else if (!name.startsWith(QLatin1String("missing")))
        QVERIFY(TestFiles::write(path, bytes));

    EditorDocManager manager(nullptr, path);
    // Succeeds even for a missing file, a folder or a FIFO, because the suffix is known. The
    // failure has to come from the read.
    QVERIFY(manager.createDocument());
    EditorInfo record;
    QVERIFY(!manager.getEditorVersion(record));

    // A second reader, of the class that fits the suffix, is asked directly, because getVersion()
    // is where the promise about untouched results can be seen. getEditorVersion() fills its
    // record even when the read fails.
    EditorDocument* document = EditorDocManager::getDocumentType(path) == XmlProject
        ? new EditorDocumentXML(&manager, path)
        : new EditorDocument(&manager, path);
    // Recognisable values, so that clearing a result on failure shows up as well as overwriting
    // it.
    QString version = QStringLiteral("kept");
    QString edition = QStringLiteral("kept");
    const QDateTime time(QDate(2001, 2, 3), QTime(4, 5, 6));
    QDateTime modified = time;
    QVERIFY(!document->getVersion(version, edition, modified));
    QCOMPARE(version, QStringLiteral("kept"));
    QCOMPARE(edition, QStringLiteral("kept"));
    QCOMPARE(modified, time);
}

// Covers the header of the zip document text. The marker must be the second token of a line; a
// later line, no further than the sixth, must have zrm as its third token, then a format of at
// least 12, then a version number that is not empty. Rejected rows expect version and build to
// stay empty.
void TestEditorDocument::readsZipHeader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");
    const QString none;

    QTest::newRow("format 12") << ProjectFileMaker::documentText(V123b4, QStringLiteral("12"))
                               << true << QStringLiteral("1.2.03") << QStringLiteral("4");
    QTest::newRow("format 40") << ProjectFileMaker::documentText(V123b4, QStringLiteral("40"))
                               << true << QStringLiteral("1.2.03") << QStringLiteral("4");
    QTest::newRow("format 11") << ProjectFileMaker::documentText(V123b4, QStringLiteral("11"))
                               << false << none << none;
    QTest::newRow("format not a number")
        << ProjectFileMaker::documentText(V123b4, QStringLiteral("x12")) << false << none << none;
    QTest::newRow("signature upper-case")
        << ProjectFileMaker::documentText(V123b4, QStringLiteral("12"), QStringLiteral("ZRM"))
        << false << none << none;
    // The trailing space matters: splitting at single spaces gives a fifth token that is empty,
    // and the line is refused. Without that space the line has four tokens and is skipped, as in
    // the row with short lines before the header.
    QTest::newRow("empty last editor version")
        << header(QStringLiteral("0 0 zrm 12 ")) << false << none << none;

    QTest::newRow("1.2.03 build 4") << ProjectFileMaker::documentText(V123b4) << true
                                    << QStringLiteral("1.2.03") << QStringLiteral("4");
    QTest::newRow("0.5.12 build 7") << ProjectFileMaker::documentText(V0512b7) << true
                                    << QStringLiteral("0.5.12") << QStringLiteral("7");
    // Versions below 0.5 are replaced as a whole, so build 7 becomes 0 too. Text that is no number
    // ends up at the same 0.5.00.
    QTest::newRow("0.3.12 counts as 0.5.00") << ProjectFileMaker::documentText(V0312b7) << true
                                             << QStringLiteral("0.5.00") << QStringLiteral("0");
    QTest::newRow("not a number counts as 0.5.00")
        << ProjectFileMaker::documentText(QStringLiteral("abc")) << true << QStringLiteral("0.5.00")
        << QStringLiteral("0");
    // 65535 is the largest value a 16-bit field can hold. The third field is padded to at least
    // two digits, so 3 gives 03 while 123 stays as it is.
    QTest::newRow("wide fields") << ProjectFileMaker::documentText(
        ProjectFileMaker::lastEditorVersion(10, 0, 123, 65535))
                                 << true << QStringLiteral("10.0.123") << QStringLiteral("65535");
    // As a 64-bit number -1 has every bit set, so each of the four fields reads 65535.
    QTest::newRow("negative") << ProjectFileMaker::documentText(QStringLiteral("-1")) << true
                              << QStringLiteral("65535.65535.65535") << QStringLiteral("65535");

    QTest::newRow("header after four filler lines")
        << lines(3) + header(QStringLiteral("0 0 zrm 12 ") + V123b4) << true
        << QStringLiteral("1.2.03") << QStringLiteral("4");
    QTest::newRow("header on the sixth line")
        << lines(4) + header(QStringLiteral("0 0 zrm 12 ") + V123b4) << true
        << QStringLiteral("1.2.03") << QStringLiteral("4");
    QTest::newRow("marker on the sixth line")
        << lines(5) + header(QStringLiteral("0 0 zrm 12 ") + V123b4) << false << none << none;
    QTest::newRow("short lines before the header")
        << header(QStringLiteral("0 0 zrm 12")) + "1 2\n" + ("0 0 zrm 12 " + V0512b7).toUtf8()
        << true << QStringLiteral("0.5.12") << QStringLiteral("7");
    QTest::newRow("header on the seventh line")
        << header(QStringLiteral("short")) + "a\nb\nc\nd\n0 0 zrm 12 " + V123b4.toUtf8() << false
        << none << none;
    QTest::newRow("marker is token 1")
        << ("serialization::archive 22\n0 0 zrm 12 " + V123b4 + '\n').toUtf8() << false << none
        << none;
    QTest::newRow("marker case-sensitive")
        << ("22 Serialization::archive 19\n0 0 zrm 12 " + V123b4 + '\n').toUtf8() << false << none
        << none;
    // This line would pass as a header too, with zrm as third token and 12 after it. It is refused
    // because the search for the header starts on the line after the marker.
    QTest::newRow("marker line is not the header")
        << ("22 serialization::archive zrm 12 " + V123b4 + '\n').toUtf8() << false << none << none;
    QTest::newRow("no marker") << ("0 0 zrm 12 " + V123b4 + '\n').toUtf8() << false << none << none;
    // Tokens are split at single spaces and empty ones count. Here they are 0, 0, empty, zrm, so
    // the third token is empty. In the next row they are 0, empty, zrm, which puts the signature
    // in the right place.
    QTest::newRow("two spaces before the signature")
        << header(QStringLiteral("0 0  zrm 12 ") + V123b4) << false << none << none;
    QTest::newRow("two spaces shift the tokens")
        << header(QStringLiteral("0  zrm 12 ") + V123b4) << true << QStringLiteral("1.2.03")
        << QStringLiteral("4");
    QTest::newRow("tokens after the version")
        << header(QStringLiteral("0 0 zrm 12 ") + V123b4 + QStringLiteral(" 7 x")) << true
        << QStringLiteral("1.2.03") << QStringLiteral("4");
    QTest::newRow("crlf line ends")
        << ("22 serialization::archive 19\r\n0 0 zrm 12 " + V123b4 + "\r\n").toUtf8() << true
        << QStringLiteral("1.2.03") << QStringLiteral("4");
}

void TestEditorDocument::readsZipHeader()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    QFETCH(QString, version);
    QFETCH(QString, build);
    const QString path = file(QStringLiteral("scene.zrm"));
    QVERIFY(ProjectFileMaker::writeZip(path, text));
    Probe<EditorDocument> document(path);
    QCOMPARE(document.load(), accepted);
    QCOMPARE(document.version, version);
    QCOMPARE(document.build, build);
}

// Covers the XML header. A header element must come first, then signature, formatVer and
// m_lastEditorVersion in that order. Unlike in the zip format, a format of 1 is enough and old
// versions are not raised to 0.5.00.
void TestEditorDocument::readsXmlHeader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");
    const QString none;
    const QByteArray v123 = V123b4.toUtf8();

    for (const char* format : { "1", "9", "10", "12" }) {
        QTest::addRow("format %s", format) << xmlHeader(xmlFields(format, v123)) << true
                                           << QStringLiteral("1.2.03") << QStringLiteral("4");
    }
    // A leading zero is refused even where the number would do: 05 and 011 fail although 9 and 12
    // pass.
    for (const char* format : { "0", "05", "011", "" }) {
        QTest::addRow("format '%s'", format)
            << xmlHeader(xmlFields(format, v123)) << false << none << none;
    }

    QTest::newRow("1.2.03 build 4") << ProjectFileMaker::xmlText(V123b4) << true
                                    << QStringLiteral("1.2.03") << QStringLiteral("4");
    QTest::newRow("0.5.12 build 7") << ProjectFileMaker::xmlText(V0512b7) << true
                                    << QStringLiteral("0.5.12") << QStringLiteral("7");
    QTest::newRow("0.3.12 stays") << ProjectFileMaker::xmlText(V0312b7) << true
                                  << QStringLiteral("0.3.12") << QStringLiteral("7");
    QTest::newRow("not a number is 0.0.00")
        << ProjectFileMaker::xmlText(QStringLiteral("abc")) << true << QStringLiteral("0.0.00")
        << QStringLiteral("0");

    QTest::newRow("signature upper-case")
        << ProjectFileMaker::xmlText(V123b4, QStringLiteral("1"), QStringLiteral("ZRM")) << false
        << none << none;
    QTest::newRow("no header") << xmlDocument(xmlFields("1", v123)) << false << none << none;
    QTest::newRow("no signature") << xmlHeader(
        "<formatVer>1</formatVer><m_lastEditorVersion>" + v123 + "</m_lastEditorVersion>")
                                  << false << none << none;
    QTest::newRow("signature after the format")
        << xmlHeader("<formatVer>1</formatVer><signature>zrm</signature><m_lastEditorVersion>"
               + v123 + "</m_lastEditorVersion>")
        << false << none << none;
    QTest::newRow("empty last editor version")
        << xmlHeader(xmlFields("1", QByteArray())) << false << none << none;
    QTest::newRow("no last editor version")
        << xmlHeader("<signature>zrm</signature><formatVer>1</formatVer>") << false << none << none;
    // The fields need not be inside the header element. It is enough that they follow it in
    // document order, at whatever depth.
    QTest::newRow("fields outside the header, in order")
        << xmlDocument("<header/><a><b>" + xmlFields("1", v123) + "</b></a>") << true
        << QStringLiteral("1.2.03") << QStringLiteral("4");
    // The signature must be plain text; a child element makes the read fail even though the text
    // before it is right.
    QTest::newRow("child element in the signature")
        << xmlHeader("<signature>zrm<b/></signature><formatVer>1</formatVer>"
                     "<m_lastEditorVersion>"
               + v123 + "</m_lastEditorVersion>")
        << false << none << none;
    QTest::newRow("malformed before the header")
        << QByteArray("<project><x></y><header>") + xmlFields("1", v123) + "</header></project>"
        << false << none << none;
    QTest::newRow("not xml") << QByteArray("22 serialization::archive 19\n") << false << none
                             << none;
}

void TestEditorDocument::readsXmlHeader()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    QFETCH(QString, version);
    QFETCH(QString, build);
    const QString path = file(QStringLiteral("scene.xml"));
    QVERIFY(TestFiles::write(path, text));
    Probe<EditorDocumentXML> document(path);
    // load() is called directly, so the comparisons below see the reader's own fields rather than
    // copies handed out by getVersion().
    QCOMPARE(document.load(), accepted);
    QCOMPARE(document.version, version);
    QCOMPARE(document.build, build);
}

void TestEditorDocument::readsAgainAndFollowsModifiedTime_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("zip") << QStringLiteral("scene.zrm");
    QTest::newRow("xml") << QStringLiteral("scene.xml");
}

// One reader is asked twice while the file's time changes in between. Both calls must succeed and
// the second must report the new time, so neither the header nor the time may be held over from
// the first read.
void TestEditorDocument::readsAgainAndFollowsModifiedTime()
{
    QFETCH(QString, name);
    const QString path = file(name);
    const bool zip = EditorDocManager::getDocumentType(path) == ZipProject;
    QVERIFY(zip ? ProjectFileMaker::writeZipProject(path, V0512b7)
                : ProjectFileMaker::writeXmlProject(path, V0512b7));
    QScopedPointer<EditorDocument> document(
        zip ? new EditorDocument(nullptr, path) : new EditorDocumentXML(nullptr, path));

    // Whole seconds, so that a file system with coarse time stamps still gives back the exact
    // value.
    const QDateTime times[] = { QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)),
        QDateTime(QDate(2021, 6, 7), QTime(8, 9, 10)) };
    for (const QDateTime& time : times) {
        QFile project(path);
        // setFileTime() needs an open file. ReadWrite keeps the content, whereas WriteOnly alone
        // would truncate the project.
        QVERIFY(project.open(QIODevice::ReadWrite));
        QVERIFY(project.setFileTime(time, QFileDevice::FileModificationTime));
        project.close();

        QString version;
        QString edition;
        QDateTime modified;
        QVERIFY(document->getVersion(version, edition, modified));
        QCOMPARE(version, QStringLiteral("0.5.12"));
        QCOMPARE(edition, QStringLiteral("release"));
        QCOMPARE(modified, QFileInfo(path).lastModified());
        // The line above would also pass if the time had not been set; this one shows that it was.
        QCOMPARE(modified, time);
    }
}

// An empty xml column means that a zip project is written, unless the name starts with missing.
// When read is false, the version column holds the fallback 0.1.00.
void TestEditorDocument::editorVersionRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("version");
    QTest::newRow("zip") << QStringLiteral("scene.zrm") << QByteArray() << true
                         << QStringLiteral("1.2.03");
    QTest::newRow("xml") << QStringLiteral("scene.xml") << ProjectFileMaker::xmlText(V123b4) << true
                         << QStringLiteral("1.2.03");
    QTest::newRow("unreadable xml") << QStringLiteral("scene.xml") << QByteArray("<project/>")
                                    << false << QStringLiteral("0.1.00");
    QTest::newRow("missing zip") << QStringLiteral("missing.zrm") << QByteArray() << false
                                 << QStringLiteral("0.1.00");
}

// With a reader in place the record is rewritten whether or not the read succeeds: type editor,
// edition release, no name and no path. Callers must therefore go by the return value, since after
// a failure the record looks like an editor of version 0.1.00.
void TestEditorDocument::editorVersionRecord()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, xml);
    QFETCH(bool, read);
    QFETCH(QString, version);
    const QString path = file(name);
    if (!xml.isEmpty())
        QVERIFY(TestFiles::write(path, xml));
    else if (!name.startsWith(QLatin1String("missing")))
        QVERIFY(ProjectFileMaker::writeZipProject(path, V123b4));

    EditorDocManager manager(nullptr, path);
    QVERIFY(manager.createDocument());
    // Every field starts with a foreign value, so one that getEditorVersion() forgets to replace
    // would show.
    EditorInfo record(QStringLiteral("launcher"), QStringLiteral("Zarmot Launcher"),
        QStringLiteral("inhouse"), QStringLiteral("9.9"), QStringLiteral("/bin/x"),
        QStringLiteral("/bin/y"));
    QCOMPARE(manager.getEditorVersion(record), read);
    QCOMPARE(record.getApplType(), QStringLiteral("editor"));
    QCOMPARE(record.getApplName(), QString());
    QCOMPARE(record.getEdition(), QStringLiteral("release"));
    QCOMPARE(record.getVersion(), version);
    // The numbers are parsed as for any editor record, remaps included.
    const EditorInfo parsed(QStringLiteral("editor"), QStringLiteral("release"), version);
    QCOMPARE(record.getNumbers(), parsed.getNumbers());
    QCOMPARE(record.getPath(), QString());
}

// The image passed in carries the wanted size. The 40 x 20 picture is fitted inside it with its
// aspect kept: for 30 x 10 the factors are 0.75 and 0.5, the smaller one wins and gives 20 x 10.
// Enlarging works the same way, 80 x 80 giving 80 x 40.
void TestEditorDocument::thumbnailFromWorkingDirectory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("null image: unscaled")
        << QStringLiteral("scene.zrm") << QSize() << QSize(40, 20);
    QTest::newRow("square: aspect kept")
        << QStringLiteral("scene.zrm") << QSize(10, 10) << QSize(10, 5);
    QTest::newRow("wide: aspect kept")
        << QStringLiteral("scene.xml") << QSize(30, 10) << QSize(20, 10);
    QTest::newRow("larger") << QStringLiteral("scene.xml") << QSize(80, 80) << QSize(80, 40);
    QTest::newRow("missing project: same picture")
        << QStringLiteral("missing.zrm") << QSize() << QSize(40, 20);
}

void TestEditorDocument::thumbnailFromWorkingDirectory()
{
    QFETCH(QString, name);
    QFETCH(QSize, requested);
    QFETCH(QSize, expected);
    writeThumbnail(QSize(40, 20));
    const QString path = file(name);
    // The project holds junk or is missing, because the thumbnail must not depend on reading it.
    if (!name.startsWith(QLatin1String("missing")))
        QVERIFY(TestFiles::write(path, QByteArray("not a project")));

    EditorDocManager manager(nullptr, path);
    QVERIFY(manager.createDocument());
    QImage image;
    // Mono differs from any format the result could need, so the colour check below fails if the
    // picture were drawn into the passed image instead of replacing it.
    if (requested.isValid())
        image = QImage(requested, QImage::Format_Mono);
    QVERIFY(manager.getThumbnail(image));
    QCOMPARE(image.size(), expected);
    // The format is checked just for the unscaled picture; for a scaled one the test leaves it
    // open.
    if (!requested.isValid())
        QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.pixelColor(0, 0), QColor(10, 120, 200));
}

void TestEditorDocument::noThumbnailWithoutPicture_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::newRow("no thumbnail.png") << QByteArray();
    QTest::newRow("thumbnail.png that is no picture") << QByteArray("not a png");
}

// A failed load must leave the caller's image as it was. Odd dimensions and a red fill make a
// cleared, resized or repainted image visible.
void TestEditorDocument::noThumbnailWithoutPicture()
{
    QFETCH(QByteArray, picture);
    if (!picture.isEmpty())
        QVERIFY(TestFiles::write(file(QStringLiteral("thumbnail.png")), picture));
    const QString path = file(QStringLiteral("scene.zrm"));
    QVERIFY(ProjectFileMaker::writeZipProject(path, V123b4));

    EditorDocManager manager(nullptr, path);
    QVERIFY(manager.createDocument());
    QImage image(7, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(!manager.getThumbnail(image));
    QCOMPARE(image.size(), QSize(7, 3));
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
}

// Covers the limit on how much of the entry is inflated. The header must lie complete within the
// first 65536 bytes; what follows may be of any length, and a header beyond that point counts as
// absent.
void TestEditorDocument::readsOnlyHeadOfDocumentEntry_data()
{
    const QByteArray text = ProjectFileMaker::documentText(V123b4);
    const QByteArray headerLine = text.mid(text.indexOf('\n') + 1);
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("header first, megabytes after") << text + QByteArray(Megabytes, 'x') + '\n'
                                                   << true;
    QTest::newRow("header after a long first line within the head")
        << QByteArray(Cap / 2, 'x') + '\n' + text << true;
    QTest::newRow("header after megabytes") << QByteArray(Megabytes, 'x') + '\n' + text << false;
    QTest::newRow("header just past the head") << QByteArray(Cap, 'x') + '\n' + text << false;

    // The header line ends exactly at the last byte of the head, and more follows.
    const QByteArray marker = text.left(text.indexOf('\n') + 1);
    // Sized so that filler, marker and header line together are exactly Cap bytes. The filler is
    // Cap - marker - headerLine bytes long, and the 1 taken off its run of x makes room for its
    // own line break.
    const QByteArray filler = QByteArray(Cap - marker.size() - headerLine.size() - 1, 'x') + '\n';
    QTest::newRow("header line ends at the cap")
        << filler + marker + headerLine + QByteArray(Megabytes, 'x') << true;
    // Read up to the cap, its version would be cut to a wrong number.
    QTest::newRow("header line runs past the cap")
        << "xxxxx" + filler + marker + headerLine + QByteArray(Megabytes, 'x') << false;
    // One byte is added in front and one taken off the end, so the entry is again Cap bytes long.
    // A last line that fills the head must be accepted when the entry ends there, and told apart
    // from one that was cut off.
    QTest::newRow("entry exactly as long as the head")
        << 'x' + filler + marker + headerLine.chopped(1) << true;
}

void TestEditorDocument::readsOnlyHeadOfDocumentEntry()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, accepted);
    const QString path = file(QStringLiteral("scene.zrm"));
    QVERIFY(ProjectFileMaker::writeZip(path, entry));
    // Deflated, the megabytes of filler take a few kilobytes: the kind of file that would make a
    // whole read inflate far more than it holds.
    QVERIFY(QFileInfo(path).size() < Megabytes / 100);
    Probe<EditorDocument> document(path);
    QCOMPARE(document.load(), accepted);
    if (accepted)
        QCOMPARE(document.version, QStringLiteral("1.2.03"));
}

// Runs with a QCoreApplication, so no display is needed; QImage works without a GUI application.
// Because the Q_OBJECT class is declared in a .cpp file, its generated moc code has to be included
// at the end.
QTEST_GUILESS_MAIN(TestEditorDocument)
#include "tst_editordocument.moc"
