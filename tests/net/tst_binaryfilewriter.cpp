#include "net/BinaryFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

class TestBinaryFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writesNewFileWithoutExecutePermission_data();
    void writesNewFileWithoutExecutePermission();
    void replacesExecutableFileWithPlainOne();
    void refusesBlankPath();
    void missingFolderFailsToOpen();
    void failedWriteKeepsOldFileWhole();
    void removeFileTexts();
    void removeFileFailure();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    QStringList files() const { return QDir(dir->path()).entryList(QDir::Files); }

    QScopedPointer<QTemporaryDir> dir;
};

void TestBinaryFileWriter::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

namespace {
const QFileDevice::Permissions Plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadGroup | QFileDevice::ReadOther;
const QFileDevice::Permissions Executable
    = Plain | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
} // namespace

void TestBinaryFileWriter::writesNewFileWithoutExecutePermission_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\0\x01\xff",
        7);
    QTest::newRow("empty") << QByteArray();
}

void TestBinaryFileWriter::writesNewFileWithoutExecutePermission()
{
    QFETCH(QByteArray, data);
    const QString target = path(QStringLiteral("setup.sh"));
    BinaryFileWriter writer(target);
    QVERIFY(writer.updateFile(data));
    QCOMPARE(TestFiles::read(target), data);
    QCOMPARE(QFile(target).size(), qint64(data.size()));
    QCOMPARE(TestFiles::permissionBits(target), Plain);
    QCOMPARE(files(), QStringList { QStringLiteral("setup.sh") });
}

void TestBinaryFileWriter::replacesExecutableFileWithPlainOne()
{
    const QString target = path(QStringLiteral("setup.sh"));
    for (const bool removeFirst : { false, true }) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old installer, longer than the new one");
        old.close();
        QVERIFY(QFile::setPermissions(target, Executable));

        BinaryFileWriter writer(target);
        QVERIFY(!removeFirst || writer.removeFile());
        QVERIFY(writer.updateFile("new"));
        QCOMPARE(TestFiles::read(target), QByteArray("new"));
        QCOMPARE(TestFiles::permissionBits(target), Plain);
        QCOMPARE(files(), QStringList { QStringLiteral("setup.sh") });
    }
}

void TestBinaryFileWriter::refusesBlankPath()
{
    BinaryFileWriter writer { QString() };
    QVERIFY(!writer.createFile("x"));
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("File name is blank."));
    QVERIFY(!writer.updateFile("x"));
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("File name is blank."));
}

void TestBinaryFileWriter::missingFolderFailsToOpen()
{
    const QString target = path(QStringLiteral("Downloads/setup.sh"));
    BinaryFileWriter writer(target);
    QVERIFY(!writer.updateFile("data"));
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("Failed to open new file: %1").arg(target));
    QVERIFY(!QDir(path(QStringLiteral("Downloads"))).exists());
}

void TestBinaryFileWriter::failedWriteKeepsOldFileWhole()
{
    const QString target = path(QStringLiteral("setup.sh"));
    const QByteArray old = QByteArray("previous installer\n").repeated(100);
    BinaryFileWriter writer(target);
    QVERIFY(writer.updateFile(old));
    QVERIFY(QFile::setPermissions(target, Executable));
    bool written = false;
    {
        FileSizeLimit limit(65536);
        QVERIFY(limit.isActive());
        written = writer.updateFile(QByteArray(1024 * 1024, 'n'));
    }
    QVERIFY(!written);
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("Failed to write: %1").arg(target));
    QCOMPARE(TestFiles::read(target), old);
    QCOMPARE(TestFiles::permissionBits(target), Executable);
    QCOMPARE(files(), QStringList { QStringLiteral("setup.sh") });
}

void TestBinaryFileWriter::removeFileTexts()
{
    const QString target = path(QStringLiteral("setup.sh"));
    BinaryFileWriter writer(target);
    QVERIFY(writer.removeFile());
    QVERIFY(writer.getMessage().isEmpty());
    QVERIFY(writer.getErrorMessage().isEmpty());

    QVERIFY(writer.updateFile("x"));
    QVERIFY(writer.removeFile());
    QCOMPARE(writer.getMessage(), QStringLiteral("File is removed: %1").arg(target));
    QVERIFY(!QFile::exists(target));
    QVERIFY(writer.getErrorMessage().isEmpty());
}

void TestBinaryFileWriter::removeFileFailure()
{
    // A folder of that name cannot be removed as a file, even by the superuser.
    const QString target = path(QStringLiteral("setup.sh"));
    QVERIFY(QDir().mkdir(target));
    BinaryFileWriter writer(target);
    QVERIFY(!writer.removeFile());
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("Failed to remove file: %1").arg(target));
    QVERIFY(writer.getMessage().isEmpty());
    QVERIFY(!writer.updateFile("x"));
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("Failed to open new file: %1").arg(target));
}

QTEST_GUILESS_MAIN(TestBinaryFileWriter)
#include "tst_binaryfilewriter.moc"
