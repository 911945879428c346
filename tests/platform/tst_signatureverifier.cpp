/*
 * Signs files with keys from SigningKeys and checks which of them SignatureVerifier accepts,
 * comparing most refusals with the exact message. The keys are made once in initTestCase and
 * shared, while init gives every row a new folder. The trusted keys reach the verifier through the
 * environment variable ZARMOT_TRUSTED_KEYS, which each verifying case sets before it makes its
 * verifier and cleanupTestCase removes at the end. The large table describes a signing, an
 * optional later change and the expected message, and its test function carries these out in that
 * order.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/SignatureVerifier.h"
#include "tests/support/SigningKeys.h"
#include "tests/support/TestFiles.h"

class TestSignatureVerifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void verifiesOnlyIntactSignedFiles_data();
    void verifiesOnlyIntactSignedFiles();
    void refusesUnreadableSignature();
    void namesSignatureBesideFile();
    void buildsManifestThatNamesFile();
    void checksDigestTakenElsewhere();

private:
    SigningKeys keys;
    QScopedPointer<QTemporaryDir> dir;
};

void TestSignatureVerifier::initTestCase()
{
    QVERIFY(keys.isValid());
    // The publisher's key, another publisher's key, and a key of a kind that is not Ed25519.
    QVERIFY(keys.add(QStringLiteral("right")));
    QVERIFY(keys.add(QStringLiteral("other")));
    QVERIFY(keys.add(QStringLiteral("ec"), SigningKeys::Kind::EcP256));
}

void TestSignatureVerifier::cleanupTestCase()
{
    qunsetenv("ZARMOT_TRUSTED_KEYS");
}

void TestSignatureVerifier::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

void TestSignatureVerifier::verifiesOnlyIntactSignedFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("signingKey");
    QTest::addColumn<QByteArray>("changedContents");
    QTest::addColumn<int>("signatureSize");
    QTest::addColumn<QStringList>("trustedKeys");
    QTest::addColumn<QString>("check");
    // How the publisher signed: the manifest of the file's own name (empty), of another name,
    // or the file's bytes themselves ("<bytes>", an older form that is no longer trusted).
    QTest::addColumn<QString>("signedAs");

    const QByteArray installer = QByteArray("#!/bin/sh\necho installing\n").repeated(1000);
    const QStringList right { QStringLiteral("right") };
    // The data function runs before init has made the row's folder, so real paths are not known
    // yet. The names in angle brackets mark their places and are filled in by the test function.
    const QString noKeys = QStringLiteral("no trusted keys in <keys>");
    const QString noneVerifies = QStringLiteral("the signature of the name <name> with SHA-256 "
                                                "<hash> does not verify with any trusted key");
    // An empty sixth column means that verification must succeed. A null QByteArray in the third
    // means that the file stays as it was signed.
    QTest::newRow("valid") << installer << "right" << QByteArray() << 64 << right << ""
                           << QString();
    // Two keys that do not fit, one of them of another kind, come before the right one, so the
    // search must go on past both.
    QTest::newRow("right key second among several")
        << installer << "right" << QByteArray() << 64 << QStringList { "other", "ec", "right" }
        << "" << QString();
    QTest::newRow("signature missing") << installer << "" << QByteArray() << 64 << right
                                       << "the signature file <file>.sig is missing" << QString();
    QTest::newRow("signature truncated")
        << installer << "right" << QByteArray() << 63 << right
        << "the signature is 63 bytes long instead of 64" << QString();
    QTest::newRow("signature too long")
        << installer << "right" << QByteArray() << 65 << right
        << "the signature is 65 bytes long instead of 64" << QString();
    QTest::newRow("signed with another key")
        << installer << "other" << QByteArray() << 64 << right << noneVerifies << QString();
    // replace works in place, hence the copy. The text keeps its length of 26 x 1000 = 26000
    // bytes, so the refusal cannot come from the size.
    QTest::newRow("changed after signing")
        << installer << "right" << QByteArray(installer).replace("installing", "installinG") << 64
        << right << noneVerifies << QString();
    // QByteArray("") is empty but not null, so the test does overwrite the file, here with
    // nothing; QByteArray() would leave it unchanged.
    QTest::newRow("emptied after signing")
        << installer << "right" << QByteArray("") << 64 << right << noneVerifies << QString();
    QTest::newRow("signed for another file name")
        << installer << "right" << QByteArray() << 64 << right << noneVerifies
        << "ZarmotEditor other.sh";
    QTest::newRow("file itself signed")
        << installer << "right" << QByteArray() << 64 << right << noneVerifies << "<bytes>";
    // An empty list writes no keys file at all, while the list with one empty name in the next row
    // writes a file of zero bytes. Both must give the same message.
    QTest::newRow("keys file missing")
        << installer << "right" << QByteArray() << 64 << QStringList() << noKeys << QString();
    QTest::newRow("keys file empty")
        << installer << "right" << QByteArray() << 64 << QStringList { "" } << noKeys << QString();
    QTest::newRow("only keys of another kind") << installer << "right" << QByteArray() << 64
                                               << QStringList { "ec" } << noKeys << QString();
    // Null contents leave both the file and its signature missing; the expected message shows that
    // the unreadable file is reported rather than the signature.
    QTest::newRow("file missing") << QByteArray() << "" << QByteArray() << 64 << right
                                  << "the file cannot be read" << QString();
}

void TestSignatureVerifier::verifiesOnlyIntactSignedFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, signingKey);
    QFETCH(QByteArray, changedContents);
    QFETCH(int, signatureSize);
    QFETCH(QStringList, trustedKeys);
    QFETCH(QString, check);
    QFETCH(QString, signedAs);

    const QString path = dir->filePath(QStringLiteral("ZarmotEditor setup.sh"));
    const QString keysPath = dir->filePath(QStringLiteral("trusted-keys.pem"));
    // A null text stands for no file at all.
    if (!contents.isNull())
        QVERIFY(TestFiles::write(path, contents));
    if (!signingKey.isEmpty() && !contents.isNull()) {
        if (signedAs.isEmpty())
            QVERIFY(keys.signFile(signingKey, path));
        else if (signedAs == QLatin1String("<bytes>"))
            QVERIFY(TestFiles::write(path + ".sig", keys.sign(signingKey, contents)));
        else
            QVERIFY(TestFiles::write(
                path + ".sig", keys.signInstaller(signingKey, signedAs, contents)));
        // The full 64 bytes are checked before resizing. leftJustified with truncation then cuts
        // to 63, pads to 65 with one x, or leaves 64 as it is.
        const QByteArray signature = TestFiles::read(path + ".sig");
        QCOMPARE(signature.size(), 64);
        QVERIFY(TestFiles::write(path + ".sig", signature.leftJustified(signatureSize, 'x', true)));
    }
    if (!changedContents.isNull())
        QVERIFY(TestFiles::write(path, changedContents));
    if (!trustedKeys.isEmpty()) {
        QByteArray pem;
        for (const QString& name : trustedKeys)
            pem += name.isEmpty() ? QByteArray() : TestFiles::read(keys.publicKey(name));
        QVERIFY(TestFiles::write(keysPath, pem));
    }
    qputenv("ZARMOT_TRUSTED_KEYS", QFile::encodeName(keysPath));

    SignatureVerifier verifier(path);
    const bool verified = verifier.verify();
    if (check.isEmpty()) {
        QVERIFY2(verified, qPrintable(verifier.getErrorMessage()));
        QVERIFY(verifier.getErrorMessage().isEmpty());
        return;
    }
    QVERIFY(!verified);
    // The hash is taken from the file as it is now, after any change, since that is the digest the
    // message names. Passing both texts in one arg call keeps a percent sign in the path from
    // being taken for a place marker.
    QCOMPARE(verifier.getErrorMessage(),
        QStringLiteral("Signature check failed for %1: %2")
            .arg(path,
                check.replace(QLatin1String("<file>"), path)
                    .replace(QLatin1String("<keys>"), keysPath)
                    .replace(QLatin1String("<name>"), QFileInfo(path).fileName())
                    .replace(QLatin1String("<hash>"),
                        QCryptographicHash::hash(TestFiles::read(path), QCryptographicHash::Sha256)
                            .toHex())));
}

void TestSignatureVerifier::refusesUnreadableSignature()
{
    const QString path = dir->filePath(QStringLiteral("setup.sh"));
    QVERIFY(TestFiles::write(path, "payload"));
    // A folder in the signature's place cannot be read, even by the superuser.
    QVERIFY(QDir().mkdir(path + ".sig"));
    qputenv("ZARMOT_TRUSTED_KEYS", QFile::encodeName(keys.publicKey(QStringLiteral("right"))));
    SignatureVerifier verifier(path);
    // The entry exists here, so the message must say that it cannot be read, not that it is
    // missing.
    QVERIFY(!verifier.verify());
    QCOMPARE(verifier.getErrorMessage(),
        QStringLiteral("Signature check failed for %1: the signature file %1.sig cannot be read")
            .arg(path));
}

void TestSignatureVerifier::namesSignatureBesideFile()
{
    // The ending is added to the whole name, so setup.sh gives setup.sh.sig and not setup.sig.
    QCOMPARE(SignatureVerifier::signaturePath(QStringLiteral("/home/u/Downloads/a b.sh")),
        QStringLiteral("/home/u/Downloads/a b.sh.sig"));
}

void TestSignatureVerifier::buildsManifestThatNamesFile()
{
    // Three lines, each ended by a newline: a fixed tag, the file name and the hex digest as
    // passed. The name is in UTF-8, where its two Japanese characters take three bytes each.
    QCOMPARE(SignatureVerifier::manifest(QStringLiteral("Zarmot 設定.sh"), "00ff"),
        QByteArray("zarmot-installer-signature-v1\nZarmot \xe8\xa8\xad\xe5\xae\x9a.sh\n00ff\n"));
}

void TestSignatureVerifier::checksDigestTakenElsewhere()
{
    // As a download checks its files: the bytes hashed while they were written, the signature
    // under a temporary name, and the manifest naming the file that is not yet there.
    const QString path = dir->filePath(QStringLiteral("setup.sh"));
    const QString temporary = dir->filePath(QStringLiteral(".part-1"));
    const QByteArray body = "installer bytes";
    // setup.sh itself is not written in this case, so the name in the manifest must come from the
    // path and the content from the digest alone.
    QVERIFY(TestFiles::write(
        temporary, keys.signInstaller(QStringLiteral("right"), QStringLiteral("setup.sh"), body)));
    qputenv("ZARMOT_TRUSTED_KEYS", QFile::encodeName(keys.publicKey(QStringLiteral("right"))));
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();

    SignatureVerifier verifier(path);
    verifier.setSignatureFile(temporary);
    QVERIFY2(verifier.verifyDigest(digest), qPrintable(verifier.getErrorMessage()));
    // The same verifier is asked again with a digest in which every a has become b, so the
    // signature no longer fits. This relies on the digest containing an a.
    QVERIFY(!verifier.verifyDigest(QByteArray(digest).replace('a', 'b')));
    // Digest and signature are the ones accepted above; just the file name differs, which shows
    // that a signature cannot be carried over to another name.
    SignatureVerifier renamed(dir->filePath(QStringLiteral("other.sh")));
    renamed.setSignatureFile(temporary);
    QVERIFY(!renamed.verifyDigest(digest));
    QVERIFY(renamed.getErrorMessage().contains(QStringLiteral("other.sh")));
}

QTEST_GUILESS_MAIN(TestSignatureVerifier)
#include "tst_signatureverifier.moc"
