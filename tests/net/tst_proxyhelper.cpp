#include <QNetworkProxy>
#include <QTest>

#include "net/ProxyHelper.h"
#include "platform/NativeRegistry.h"
#include "tests/support/MessageCapture.h"
#include "tests/support/SavedEnvironment.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHome.h"

class TestProxyHelper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splitsHostAndPort_data();
    void splitsHostAndPort();
    void recognisesIpAddress_data();
    void recognisesIpAddress();
    void detectsFromEnvironment_data();
    void detectsFromEnvironment();
    void detectsFromRegistry_data();
    void detectsFromRegistry();
    void singleLabelHostsBypassNothing();
    void adoptsOnlyIpAddressProxy_data();
    void adoptsOnlyIpAddressProxy();
    void neverLogsCredentials();

private:
    static void setEnvironment(const QByteArray& proxy, const QByteArray& credentials);
    static bool writeInternetSettings(const QByteArray& contents);

    // Created afresh by init() for each row. Rows that write no settings rely on this, since they
    // expect to find none left over from an earlier row.
    QScopedPointer<TestHome> home;
    QScopedPointer<SavedEnvironment> savedVariables;
    // A copy of the process-wide proxy, taken before init() switches it to NoProxy.
    QNetworkProxy savedProxy;
};

namespace {
// A default-constructed QByteArray is null, while QByteArray("") is empty but not null. The tables
// need both, to tell a variable that is not set from one set to nothing.
const QByteArray Unset;
// The same null value as Unset, used for the settings column. The tests check it with isNull() and
// then write no file, whereas QByteArray("") makes them write an empty one.
const QByteArray Missing;
} // namespace

// Runs before each test and each data row. The variables must be saved first, because the lines
// below overwrite them.
void TestProxyHelper::init()
{
    savedVariables.reset(new SavedEnvironment(
        { "HTTP_PROXY", "HTTP_PROXY_CREDENTIALS", "ZARMOT_SITE_HOST", "ZARMOT_UPDATE_HOST" }));
    home.reset(new TestHome);
    QVERIFY(home->isValid());
    // Bypass markers ".maker.test" and "updates.test".
    qputenv("ZARMOT_SITE_HOST", "www.maker.test");
    // The marker for this host is "updates.test", so both the first label and the port have to go.
    // With the port left on, the override entry "updates.test" would not match.
    qputenv("ZARMOT_UPDATE_HOST", "update.updates.test:8080");
    // Clears proxy variables inherited from the machine that runs the tests; otherwise rows
    // expecting no proxy would depend on that machine.
    setEnvironment(Unset, Unset);
    savedProxy = QNetworkProxy::applicationProxy();
    // The starting point for adoptsOnlyIpAddressProxy(), which takes a type of still NoProxy as
    // proof that nothing was applied.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// QTest calls this after a failed test as well, so the tests can leave early through QCOMPARE
// without restoring anything themselves. The home is released before the variables, the reverse of
// the order in init().
void TestProxyHelper::cleanup()
{
    QNetworkProxy::setApplicationProxy(savedProxy);
    home.reset();
    savedVariables.reset();
}

// Sets both variables together, so a caller cannot change the proxy and keep earlier credentials
// by accident. Passing Unset stands for a variable that does not exist.
void TestProxyHelper::setEnvironment(const QByteArray& proxy, const QByteArray& credentials)
{
    SavedEnvironment::set("HTTP_PROXY", proxy);
    SavedEnvironment::set("HTTP_PROXY_CREDENTIALS", credentials);
}

// Returns the outcome instead of checking it here, because QVERIFY only leaves the function it
// stands in. Callers wrap the call in QVERIFY so that a failed write ends the test itself.
bool TestProxyHelper::writeInternetSettings(const QByteArray& contents)
{
    return TestFiles::write(
        NativeRegistry::filePath(NativeRegistry::InternetSettingsKey), contents);
}

// In the rows that do not split, "kept" is the value the test puts in beforehand, so they require
// both output arguments to stay untouched. A missing port is no failure: "proxy" and "proxy:" both
// split and set the port to empty.
void TestProxyHelper::splitsHostAndPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("splits");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::newRow("host and port") << "10.0.0.1:8080" << true << "10.0.0.1"
                                   << "8080";
    QTest::newRow("host only") << "proxy" << true << "proxy"
                               << "";
    QTest::newRow("empty port") << "proxy:" << true << "proxy"
                                << "";
    QTest::newRow("empty") << "" << false << "kept"
                           << "kept";
    QTest::newRow("empty host") << ":8080" << false << "kept"
                                << "kept";
    // This text and the IPv6 one below each hold two colons. They must be refused, not cut at one
    // of them, which here could give the host "http".
    QTest::newRow("scheme") << "http://proxy:8080" << false << "kept"
                            << "kept";
    QTest::newRow("ipv6") << "::1" << false << "kept"
                          << "kept";
}

void TestProxyHelper::splitsHostAndPort()
{
    QFETCH(QString, text);
    QFETCH(bool, splits);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QString splitHost = QStringLiteral("kept");
    QString splitPort = QStringLiteral("kept");

    QCOMPARE(ProxyHelper::splitHostPort(text, splitHost, splitPort), splits);
    QCOMPARE(splitHost, host);
    QCOMPARE(splitPort, port);
}

void TestProxyHelper::recognisesIpAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("address");
    QTest::newRow("address") << "10.0.0.1" << true;
    QTest::newRow("highest parts") << "255.255.255.255" << true;
    // A prefix length does not stop the text from counting as an address. The registry table has a
    // matching row, where "/24" stays part of the reported host.
    QTest::newRow("prefix length") << "10.0.0.1/24" << true;
    // Together with the row for 255, this pins the upper limit of a part.
    QTest::newRow("part above 255") << "256.1.1.1" << false;
    QTest::newRow("three parts") << "1.2.3" << false;
    QTest::newRow("five parts") << "1.2.3.4.5" << false;
    QTest::newRow("letter part") << "1.2.3.x" << false;
    // Splitting at the dots gives four parts, "1", "", "2" and "3", so counting parts is not
    // enough; each must also hold a number.
    QTest::newRow("empty part") << "1..2.3" << false;
    QTest::newRow("host name") << "proxy.corp.test" << false;
    QTest::newRow("empty") << "" << false;
}

void TestProxyHelper::recognisesIpAddress()
{
    QFETCH(QString, host);
    QFETCH(bool, address);

    QCOMPARE(ProxyHelper::isIpAddress(host), address);
}

// An address is reported only with a port from 1 to 65535, while a host name is reported whatever
// its port. Rows expecting ProxyNone leave the last four columns empty, as the test does not
// compare them.
void TestProxyHelper::detectsFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("proxy");
    QTest::addColumn<QByteArray>("credentials");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // Kept as int because the status column is declared as int, and QTest requires each value to
    // have the type of its column.
    const int none = ProxyHelper::ProxyNone;
    const int hostName = ProxyHelper::ProxyHostName;
    const int ipAddress = ProxyHelper::ProxyIpAddress;
    QTest::newRow("unset") << Unset << Unset << none << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("empty") << QByteArray("") << Unset << none << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("address and port")
        << QByteArray("10.1.2.3:8080") << Unset << ipAddress << "10.1.2.3"
        << "8080"
        << ""
        << "";
    QTest::newRow("host name and port")
        << QByteArray("proxy.corp.test:3128") << Unset << hostName << "proxy.corp.test"
        << "3128"
        << ""
        << "";
    // 256 is too large for an address part, so the text is not rejected but falls into the host
    // name case.
    QTest::newRow("not an address")
        << QByteArray("256.1.1.1:3128") << Unset << hostName << "256.1.1.1"
        << "3128"
        << ""
        << "";
    QTest::newRow("scheme") << QByteArray("http://10.1.2.3:8080") << Unset << none << ""
                            << ""
                            << ""
                            << "";
    QTest::newRow("empty host") << QByteArray(":8080") << Unset << none << ""
                                << ""
                                << ""
                                << "";
    // The same address with a port is accepted above. Without one the whole setting counts as no
    // proxy, and no default port is filled in.
    QTest::newRow("no port") << QByteArray("10.1.2.3") << Unset << none << ""
                             << ""
                             << ""
                             << "";
    QTest::newRow("empty port") << QByteArray("10.1.2.3:") << Unset << none << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("port 0") << QByteArray("10.1.2.3:0") << Unset << none << ""
                            << ""
                            << ""
                            << "";
    // The highest valid port. The next row goes one higher and turns the same address into no
    // proxy.
    QTest::newRow("port 65535") << QByteArray("10.1.2.3:65535") << Unset << ipAddress << "10.1.2.3"
                                << "65535"
                                << ""
                                << "";
    QTest::newRow("port 65536") << QByteArray("10.1.2.3:65536") << Unset << none << ""
                                << ""
                                << ""
                                << "";
    // The port of a host name is handed back as text without a range check, so 70000 comes through
    // unchanged. For an address it would lead to ProxyNone.
    QTest::newRow("host name, port too high")
        << QByteArray("proxy.corp.test:70000") << Unset << hostName << "proxy.corp.test"
        << "70000"
        << ""
        << "";
    QTest::newRow("host name, no port")
        << QByteArray("proxy.corp.test") << Unset << hostName << "proxy.corp.test"
        << ""
        << ""
        << "";
    QTest::newRow("port not a number") << QByteArray("10.1.2.3:80a") << Unset << none << ""
                                       << ""
                                       << ""
                                       << "";
    // Refused although +80 has the value of a valid port: the text must consist of digits, not
    // merely convert to a number in range.
    QTest::newRow("port with sign") << QByteArray("10.1.2.3:+80") << Unset << none << ""
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("credentials") << QByteArray("10.1.2.3:8080") << QByteArray("alice:secret")
                                 << ipAddress << "10.1.2.3"
                                 << "8080"
                                 << "alice"
                                 << "secret";
    // Without a colon the whole text is the user, and the password is empty.
    QTest::newRow("credentials without colon")
        << QByteArray("10.1.2.3:8080") << QByteArray("alice") << ipAddress << "10.1.2.3"
        << "8080"
        << "alice"
        << "";
    // It is unclear which colon separates user from password, so both are dropped. The proxy
    // itself is still reported.
    QTest::newRow("credentials with two colons")
        << QByteArray("10.1.2.3:8080") << QByteArray("alice:se:cret") << ipAddress << "10.1.2.3"
        << "8080"
        << ""
        << "";
    // A password without a user is dropped too, so the expected password is empty and not
    // "secret".
    QTest::newRow("credentials without user")
        << QByteArray("10.1.2.3:8080") << QByteArray(":secret") << ipAddress << "10.1.2.3"
        << "8080"
        << ""
        << "";
    QTest::newRow("host name with credentials")
        << QByteArray("proxy.corp.test:3128") << QByteArray("alice:secret") << hostName
        << "proxy.corp.test"
        << "3128"
        << "alice"
        << "secret";
}

void TestProxyHelper::detectsFromEnvironment()
{
    QFETCH(QByteArray, proxy);
    QFETCH(QByteArray, credentials);
    QFETCH(int, status);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    setEnvironment(proxy, credentials);
    // Something the registry would report otherwise, to show that it is not read.
    QVERIFY(writeInternetSettings("ProxyEnable=1\nProxyServer=10.9.9.9:9999\n"));
    ProxyHelper helper;
    QString foundHost, foundPort, foundUser, foundPassword;

    // Asks the same helper twice, first for the details and then through detectProxy(), where
    // false selects the environment. Both must agree on the status.
    QCOMPARE(int(helper.getProxyFromEnvironment(foundHost, foundPort, foundUser, foundPassword)),
        status);
    QCOMPARE(int(helper.detectProxy(false)), status);
    if (status == ProxyHelper::ProxyNone)
        return;
    QCOMPARE(foundHost, host);
    QCOMPARE(foundPort, port);
    QCOMPARE(foundUser, user);
    QCOMPARE(foundPassword, password);
}

// Rows go roughly in the order of precedence they establish: the switch, then the auto config
// address, then the bypass list, then the server entry. Host and port are compared only for the
// host name and address statuses.
void TestProxyHelper::detectsFromRegistry_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    const int none = ProxyHelper::ProxyNone;
    const int autoConfig = ProxyHelper::ProxyAutoConfig;
    const int bypassed = ProxyHelper::ProxyBypassed;
    const int hostName = ProxyHelper::ProxyHostName;
    const int ipAddress = ProxyHelper::ProxyIpAddress;
    // A QByteArray and not a plain literal, so that + can join it with the literals in the rows.
    const QByteArray on = "ProxyEnable=1\n";
    // No file means no proxy, but the next row shows that an existing empty file means auto
    // config. The two must not be treated alike.
    QTest::newRow("missing file") << Missing << none << ""
                                  << "";
    QTest::newRow("empty file") << QByteArray("") << autoConfig << ""
                                << "";
    // A missing switch is not the same as a switch set to 0: it gives auto config, and the server
    // named beside it is ignored.
    QTest::newRow("no ProxyEnable") << QByteArray("ProxyServer=10.0.0.1:8080\n") << autoConfig << ""
                                    << "";
    // Key names are case-sensitive, so this counts as having no ProxyEnable at all.
    QTest::newRow("ProxyEnable in other case")
        << QByteArray("proxyenable=1\nProxyServer=10.0.0.1:8080\n") << autoConfig << ""
        << "";
    QTest::newRow("switched off") << QByteArray("ProxyEnable=0\nProxyServer=10.0.0.1:8080\n")
                                  << none << ""
                                  << "";
    QTest::newRow("manual address") << on + "ProxyServer=10.0.0.1:8080\n"
                                    << ipAddress << "10.0.0.1"
                                    << "8080";
    QTest::newRow("any non-zero switch")
        << QByteArray("ProxyEnable=2\nProxyServer=10.0.0.1:8080\n") << ipAddress << "10.0.0.1"
        << "8080";
    // A non-empty auto config address wins over a manual server. The next row shows that an empty
    // one is ignored and the server is used.
    QTest::newRow("auto config") << on
            + "AutoConfigURL=http://wpad.corp.test/proxy.pac\nProxyServer=10.0.0.1:8080\n"
                                 << autoConfig << ""
                                 << "";
    QTest::newRow("empty auto config") << on + "AutoConfigURL=\nProxyServer=10.0.0.1:8080\n"
                                       << ipAddress << "10.0.0.1"
                                       << "8080";
    // The entry "*.maker.test" contains the marker ".maker.test", which is enough to bypass the
    // proxy. The status then replaces the address, although a valid server is set.
    QTest::newRow("bypass maker domain")
        << on + "ProxyOverride=\"localhost;*.maker.test\"\nProxyServer=10.0.0.1:8080\n"
        << bypassed << ""
        << "";
    QTest::newRow("bypass update domain")
        << on + "ProxyOverride=updates.test\nProxyServer=10.0.0.1:8080\n"
        << bypassed << ""
        << "";
    // None of the four entries matches. "maker.test" lacks the leading dot of the marker
    // ".maker.test", and the empty entry between the two semicolons must not match either.
    QTest::newRow("bypass list without markers")
        << on + "ProxyOverride=\"localhost;<local>;;maker.test\"\nProxyServer=10.0.0.1:8080\n"
        << ipAddress << "10.0.0.1"
        << "8080";
    QTest::newRow("bypass marker in other case")
        << on + "ProxyOverride=*.MAKER.TEST\nProxyServer=10.0.0.1:8080\n"
        << ipAddress << "10.0.0.1"
        << "8080";
    QTest::newRow("no ProxyServer") << on << none << ""
                                    << "";
    QTest::newRow("empty ProxyServer") << on + "ProxyServer=\n"
                                       << none << ""
                                       << "";
    QTest::newRow("only https and ftp")
        << on + "ProxyServer=\"https=10.0.0.2:443;ftp=10.0.0.3:21\"\n"
        << none << ""
        << "";
    QTest::newRow("http after https and ftp")
        << on + "ProxyServer=\"https=10.0.0.2:443;ftp=10.0.0.3:21;http=10.0.0.4:3128\"\n"
        << ipAddress << "10.0.0.4"
        << "3128";
    QTest::newRow("protocol in capitals") << on + "ProxyServer=\"HTTP=10.0.0.4:3128\"\n"
                                          << none << ""
                                          << "";
    // An entry without a protocol is as good as one for http, so the first of the two wins. The
    // next row swaps them and gets the other address.
    QTest::newRow("plain entry before http")
        << on + "ProxyServer=\"10.0.0.5:8080;http=10.0.0.4:3128\"\n"
        << ipAddress << "10.0.0.5"
        << "8080";
    QTest::newRow("http before plain entry")
        << on + "ProxyServer=\"http=10.0.0.4:3128;10.0.0.5:8080\"\n"
        << ipAddress << "10.0.0.4"
        << "3128";
    // "http=a=b" has two equals signs and cannot be read as protocol and server, so the search
    // moves on to the plain entry.
    QTest::newRow("entry with two equals signs skipped")
        << on + "ProxyServer=\"http=a=b;10.0.0.5:8080\"\n"
        << ipAddress << "10.0.0.5"
        << "8080";
    // Unlike the malformed entry above, an empty one is not passed over, and the valid http entry
    // behind it is never reached.
    QTest::newRow("empty first entry ends the search")
        << on + "ProxyServer=\";http=10.0.0.4:3128\"\n"
        << none << ""
        << "";
    QTest::newRow("host name") << on + "ProxyServer=proxy.corp.test:3128\n"
                               << hostName << "proxy.corp.test"
                               << "3128";
    QTest::newRow("address with prefix length") << on + "ProxyServer=10.0.0.1/24:8080\n"
                                                << ipAddress << "10.0.0.1/24"
                                                << "8080";
    QTest::newRow("no port") << on + "ProxyServer=10.0.0.1\n"
                             << none << ""
                             << "";
    QTest::newRow("empty port") << on + "ProxyServer=10.0.0.1:\n"
                                << none << ""
                                << "";
    QTest::newRow("port 65536") << on + "ProxyServer=10.0.0.1:65536\n"
                                << none << ""
                                << "";
    QTest::newRow("host name, port too high") << on + "ProxyServer=proxy.corp.test:99999\n"
                                              << hostName << "proxy.corp.test"
                                              << "99999";
    QTest::newRow("host name, no port") << on + "ProxyServer=proxy.corp.test\n"
                                        << hostName << "proxy.corp.test"
                                        << "";
    QTest::newRow("port not a number") << on + "ProxyServer=10.0.0.1:http\n"
                                       << none << ""
                                       << "";
}

void TestProxyHelper::detectsFromRegistry()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, status);
    QFETCH(QString, host);
    QFETCH(QString, port);
    // Tests for null and not for empty, since the "empty file" row must still write its file.
    if (!settings.isNull())
        QVERIFY(writeInternetSettings(settings));
    // The environment's proxy must not leak into the registry's result.
    setEnvironment("10.8.8.8:8888", "alice:secret");
    ProxyHelper helper;
    QString foundHost, foundPort;
    // Filled beforehand because the settings carry no credentials: when a proxy is found, the
    // helper has to clear both values, not just leave them alone.
    QString foundUser = QStringLiteral("stale");
    QString foundPassword = QStringLiteral("stale");

    QCOMPARE(
        int(helper.getProxyFromRegistry(foundHost, foundPort, foundUser, foundPassword)), status);
    QCOMPARE(int(helper.detectProxy(true)), status);
    if (status != ProxyHelper::ProxyHostName && status != ProxyHelper::ProxyIpAddress)
        return;
    QCOMPARE(foundHost, host);
    QCOMPARE(foundPort, port);
    QCOMPARE(foundUser, QString());
    QCOMPARE(foundPassword, QString());
}

// Such hosts leave a bypass marker empty, which must not match every entry of the list.
void TestProxyHelper::singleLabelHostsBypassNothing()
{
    // "localhost" has no dot, so nothing remains once its first label is removed. The update host
    // ends up the same after losing its port. A text search for an empty string succeeds in any
    // text, which would turn each override entry into a bypass.
    qputenv("ZARMOT_SITE_HOST", "localhost");
    qputenv("ZARMOT_UPDATE_HOST", "localhost:8080");
    QVERIFY(writeInternetSettings(
        "ProxyEnable=1\nProxyOverride=\"<local>;intranet\"\nProxyServer=10.0.0.1:8080\n"));
    const ProxyHelper helper;

    QCOMPARE(helper.detectProxy(true), ProxyHelper::ProxyIpAddress);
}

// The last two columns are what the variables must hold after applyProxy(), not input. Adopting a
// proxy writes HTTP_PROXY as host and port; when nothing is adopted, both variables must stay as
// they were.
void TestProxyHelper::adoptsOnlyIpAddressProxy_data()
{
    QTest::addColumn<bool>("fromRegistry");
    QTest::addColumn<QByteArray>("proxy");
    QTest::addColumn<QByteArray>("credentials");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("adopted");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("writtenProxy");
    QTest::addColumn<QByteArray>("writtenCredentials");
    const QByteArray registryAddress = "ProxyEnable=1\nProxyServer=10.0.0.4:3128\n";
    QTest::newRow("environment address with credentials")
        << false << QByteArray("10.1.2.3:8080") << QByteArray("alice:secret") << Missing << true
        << "10.1.2.3" << 8080 << "alice"
        << "secret" << QByteArray("10.1.2.3:8080") << QByteArray("alice:secret");
    // The credentials are written back in full form, so "alice" becomes "alice:" with an empty
    // password after the colon.
    QTest::newRow("environment credentials without colon")
        << false << QByteArray("10.1.2.3:8080") << QByteArray("alice") << Missing << true
        << "10.1.2.3" << 8080 << "alice"
        << "" << QByteArray("10.1.2.3:8080") << QByteArray("alice:");
    QTest::newRow("environment without credentials")
        << false << QByteArray("10.1.2.3:8080") << Unset << Missing << true << "10.1.2.3" << 8080
        << ""
        << "" << QByteArray("10.1.2.3:8080") << Unset;
    // The settings hold a usable address, yet it must not serve as a fallback: only the source
    // asked for counts, and a host name from there is not adopted.
    QTest::newRow("environment host name")
        << false << QByteArray("proxy.corp.test:3128") << QByteArray("alice:secret")
        << registryAddress << false << "" << 0 << ""
        << "" << QByteArray("proxy.corp.test:3128") << QByteArray("alice:secret");
    QTest::newRow("registry address replaces environment host name")
        << true << QByteArray("proxy.corp.test:3128") << Unset << registryAddress << true
        << "10.0.0.4" << 3128 << ""
        << "" << QByteArray("10.0.0.4:3128") << Unset;
    QTest::newRow("registry address leaves credentials variable")
        << true << QByteArray("proxy.corp.test:3128") << QByteArray("alice:secret")
        << registryAddress << true << "10.0.0.4" << 3128 << ""
        << "" << QByteArray("10.0.0.4:3128") << QByteArray("alice:secret");
    QTest::newRow("registry auto config")
        << true << Unset << Unset
        << QByteArray("ProxyEnable=1\nAutoConfigURL=http://wpad/p.pac\nProxyServer=10.0.0.4:3128\n")
        << false << "" << 0 << ""
        << "" << Unset << Unset;
    QTest::newRow("registry file missing")
        << true << Unset << Unset << Missing << false << "" << 0 << ""
        << "" << Unset << Unset;
}

void TestProxyHelper::adoptsOnlyIpAddressProxy()
{
    QFETCH(bool, fromRegistry);
    QFETCH(QByteArray, proxy);
    QFETCH(QByteArray, credentials);
    QFETCH(QByteArray, settings);
    QFETCH(bool, adopted);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, writtenProxy);
    QFETCH(QByteArray, writtenCredentials);
    setEnvironment(proxy, credentials);
    if (!settings.isNull())
        QVERIFY(writeInternetSettings(settings));
    ProxyHelper helper;

    QCOMPARE(helper.applyProxy(fromRegistry), adopted);
    // Read back from Qt and not from the helper, so the test sees what later network requests in
    // this process would use.
    const QNetworkProxy applied = QNetworkProxy::applicationProxy();
    if (adopted) {
        QCOMPARE(applied.type(), QNetworkProxy::HttpProxy);
        QCOMPARE(applied.hostName(), host);
        QCOMPARE(int(applied.port()), port);
        QCOMPARE(applied.user(), user);
        QCOMPARE(applied.password(), password);
    } else {
        QCOMPARE(applied.type(), QNetworkProxy::NoProxy);
    }
    // Checked apart from the value, because qgetenv() gives an empty result for an unset variable
    // and QByteArray compares null and empty as equal.
    QCOMPARE(qEnvironmentVariableIsSet("HTTP_PROXY"), !writtenProxy.isNull());
    QCOMPARE(qgetenv("HTTP_PROXY"), writtenProxy);
    QCOMPARE(qEnvironmentVariableIsSet("HTTP_PROXY_CREDENTIALS"), !writtenCredentials.isNull());
    QCOMPARE(qgetenv("HTTP_PROXY_CREDENTIALS"), writtenCredentials);
}

void TestProxyHelper::neverLogsCredentials()
{
    setEnvironment("10.1.2.3:8080", "alice:s3cr3t-Pa55");
    QVERIFY(writeInternetSettings("ProxyEnable=1\nProxyServer=10.0.0.4:3128\n"));
    QStringList messages;
    {
        // Capturing ends with this block, before the checks below report anything. The messages
        // therefore have to be copied out while the capture still exists.
        const MessageCapture capture;
        ProxyHelper helper;
        // The environment comes first because applyProxy(true) replaces HTTP_PROXY with the
        // address from the settings. The return values do not matter here; the calls only have to
        // go through both sources.
        helper.detectProxy(false);
        helper.applyProxy(false);
        helper.detectProxy(true);
        helper.applyProxy(true);
        messages = capture.messages();
    }

    // qAsConst keeps the loop from detaching the list, which a range-based for over a non-const Qt
    // container may do.
    for (const QString& message : qAsConst(messages))
        QVERIFY2(!message.contains(QStringLiteral("s3cr3t-Pa55")), qPrintable(message));
}

// Supplies a main() with a QCoreApplication, so the tests run without a display. The moc file has
// to be included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestProxyHelper)
#include "tst_proxyhelper.moc"
