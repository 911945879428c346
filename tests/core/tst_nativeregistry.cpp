/*
 * Checks that NativeRegistry::open() gives a fresh, private copy of the uninstall key's INI file.
 * Each case writes the file through RegistryFixture in a home folder of its own, opens the key and
 * compares the values read, or what is left on disk afterwards. The copy lives as long as the
 * returned settings object, so several cases use an inner scope or reset() to end it before they
 * look at the files.
 */
#include "platform/NativeRegistry.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestNativeRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsRewriteOfSameSizeAndTime();
    void missingFileReadsAsEmptyKey();
    void changesNeverReachTheKey();
    void copyGoesWithTheSettings();

private:
    QScopedPointer<TestHome> home;
    QScopedPointer<RegistryFixture> fixture;
};

void TestNativeRegistry::init()
{
    home.reset(new TestHome);
    QVERIFY(home->isValid());
    fixture.reset(new RegistryFixture(*home));
    // The code under test and the fixture have to mean the same file, or the cases below would
    // check nothing.
    QCOMPARE(NativeRegistry::filePath(NativeRegistry::UninstallKey), fixture->filePath());
}

void TestNativeRegistry::cleanup()
{
    // The fixture was built on the home, so it goes first.
    fixture.reset();
    home.reset();
}

void TestNativeRegistry::readsRewriteOfSameSizeAndTime()
{
    const QString key = QStringLiteral("ZarmotEditor_1.2.03/AppEdition");
    QVERIFY(fixture->writeRaw("[ZarmotEditor_1.2.03]\nAppEdition=release\n"));
    // Reads through a new plain QSettings at each call, to show what its cache gives for the same
    // file.
    const auto plainValue = [this, &key] {
        QSettings settings(fixture->filePath(), QSettings::IniFormat);
        return settings.value(key).toString();
    };
    QCOMPARE(plainValue(), QStringLiteral("release"));
    QCOMPARE(NativeRegistry::open(NativeRegistry::UninstallKey)->value(key).toString(),
        QStringLiteral("release"));

    const QFileInfo before(fixture->filePath());
    // "release" and "inhouse" both have seven letters, so with the time kept neither size nor time
    // tells of the change.
    QVERIFY(fixture->rewriteKeepingTime("[ZarmotEditor_1.2.03]\nAppEdition=inhouse\n"));
    const QFileInfo after(fixture->filePath());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.lastModified(), before.lastModified());
    // Without this the case below would prove nothing.
    QVERIFY2(plainValue() == QStringLiteral("release"), "QSettings no longer caches INI files");

    QCOMPARE(NativeRegistry::open(NativeRegistry::UninstallKey)->value(key).toString(),
        QStringLiteral("inhouse"));
}

void TestNativeRegistry::missingFileReadsAsEmptyKey()
{
    {
        const auto settings = NativeRegistry::open(NativeRegistry::UninstallKey);
        QVERIFY(settings->allKeys().isEmpty());
        QCOMPARE(settings->status(), QSettings::NoError);
    }
    // Opening a missing key must not create its folder as a side effect.
    QVERIFY(!QFileInfo::exists(home->registryDir()));
}

void TestNativeRegistry::changesNeverReachTheKey()
{
    const QByteArray text = "[ZarmotEditor_1.2.03]\nAppEdition=release\n";
    QVERIFY(fixture->writeRaw(text));
    {
        const auto settings = NativeRegistry::open(NativeRegistry::UninstallKey);
        settings->setValue(QStringLiteral("ZarmotEditor_1.2.03/AppEdition"), QStringLiteral("x"));
        // sync() forces the change out now, so an untouched key file means that it went to the
        // copy.
        settings->sync();
    }
    QFile file(fixture->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), text);
}

void TestNativeRegistry::copyGoesWithTheSettings()
{
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.2.03"))));
    auto settings = NativeRegistry::open(NativeRegistry::UninstallKey);
    const QString copy = settings->fileName();
    QVERIFY(copy != fixture->filePath());
    QVERIFY(QFileInfo::exists(copy));
    settings.reset();
    QVERIFY(!QFileInfo::exists(copy));
    // The copy has a folder of its own, which goes with it.
    QVERIFY(!QFileInfo::exists(QFileInfo(copy).path()));
}

QTEST_GUILESS_MAIN(TestNativeRegistry)
#include "tst_nativeregistry.moc"
