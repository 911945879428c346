/*
 * Sets up a local site that offers signed installers. start() starts the server, creates two keys
 * and points the environment at the server and at one of the keys; addInstaller() signs with those
 * keys, so start() has to succeed first. publish() serves the document that lists the offers.
 * editor() and launcher() take their url from installerPath(), as addInstaller() does, so an offer
 * leads to its installer when both get the same file name.
 */
#include "UpdateSite.h"

#include <QFile>
#include <QJsonArray>

#include "core/Utility.h"
#include "platform/PlatformSettings.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UpdateDocumentMaker.h"

namespace {
// These names select a key in the key store. Only the public key of the first is named in
// ZARMOT_TRUSTED_KEYS.
const QString Trusted = QStringLiteral("publisher");
const QString Untrusted = QStringLiteral("stranger");

} // namespace

UpdateSite::UpdateSite() = default;

bool UpdateSite::start()
{
    // The checks stop at the first failure, and the environment is then left untouched.
    if (!dir.isValid() || !httpServer.start() || !keys.add(Trusted) || !keys.add(Untrusted))
        return false;
    qputenv("ZARMOT_UPDATE_HOST", httpServer.hostAndPort().toUtf8());
    qputenv("ZARMOT_TRUSTED_KEYS", QFile::encodeName(keys.publicKey(Trusted)));
    return true;
}

void UpdateSite::publish(const QList<Offer>& offers)
{
    QJsonArray updates;
    for (const Offer& offer : offers) {
        // Each offer gets one target, named by PlatformSettings rather than fixed, so the same
        // test fits each system it runs on.
        updates.append(UpdateDocumentMaker::update(offer.applType, offer.applName, offer.version,
            { UpdateDocumentMaker::target(
                PlatformSettings::targetSystemName(), offer.url, offer.fileName) }));
    }
    httpServer.serve(UpdateDocumentMaker::path(), 200,
        UpdateDocumentMaker::withContent(UpdateDocumentMaker::content(updates, QJsonArray())),
        "application/json");
}

bool UpdateSite::addInstaller(
    const QString& fileName, const QByteArray& script, Delivery delivery, Signature signature)
{
    const QString file = dir.filePath(fileName);
    // The untrusted case is still a real signature over the same bytes, only made with the other
    // key.
    const QString key = signature == Signature::Trusted ? Trusted : Untrusted;
    // The script has to be on disk before it is signed, since signFile() works on the path. The
    // signature is read back below from the same path with ".sig" added.
    if (!TestFiles::write(file, script) || !keys.signFile(key, file))
        return false;
    const QString path = installerPath(fileName);
    // The signature is served without delay whatever the delivery, which affects the installer
    // alone.
    httpServer.serve(
        path + QStringLiteral(".sig"), 200, TestFiles::read(file + QStringLiteral(".sig")));
    switch (delivery) {
    case Delivery::AtOnce:
        httpServer.serve(path, 200, script);
        break;
    // A script of 800 bytes gives 800 / 8 = 100. Below 8 bytes the division gives 0, which qMax
    // raises to 1.
    case Delivery::Slowly:
        // A few chunks some way apart: the download dialog is on top for a while.
        httpServer.serveSlowly(path, script, qMax(1, script.size() / 8), 40);
        break;
    case Delivery::Never:
        httpServer.serveNeverAnswered(path);
        break;
    }
    return true;
}

QString UpdateSite::installerPath(const QString& fileName)
{
    return QStringLiteral("/installers/") + fileName;
}

UpdateSite::Offer UpdateSite::editor(const QString& version, const QString& fileName)
{
    return { QStringLiteral("editor"), QStringLiteral("Zarmot Editor ") + getMajorMinor(version),
        version, installerPath(fileName), fileName };
}

UpdateSite::Offer UpdateSite::launcher(const QString& version, const QString& fileName)
{
    return { QStringLiteral("launcher"), QStringLiteral("Zarmot Launcher"), version,
        installerPath(fileName), fileName };
}
