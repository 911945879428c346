#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <type_traits>

#include "platform/NativeRegistry.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/SavedEnvironment.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHome.h"

class TestNativeRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsRewriteOfSameSizeAndTime();
    void missingFileReadsAsEmptyKey_data();
    void missingFileReadsAsEmptyKey();
    void changesNeverReachTheKey();
    void readsEveryRewriteOfSameSizeAndTime();
    void snapshotGoesWithTheSettings();
    void leavesNothingOnDiskWhileOpen();

private:
    QScopedPointer<TestHome> home;
    QScopedPointer<RegistryFixture> fixture;
};

void TestNativeRegistry::init()
{
    home.reset(new TestHome);
    QVERIFY(home->isValid());
    fixture.reset(new RegistryFixture(*home));
    QCOMPARE(NativeRegistry::filePath(NativeRegistry::UninstallKey), fixture->filePath());
}

void TestNativeRegistry::cleanup()
{
    fixture.reset();
    home.reset();
}

void TestNativeRegistry::readsRewriteOfSameSizeAndTime()
{
    const QString key = QStringLiteral("ZarmotEditor_1.2.03/AppEdition");
    QVERIFY(fixture->writeRaw("[ZarmotEditor_1.2.03]\nAppEdition=release\n"));
    const auto plainValue = [this, &key] {
        QSettings settings(fixture->filePath(), QSettings::IniFormat);
        return settings.value(key).toString();
    };
    QCOMPARE(plainValue(), QStringLiteral("release"));
    QCOMPARE(NativeRegistry::open(NativeRegistry::UninstallKey)->value(key).toString(),
        QStringLiteral("release"));

    const QFileInfo before(fixture->filePath());
    QVERIFY(fixture->rewriteKeepingTime("[ZarmotEditor_1.2.03]\nAppEdition=inhouse\n"));
    const QFileInfo after(fixture->filePath());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.lastModified(), before.lastModified());
    // Without this the case below would prove nothing.
    QVERIFY2(plainValue() == QStringLiteral("release"), "QSettings no longer caches INI files");

    QCOMPARE(NativeRegistry::open(NativeRegistry::UninstallKey)->value(key).toString(),
        QStringLiteral("inhouse"));
}

void TestNativeRegistry::missingFileReadsAsEmptyKey_data()
{
    QTest::addColumn<QString>("inPlace");
    QTest::newRow("missing") << QString();
    // Read without waiting for a writer.
    QTest::newRow("FIFO") << QStringLiteral("FIFO");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestNativeRegistry::missingFileReadsAsEmptyKey()
{
    QFETCH(QString, inPlace);
    const QString path = fixture->filePath();
    if (inPlace == QLatin1String("FIFO"))
        QVERIFY(TestFiles::makeFifo(path));
    else if (inPlace == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    {
        const auto settings = NativeRegistry::open(NativeRegistry::UninstallKey);
        QVERIFY(settings->allKeys().isEmpty());
        QCOMPARE(settings->status(), QSettings::NoError);
    }
    QCOMPARE(NativeRegistry::readFailure(NativeRegistry::UninstallKey),
        inPlace.isEmpty() ? QString() : QStringLiteral("Not a regular file: %1").arg(path));
    if (inPlace.isEmpty())
        QVERIFY(!QFileInfo::exists(home->registryDir()));
}

void TestNativeRegistry::changesNeverReachTheKey()
{
    const QByteArray text = "[ZarmotEditor_1.2.03]\nAppEdition=release\n";
    QVERIFY(fixture->writeRaw(text));
    {
        // No change can be made through the object: its settings are read-only.
        const auto settings = NativeRegistry::open(NativeRegistry::UninstallKey);
        static_assert(std::is_const<std::remove_reference_t<decltype(*settings)>>::value,
            "the key's settings must be read-only");
        QCOMPARE(settings->value(QStringLiteral("ZarmotEditor_1.2.03/AppEdition")).toString(),
            QStringLiteral("release"));
    }
    QFile file(fixture->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), text);
}

void TestNativeRegistry::readsEveryRewriteOfSameSizeAndTime()
{
    // Each reading is closed before the next, so the next may get the same in-memory file
    // name; QSettings must still parse every one of them anew.
    const QString key = QStringLiteral("ZarmotEditor_1.2.03/AppEdition");
    QVERIFY(fixture->writeRaw("[ZarmotEditor_1.2.03]\nAppEdition=release\n"));
    for (const char* edition : { "inhouse", "release", "inhouse", "release" }) {
        QVERIFY(fixture->rewriteKeepingTime(
            QByteArray("[ZarmotEditor_1.2.03]\nAppEdition=") + edition + '\n'));
        QCOMPARE(NativeRegistry::open(NativeRegistry::UninstallKey)->value(key).toString(),
            QString::fromLatin1(edition));
    }
}

void TestNativeRegistry::snapshotGoesWithTheSettings()
{
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.2.03"))));
    auto settings = NativeRegistry::open(NativeRegistry::UninstallKey);
    const QString snapshot = settings->fileName();
    QVERIFY(snapshot != fixture->filePath());
    QVERIFY(QFileInfo::exists(snapshot));
    settings.reset();
    QVERIFY(!QFileInfo::exists(snapshot));
}

void TestNativeRegistry::leavesNothingOnDiskWhileOpen()
{
    // Whatever moment a run is killed at, no reading of the key can leave anything behind.
    const SavedEnvironment saved({ "TMPDIR" });
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    SavedEnvironment::set("TMPDIR", temp.path().toLocal8Bit());
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.2.03"))));
    const auto listing = [this, &temp] {
        QStringList names;
        for (const QString& folder : { temp.path(), QFileInfo(fixture->filePath()).path() })
            names += QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        return names;
    };
    const QStringList before = listing();
    const auto settings = NativeRegistry::open(NativeRegistry::UninstallKey);
    QCOMPARE(settings->value(QStringLiteral("ZarmotEditor_1.2.03/AppEdition")).toString(),
        QStringLiteral("release"));
    QCOMPARE(listing(), before);
}

QTEST_GUILESS_MAIN(TestNativeRegistry)
#include "tst_nativeregistry.moc"
