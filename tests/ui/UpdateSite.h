#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "tests/support/LocalHttpServer.h"
#include "tests/support/SigningKeys.h"

// A local update site for the page, dialog and window tests: the update document and the signed
// installers on a LocalHttpServer, and the publisher's key pair (SigningKeys). start() points
// ZARMOT_UPDATE_HOST and ZARMOT_TRUSTED_KEYS at the site, so call it before
// ProcessLauncher::initialize.
//
//     QVERIFY(site.start());
//     QVERIFY(site.addInstaller("ZarmotEditor_1.3.00.sh", StandInProgram::script("exit 0")));
//     site.publish({ UpdateSite::editor("1.3.00", "ZarmotEditor_1.3.00.sh") });
class UpdateSite
{
public:
    enum class Signature { Trusted, Untrusted };
    enum class Delivery { AtOnce, Slowly, Never };

    // One "updates" element of the document, for this build's target system.
    struct Offer
    {
        QString applType;
        QString applName;
        QString version;
        QString url;
        QString fileName;
    };

    UpdateSite();

    bool start();
    LocalHttpServer& server() { return httpServer; }
    // The site's own folder, for scripts and the marks they leave.
    QString folder() const { return dir.path(); }

    // Serves the update document offering these versions (and no web pages).
    void publish(const QList<Offer>& offers);
    // Writes the installer, signs it and serves both under "/installers/" + fileName.
    bool addInstaller(const QString& fileName, const QByteArray& script,
        Delivery delivery = Delivery::AtOnce, Signature signature = Signature::Trusted);
    static QString installerPath(const QString& fileName);

    // An editor entry "Zarmot Editor <major.minor>" and the launcher entry "Zarmot Launcher",
    // each with its installer under "/installers/".
    static Offer editor(const QString& version, const QString& fileName);
    static Offer launcher(const QString& version, const QString& fileName);

private:
    QTemporaryDir dir;
    LocalHttpServer httpServer;
    SigningKeys keys;
};
