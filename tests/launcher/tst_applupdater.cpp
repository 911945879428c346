/*
 * Feeds update documents to an ApplUpdater and compares its answers with expected texts. Each test
 * function and each data row starts from a temporary home, a registry and an updater built by
 * init(), and cleanup() tears them down again. Installed versions go in through install(),
 * documents through offer() or directly through setApplUpdateInfo(), and describe() turns most
 * results into short texts that also tell which listed entry was chosen. Data functions supply
 * rows, and the test function of the same name replays each of them. The tests of refused
 * documents load a valid one first, because they check that its answers survive.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedPointer>
#include <QTest>

#include "core/Registry.h"
#include "launcher/ApplUpdater.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/UpdateDocumentMaker.h"

// The three questions of what to offer: the newest of a newer major.minor than an installed
// version, its newest patch, and the newest version of an application type.
enum class Query { RecentVersion, UpdatingVersion, NewVersion };
// QTest::addColumn<Query>() and QFETCH pass values through Qt's meta-type system, which knows only
// registered types. The macro needs the complete enum and has to stand outside any namespace or
// class.
Q_DECLARE_METATYPE(Query)

class TestApplUpdater : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these two by name and calls them around every data row, not just once per
    // function, so no row sees what another installed or offered.
    void init();
    void cleanup();

    // The private slots run in the order of declaration. A slot whose name ends in _data is not a
    // test itself but fills the table for the slot without that ending.
    void acceptsEmptyTextAsDefaultDocument();
    void writesDefaultDocument();
    void refusesDocument_data();
    void refusesDocument();
    void acceptsContentWithUnknownKeysOnly();
    void ignoresUpdateDate_data();
    void ignoresUpdateDate();
    void keepsIncompleteUpdateAsEmptyEntry();
    void readsTargets();
    void readsWebVersions_data();
    void readsWebVersions();
    void answersNothingBeforeAnyDocument();

    void listsEntriesOfType();
    void findsEditorInfo_data();
    void findsEditorInfo();
    void givesEditorDownloadInfo_data();
    void givesEditorDownloadInfo();
    void offersInstallableVersions_data();
    void offersInstallableVersions();
    void offersVersion_data();
    void offersVersion();
    void refusedDocumentKeepsAnswering();

private:
    // Installs versions given as "editor 0.5.12 release", in this catalogue order.
    bool install(const QStringList& versions);
    // Returns whether the updater accepted the document. An update is written "editor 0.6.1", with
    // an optional third word for the target systems, such as "win64,macosx". The rows with "-"
    // there expect an entry that is listed but not offered for installation.
    bool offer(const QStringList& updates, const QStringList& webVersions = QStringList());
    // The answer to the query about asked: a version as install() takes it, or for the new
    // version an application type.
    ApplUpdateInfo answer(Query query, const QString& asked) const;

    // Declared in the order of construction. Members are destroyed in reverse, so even without
    // cleanup() the updater goes before the registry it was given as a plain pointer.
    QScopedPointer<TestHome> home;
    QScopedPointer<RegistryFixture> fixture;
    QScopedPointer<Registry> registry;
    QScopedPointer<ApplUpdater> updater;
};

namespace {
// The type texts match the first word of the descriptions below. They are compared with case, so
// "Editor" is another type.
const QString Editor = QStringLiteral("editor");
const QString Launcher = QStringLiteral("launcher");
// The system that the updater is expected to choose downloads for. Expected error texts spell it
// out in brackets, so they have to change together with it.
const QString Target = QStringLiteral("linux64");

// "editor 0.7.0 #1" for the entry that the document lists at index 1, "" for the empty result.
QString describe(const ApplUpdateInfo& entry)
{
    // Without this check an empty result would come out as " #" with its blanks and never equal
    // the "" that rows use for no offer.
    if (entry.isEmpty())
        return QString();
    // Takes everything after the first '#', so the name "Zarmot Editor #1" gives "1". The index
    // makes two entries of the same type and version distinguishable.
    const QString index = entry.getApplName().section(QLatin1Char('#'), 1);
    return QStringLiteral("%1 %2 #%3").arg(entry.getApplType(), entry.getVersion(), index);
}

// Keeps the order and the number of the entries, so comparing the texts also checks sorting and
// catches surplus entries.
QStringList describe(const QList<ApplUpdateInfo>& entries)
{
    QStringList texts;
    for (const ApplUpdateInfo& entry : entries)
        texts.append(describe(entry));
    return texts;
}

// "editor 0.5.12 release" as a version record.
EditorInfo versionOf(const QString& text)
{
    // The text must have three words, as parts.at() asserts on a missing one. An application type
    // alone must therefore not be passed here.
    const QStringList parts = text.split(QLatin1Char(' '));
    // The constructor takes the edition before the version, unlike the text: "editor 0.5.12
    // release" becomes EditorInfo("editor", "release", "0.5.12").
    return EditorInfo(parts.at(0), parts.at(2), parts.at(1));
}

QList<EditorInfo> versionsOf(const QStringList& texts)
{
    QList<EditorInfo> versions;
    for (const QString& text : texts)
        versions.append(versionOf(text));
    return versions;
}

// QJsonDocument has separate constructors for arrays and objects, so the kind has to be told apart
// here. A value that is neither would become an empty object.
QByteArray json(const QJsonValue& value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson()
                           : QJsonDocument(value.toObject()).toJson();
}

// The position in the list is handed on as the index of the entry, which describe() later shows
// after the '#'.
QJsonArray updatesOf(const QStringList& descriptions)
{
    QJsonArray updates;
    for (int i = 0; i < descriptions.size(); ++i)
        updates.append(UpdateDocumentMaker::update(descriptions.at(i), i));
    return updates;
}

// What parsing a lone "{" leaves in errorMessage. refusesDocument() provokes it first, so a row
// that expects this text checks that the refusal left the message untouched.
const QString EarlierError
    = QStringLiteral("Failed to parse JSON document: code[1] message[unterminated object]");
} // namespace

void TestApplUpdater::init()
{
    home.reset(new TestHome);
    // A failed check ends init() early, and Qt Test then skips the test function, so no test runs
    // with half of the objects missing.
    QVERIFY(home->isValid());
    fixture.reset(new RegistryFixture(*home));
    // mkpath() also succeeds when the folder exists already.
    QVERIFY(QDir().mkpath(home->makerFolder()));
    registry.reset(new Registry(home->catalogueFile()));
    updater.reset(new ApplUpdater(testLauncher()));
    // The scoped pointer keeps the ownership, so the registry has to outlive the updater.
    updater->setRegistry(registry.data());
}

void TestApplUpdater::cleanup()
{
    // The reverse of the order in init(). The updater holds a pointer to the registry, and the
    // temporary home that all of them work in goes last.
    updater.reset();
    registry.reset();
    fixture.reset();
    home.reset();
}

bool TestApplUpdater::install(const QStringList& versions)
{
    for (int i = 0; i < versions.size(); ++i) {
        // The prefix makes the order by name equal the order of the list: index 2 becomes
        // "Entry02_" and index 10 "Entry10_". Without the padding "Entry10_" would sort before
        // "Entry2_". Two digits keep this true for up to 100 versions.
        RegistryProduct product = RegistryFixture::forVersion(versionOf(versions.at(i)));
        // The registry lists subkeys by name.
        product.subkey
            = QStringLiteral("Entry%1_").arg(i, 2, 10, QLatin1Char('0')) + product.subkey;
        // The versions before a failed one stay added, so callers wrap the result in QVERIFY and
        // give up the test.
        if (!fixture->add(product))
            return false;
    }
    // An empty list ends here as well, so rows with nothing installed pass the caller's check.
    return true;
}

bool TestApplUpdater::offer(const QStringList& updates, const QStringList& webVersions)
{
    return updater->setApplUpdateInfo(
        QString::fromUtf8(UpdateDocumentMaker::document(updates, webVersions)));
}

void TestApplUpdater::acceptsEmptyTextAsDefaultDocument()
{
    // Loads something first, so that the empty lists below show a replaced document and not merely
    // the initial state.
    QVERIFY(offer({ QStringLiteral("editor 0.6.1") }, { QStringLiteral("newsweb 1.2") }));
    // The offer above is a successful call too. Clearing the message ensures that the text
    // compared below comes from the call with the empty text.
    updater->message.clear();
    QVERIFY(updater->setApplUpdateInfo(QString()));
    QCOMPARE(updater->message, QStringLiteral("ApplUpdateInfo set."));
    QVERIFY(updater->errorMessage.isEmpty());
    QVERIFY(updater->getApplUpdateInfoList(Editor).isEmpty());
    // Entries that could not be read are listed under the empty type, so this rules out that the
    // default document leaves such an entry behind.
    QVERIFY(updater->getApplUpdateInfoList(QString()).isEmpty());
    QVERIFY(updater->getWebUpdateInfo(QStringLiteral("newsweb")).getVersion().isEmpty());
}

void TestApplUpdater::writesDefaultDocument()
{
    const QString text = updater->getDefaultUpdateInfoJson();
    const QJsonObject appVersions { { QStringLiteral("update_date"), QString() },
        { QStringLiteral("updates"), QJsonArray() } };
    const QJsonObject expected { { QStringLiteral("1.0.0"),
        QJsonObject { { QStringLiteral("app_versions"), appVersions },
            { QStringLiteral("web_versions"), QJsonArray() } } } };
    // QJsonObject keeps its keys sorted, so the order in which the expected object is built does
    // not matter, only its content and the layout.
    QCOMPARE(text, QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Indented)));
    // Checks the indentation of four spaces literally, since the comparison above produces both
    // sides with the same Qt writer.
    QVERIFY(text.contains(QStringLiteral("\n    \"1.0.0\": {\n")));
}

void TestApplUpdater::refusesDocument_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("errorText");
    // Content with a proper update. Rows wrap it in an array or put it under another key, so that
    // the wrapping is the only reason left for the refusal.
    const QJsonObject valid
        = UpdateDocumentMaker::content(updatesOf({ QStringLiteral("editor 0.9.0") }), QJsonArray());
    // The text begins with '<', which cannot start a JSON value, so the parser stops with its code
    // 5.
    QTest::newRow("not JSON")
        << QByteArray("<html><body>Service unavailable</body></html>")
        << QStringLiteral("Failed to parse JSON document: code[5] message[illegal value]");
    // An empty expected text stands for any parse error: the first 20 bytes are no complete
    // document, but which code results depends on where the cut falls.
    QTest::newRow("truncated")
        << UpdateDocumentMaker::document({ QStringLiteral("editor 0.9.0") }).left(20) << QString();
    // Refusals of a document that parses set no text of their own.
    QTest::newRow("empty object") << QByteArray("{}") << EarlierError;
    // An empty object is refused, while one with nothing but an unknown key is accepted, as
    // acceptsContentWithUnknownKeysOnly() shows.
    QTest::newRow("format value an empty object")
        << UpdateDocumentMaker::withContent(QJsonObject()) << EarlierError;
    QTest::newRow("format value a string")
        << UpdateDocumentMaker::withContent(QStringLiteral("current")) << EarlierError;
    QTest::newRow("format value an array")
        << UpdateDocumentMaker::withContent(QJsonArray { valid }) << EarlierError;
    QTest::newRow("format key missing")
        << json(QJsonObject { { QStringLiteral("1.0.1"), valid } }) << EarlierError;
    QTest::newRow("array root") << json(
        QJsonArray { QJsonObject { { QStringLiteral("1.0.0"), valid } } })
                                << EarlierError;
}

void TestApplUpdater::refusesDocument()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, errorText);
    // The document that must still answer at the end of the test, with one update and one web page
    // so that both parts are covered.
    QVERIFY(offer({ QStringLiteral("editor 0.6.1") }, { QStringLiteral("newsweb 1.2") }));
    // Puts a known text into errorMessage. Otherwise a refusal that sets no text could not be told
    // from one that clears it.
    QVERIFY(!updater->setApplUpdateInfo(QStringLiteral("{")));
    QCOMPARE(updater->errorMessage, EarlierError);

    QVERIFY(!updater->setApplUpdateInfo(QString::fromUtf8(text)));
    if (errorText.isEmpty())
        QVERIFY(updater->errorMessage.startsWith(
            QStringLiteral("Failed to parse JSON document: code[")));
    else
        QCOMPARE(updater->errorMessage, errorText);
    // The engine goes on answering from the document it accepted last.
    QCOMPARE(describe(updater->getApplUpdateInfoList(Editor)),
        QStringList { QStringLiteral("editor 0.6.1 #0") });
    // The web pages must survive together with the updates, so a refusal may not replace just one
    // of the two.
    QCOMPARE(
        updater->getWebUpdateInfo(QStringLiteral("newsweb")).getVersion(), QStringLiteral("1.2"));
}

void TestApplUpdater::acceptsContentWithUnknownKeysOnly()
{
    QVERIFY(offer({ QStringLiteral("editor 0.6.1") }, { QStringLiteral("newsweb 1.2") }));
    // One key is enough for the content not to be empty. The document then counts as valid and
    // replaces the earlier updates and web pages with empty lists.
    QVERIFY(updater->setApplUpdateInfo(QString::fromUtf8(
        UpdateDocumentMaker::withContent(QJsonObject { { QStringLiteral("comment"), 1 } }))));
    QCOMPARE(updater->message, QStringLiteral("ApplUpdateInfo set."));
    QVERIFY(updater->getApplUpdateInfoList(Editor).isEmpty());
    QVERIFY(updater->getWebUpdateInfo(QStringLiteral("newsweb")).getVersion().isEmpty());
}

void TestApplUpdater::ignoresUpdateDate_data()
{
    QTest::addColumn<QJsonValue>("updateDate");
    QTest::addColumn<bool>("misplaced");
    // An undefined value tells the test to leave the key out altogether, which differs from
    // writing null.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("a number") << QJsonValue(20240501) << false;
    QTest::newRow("an object") << QJsonValue(QJsonObject { { QStringLiteral("y"), 2024 } })
                               << false;
    // Here the date sits one level too high, next to the object it belongs in.
    QTest::newRow("beside app_versions") << QJsonValue(QStringLiteral("2024/05/01")) << true;
}

void TestApplUpdater::ignoresUpdateDate()
{
    QFETCH(QJsonValue, updateDate);
    QFETCH(bool, misplaced);
    QJsonObject appVersions { { QStringLiteral("updates"),
        updatesOf({ QStringLiteral("editor 0.6.1") }) } };
    QJsonObject content;
    // Both branches are objects that can be modified, so the insertion acts on the chosen one
    // itself and not on a copy.
    if (!updateDate.isUndefined())
        (misplaced ? content : appVersions).insert(QStringLiteral("update_date"), updateDate);
    // Has to follow the insertion of the date: the content takes the value of appVersions as it is
    // now and would miss later changes.
    content.insert(QStringLiteral("app_versions"), appVersions);
    QVERIFY(
        updater->setApplUpdateInfo(QString::fromUtf8(UpdateDocumentMaker::withContent(content))));
    QCOMPARE(describe(updater->getApplUpdateInfoList(Editor)),
        QStringList { QStringLiteral("editor 0.6.1 #0") });
}

void TestApplUpdater::keepsIncompleteUpdateAsEmptyEntry()
{
    // Three entries that are whole except for one key each: a missing name, an empty version and a
    // type that is a number instead of a text.
    QJsonObject withoutName = UpdateDocumentMaker::update(QStringLiteral("editor 0.6.2"), 1);
    withoutName.remove(QStringLiteral("appl_name"));
    QJsonObject emptyVersion = UpdateDocumentMaker::update(QStringLiteral("editor 0.6.3"), 2);
    emptyVersion.insert(QStringLiteral("version"), QString());
    QJsonObject numericType = UpdateDocumentMaker::update(QStringLiteral("editor 0.6.4"), 3);
    numericType.insert(QStringLiteral("appl_type"), 7);
    // Six elements of which only the first is usable. The last two are no entry at all: a plain
    // string and an object without keys.
    const QJsonArray updates { UpdateDocumentMaker::update(QStringLiteral("editor 0.6.1"), 0),
        withoutName, emptyVersion, numericType, QStringLiteral("not an object"), QJsonObject() };
    QVERIFY(updater->setApplUpdateInfo(QString::fromUtf8(
        UpdateDocumentMaker::withContent(UpdateDocumentMaker::content(updates, QJsonArray())))));

    // The second and third element do name the type "editor", yet they must not show up under it.
    QCOMPARE(describe(updater->getApplUpdateInfoList(Editor)),
        QStringList { QStringLiteral("editor 0.6.1 #0") });
    // Asking for the empty type brings out the unusable elements. Each of the five keeps a place
    // in the list instead of being dropped.
    const QList<ApplUpdateInfo> empty = updater->getApplUpdateInfoList(QString());
    QCOMPARE(empty.size(), 5);
    for (const ApplUpdateInfo& entry : empty) {
        // Nothing that could be read from a damaged entry, such as its name or its downloads, may
        // remain in it.
        QVERIFY(entry.isEmpty());
        QVERIFY(entry.getApplName().isEmpty());
        QVERIFY(entry.urlByTarget.isEmpty());
        QVERIFY(entry.fileNameByTarget.isEmpty());
    }
}

void TestApplUpdater::readsTargets()
{
    const auto target = [](const QString& system, const QString& url, const QString& fileName) {
        return QJsonObject { { QStringLiteral("target"), system }, { QStringLiteral("url"), url },
            { QStringLiteral("filename"), fileName } };
    };
    QJsonObject entry = UpdateDocumentMaker::update(QStringLiteral("editor 0.6.1 -"), 0);
    // Replaces whatever targets the maker wrote. Only the two win64 ones are complete; the others
    // lack the file name, the system or the URL, or are no object.
    entry.insert(QStringLiteral("targets"),
        QJsonArray { target(Target, QStringLiteral("/linux.bin"), QString()),
            target(QStringLiteral("win64"), QStringLiteral("/w1.exe"), QStringLiteral("w1.exe")),
            target(QStringLiteral("win64"), QStringLiteral("/w2.exe"), QStringLiteral("w2.exe")),
            target(QString(), QStringLiteral("/x.bin"), QStringLiteral("x.bin")),
            target(QStringLiteral("macosx"), QString(), QStringLiteral("m.dmg")), 7 });
    QVERIFY(updater->setApplUpdateInfo(QString::fromUtf8(UpdateDocumentMaker::withContent(
        UpdateDocumentMaker::content(QJsonArray { entry }, QJsonArray())))));

    const QList<ApplUpdateInfo> entries = updater->getApplUpdateInfoList(Editor);
    QCOMPARE(entries.size(), 1);
    // Of two targets for the same system the later one wins, so "/w2.exe" remains. The incomplete
    // linux64 target must leave no key behind, not even one with an empty value.
    const QHash<QString, QString> urls { { QStringLiteral("win64"), QStringLiteral("/w2.exe") } };
    const QHash<QString, QString> fileNames { { QStringLiteral("win64"),
        QStringLiteral("w2.exe") } };
    QCOMPARE(entries.at(0).urlByTarget, urls);
    QCOMPARE(entries.at(0).fileNameByTarget, fileNames);
}

void TestApplUpdater::readsWebVersions_data()
{
    QTest::addColumn<QJsonArray>("webVersions");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    // A null string leaves the key out, while an empty string that is not null would be written as
    // "".
    const auto page = [](const QString& type, const QString& version, const QString& url) {
        QJsonObject object;
        if (!type.isNull())
            object.insert(QStringLiteral("type"), type);
        if (!version.isNull())
            object.insert(QStringLiteral("version"), version);
        if (!url.isNull())
            object.insert(QStringLiteral("url"), url);
        return object;
    };
    const QString news = QStringLiteral("newsweb");
    const QString howto = QStringLiteral("howtoweb");
    QTest::newRow("news page") << QJsonArray { page(
        news, QStringLiteral("1.2"), QStringLiteral("/n")) }
                               << news << "1.2"
                               << "/n";
    QTest::newRow("without version")
        << QJsonArray { page(news, QString(), QStringLiteral("/n")) } << news << "0.0.0.0"
        << "/n";
    QTest::newRow("without type") << QJsonArray { page(
        QString(), QStringLiteral("2"), QStringLiteral("/n")) }
                                  << news << ""
                                  << "";
    QTest::newRow("without url") << QJsonArray { page(news, QStringLiteral("3"), QString()) }
                                 << news << ""
                                 << "";
    QTest::newRow("other kind") << QJsonArray { page(
        QStringLiteral("blogweb"), QStringLiteral("1.0"), QStringLiteral("/b")) }
                                << "blogweb"
                                << "1.0"
                                << "/b";
    // For web pages the first one listed wins, the opposite of repeated targets in readsTargets().
    QTest::newRow("first of two") << QJsonArray { page(news, QStringLiteral("1.1"),
                                                      QStringLiteral("/a")),
        page(news, QStringLiteral("1.2"), QStringLiteral("/b")) }
                                  << news << "1.1"
                                  << "/a";
    // An element that is no object is passed over and does not end the reading of the list.
    QTest::newRow("after a non-object") << QJsonArray { QStringLiteral("x"),
        page(howto, QStringLiteral("1.0"), QStringLiteral("/h")) }
                                        << howto << "1.0"
                                        << "/h";
    QTest::newRow("how-to page not listed")
        << QJsonArray { page(news, QStringLiteral("1"), QStringLiteral("/n")) } << howto << ""
        << "";
}

void TestApplUpdater::readsWebVersions()
{
    QFETCH(QJsonArray, webVersions);
    QFETCH(QString, kind);
    QFETCH(QString, version);
    QFETCH(QString, url);
    QVERIFY(updater->setApplUpdateInfo(QString::fromUtf8(UpdateDocumentMaker::withContent(
        UpdateDocumentMaker::content(QJsonArray(), webVersions)))));
    const WebUpdateInfo page = updater->getWebUpdateInfo(kind);
    // The result carries the type that was asked for even when no such page is listed, so only an
    // empty version or URL tells that it is unknown.
    QCOMPARE(page.getType(), kind);
    QCOMPARE(page.getVersion(), version);
    QCOMPARE(page.getUrl(), url);
}

void TestApplUpdater::answersNothingBeforeAnyDocument()
{
    // With both types installed there is something to compare offers with, so the empty answers
    // can only come from the lack of a document.
    QVERIFY(install(
        { QStringLiteral("launcher 0.3.7 release"), QStringLiteral("editor 0.5.12 release") }));
    QVERIFY(updater->getNewVersionInfo(Launcher).isEmpty());
    QVERIFY(updater->getNewVersionInfo(Editor).isEmpty());
    QVERIFY(updater->getRecentVersionInfo(versionOf(QStringLiteral("editor 0.5.12 release")))
                .isEmpty());
    QVERIFY(updater->getUpdatingVersionInfo(versionOf(QStringLiteral("editor 0.5.12 release")))
                .isEmpty());
    QVERIFY(updater->getInstallableVersionList(QList<EditorInfo>(), true).isEmpty());
    QString name, label, url, fileName;
    QVERIFY(!updater->getEditorDownloadInfo(QStringLiteral("0.6.1"), name, label, url, fileName));
}

void TestApplUpdater::listsEntriesOfType()
{
    // The third entry has no target but is still listed, as this list does not depend on what can
    // be downloaded. The last one differs from "editor" only in case.
    QVERIFY(offer({ QStringLiteral("launcher 0.3.9"), QStringLiteral("editor 0.6.1"),
        QStringLiteral("editor 0.5.12 -"), QStringLiteral("Editor 0.7.0") }));
    QCOMPARE(describe(updater->getApplUpdateInfoList(Editor)),
        (QStringList { QStringLiteral("editor 0.6.1 #1"), QStringLiteral("editor 0.5.12 #2") }));
    QCOMPARE(describe(updater->getApplUpdateInfoList(QStringLiteral("Editor"))),
        QStringList { QStringLiteral("Editor 0.7.0 #3") });
    QCOMPARE(describe(updater->getApplUpdateInfoList(Launcher)),
        QStringList { QStringLiteral("launcher 0.3.9 #0") });
}

void TestApplUpdater::findsEditorInfo_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("applType");
    QTest::newRow("offered") << QStringList { "editor 0.6.1" } << "0.6.1" << Editor;
    // Finding a version needs no download for the own system, unlike getEditorDownloadInfo().
    QTest::newRow("offered without this target")
        << QStringList { "editor 0.6.1 win64" } << "0.6.1" << Editor;
    QTest::newRow("not offered") << QStringList { "editor 0.6.1" } << "0.7.0" << QString();
    // "0.6.01" has the same numbers as "0.6.1" but is another text, so it is not found.
    QTest::newRow("text compared exactly")
        << QStringList { "editor 0.6.1" } << "0.6.01" << QString();
    QTest::newRow("offered as launcher only")
        << QStringList { "launcher 0.3.9" } << "0.3.9" << QString();
}

void TestApplUpdater::findsEditorInfo()
{
    QFETCH(QStringList, offered);
    QFETCH(QString, version);
    QFETCH(QString, applType);
    QVERIFY(offer(offered));
    const EditorInfo found = updater->findEditorInfo(version);
    QCOMPARE(found.getApplType(), applType);
    // The version asked for is returned even when it is not offered. The type is the field that
    // tells the two cases apart, being empty then.
    QCOMPARE(found.getVersion(), version);
    QVERIFY(found.getEdition().isEmpty());
    QVERIFY(found.getApplName().isEmpty());
    QVERIFY(found.getPath().isEmpty());
    QVERIFY(found.getUninstallerPath().isEmpty());
}

void TestApplUpdater::givesEditorDownloadInfo_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("applName");
    QTest::addColumn<QString>("errorText");
    const QString earlier = QStringLiteral("earlier text");
    // The launcher at index 0 has the same version but the wrong type, and of the two equal
    // editors the earlier one is taken, hence #1.
    QTest::newRow("offered") << QStringList { "launcher 0.6.1", "editor 0.6.1", "editor 0.6.1" }
                             << "0.6.1"
                             << "Zarmot Editor #1" << earlier;
    // A server may list one entry per target system.
    QTest::newRow("one entry per target")
        << QStringList { "editor 0.6.1 win64", "editor 0.6.1 linux64" } << "0.6.1"
        << "Zarmot Editor #1" << earlier;
    // The entry is found but has no download for this system, so the message can name its type and
    // version.
    QTest::newRow("offered without this target")
        << QStringList { "editor 0.6.1 win64,macosx" } << "0.6.1" << QString()
        << "Download failed: unknown URL or file name: editor 0.6.1 (linux64)";
    // Without an entry both type and version are blank, which leaves three spaces before the
    // bracket. The version asked for does not appear.
    QTest::newRow("not offered") << QStringList { "editor 0.6.1" } << "0.7.0" << QString()
                                 << "Download failed: unknown URL or file name:   (linux64)";
    QTest::newRow("offered as launcher only")
        << QStringList { "launcher 0.3.9" } << "0.3.9" << QString()
        << "Download failed: unknown URL or file name:   (linux64)";
    // An empty version is turned down without a message, so the earlier text remains.
    QTest::newRow("empty version") << QStringList { "editor 0.6.1" } << "" << QString() << earlier;
}

void TestApplUpdater::givesEditorDownloadInfo()
{
    QFETCH(QStringList, offered);
    QFETCH(QString, version);
    QFETCH(QString, applName);
    QFETCH(QString, errorText);
    QVERIFY(offer(offered));
    updater->errorMessage = QStringLiteral("earlier text");
    // A marker for the output arguments: on failure all four must still hold it, as callers may
    // rely on their own values staying.
    const QString kept = QStringLiteral("kept");
    QString name = kept, label = kept, url = kept, fileName = kept;
    const bool known = updater->getEditorDownloadInfo(version, name, label, url, fileName);
    // An empty expected name doubles as the sign that the call has to fail.
    QCOMPARE(known, !applName.isEmpty());
    QCOMPARE(updater->errorMessage, errorText);
    if (!known) {
        QCOMPARE(
            (QStringList { name, label, url, fileName }), (QStringList { kept, kept, kept, kept }));
        return;
    }
    QCOMPARE(name, applName);
    QCOMPARE(label, version);
    QCOMPARE(url, UpdateDocumentMaker::installerUrl(Editor, version, Target));
    QCOMPARE(fileName, UpdateDocumentMaker::installerFileName(Editor, version, Target));
}

void TestApplUpdater::offersInstallableVersions_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QStringList>("expected");
    // Two versions each of 0.6 and 0.5, newest first. With 0.5.12 installed, the short list leaves
    // out 0.5 entirely, while the full one still offers 0.5.11.
    const QStringList example { "editor 0.6.3", "editor 0.6.1", "editor 0.5.12", "editor 0.5.11" };
    QTest::newRow("one per major.minor") << example << QStringList { "editor 0.5.12 release" }
                                         << false << QStringList { "editor 0.6.3 #0" };
    QTest::newRow("all") << example << QStringList { "editor 0.5.12 release" } << true
                         << QStringList { "editor 0.6.3 #0", "editor 0.6.1 #1",
                                "editor 0.5.11 #3" };
    // "7" has no minor number, so it falls out when one version per major.minor is chosen. In the
    // full list of the next row it stays and sorts ahead of 0.6.1.
    QTest::newRow("short version, one per major.minor") << QStringList { "editor 7",
        "editor 0.6.1" } << QStringList() << false << QStringList { "editor 0.6.1 #1" };
    QTest::newRow("short version, all")
        << QStringList { "editor 7", "editor 0.6.1" } << QStringList() << true
        << QStringList { "editor 7 #0", "editor 0.6.1 #1" };
    // The choice within a major.minor goes by document order: 0.6.1 is listed first and wins over
    // the newer 0.6.3.
    QTest::newRow("group's first, not its newest") << QStringList { "editor 0.6.1",
        "editor 0.6.3" } << QStringList() << false << QStringList { "editor 0.6.1 #0" };
    // Both versions fall into one group by number, but the text "0.06" of its last member decides
    // which entry is looked up. 0.6.1 does not match that text, so index 1 is the answer.
    QTest::newRow("major.minor text of the group's last") << QStringList { "editor 0.6.1",
        "editor 0.06.2" } << QStringList() << false << QStringList { "editor 0.06.2 #1" };
    // An in-house 0.6.1 also hides the offered 0.6.1, so the edition plays no part in this
    // comparison.
    QTest::newRow("installed in any edition")
        << QStringList { "editor 0.6.1", "editor 0.5.12" } << QStringList { "editor 0.6.1 inhouse" }
        << true << QStringList { "editor 0.5.12 #1" };
    QTest::newRow("editors only") << QStringList { "launcher 0.3.9", "editor 0.6.1" }
                                  << QStringList() << true << QStringList { "editor 0.6.1 #1" };
    // The result is sorted by version while the indices 1, 2, 0 still show the order of the
    // document.
    QTest::newRow("newest first") << QStringList { "editor 0.5.11", "editor 0.7.0", "editor 0.6.1" }
                                  << QStringList() << false
                                  << QStringList { "editor 0.7.0 #1", "editor 0.6.1 #2",
                                         "editor 0.5.11 #0" };
    QTest::newRow("without this target, all")
        << QStringList { "editor 0.6.3 win64", "editor 0.6.1", "editor 0.7.0 -" } << QStringList()
        << true << QStringList { "editor 0.6.1 #1" };
    // Entries without a download must be gone before the choice per major.minor. Otherwise 0.6.3,
    // first in its group, would take the place of 0.6.1.
    QTest::newRow("without this target, one per major.minor")
        << QStringList { "editor 0.6.3 win64", "editor 0.6.1", "editor 0.7.0 -" } << QStringList()
        << false << QStringList { "editor 0.6.1 #1" };
}

void TestApplUpdater::offersInstallableVersions()
{
    QFETCH(QStringList, offered);
    QFETCH(QStringList, installed);
    QFETCH(bool, showAll);
    QFETCH(QStringList, expected);
    QVERIFY(offer(offered));
    // The installed versions are passed as an argument here, so this test does without install().
    QCOMPARE(
        describe(updater->getInstallableVersionList(versionsOf(installed), showAll)), expected);
}

void TestApplUpdater::offersVersion_data()
{
    QTest::addColumn<Query>("query");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("expected");
    // Rows of one query, named after it.
    const auto rowsOf = [](Query query, const char* queryName) {
        return [query, queryName](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", queryName, name) << query;
        };
    };
    const auto recent = rowsOf(Query::RecentVersion, "recent");
    const auto updating = rowsOf(Query::UpdatingVersion, "updating");
    const auto newer = rowsOf(Query::NewVersion, "new");

    // The newest one stands in the middle, so neither the first nor the last entry is right by
    // accident.
    const QStringList minors { "editor 0.6.1", "editor 0.7.0", "editor 0.6.3" };
    recent("newest of newer major.minor") << QStringList { "editor 0.5.12 release" }
                                          << "editor 0.5.12 release" << minors << "editor 0.7.0 #1";
    // The version asked about is not installed and is in-house. It still gets an answer, because
    // the installed release 0.5.12 serves as the reference.
    recent("only the type of the asked version counts")
        << QStringList { "editor 0.5.12 release" } << "editor 0.1.00 inhouse" << minors
        << "editor 0.7.0 #1";
    // The reference is 0.6.2 and not the 0.5.12 asked about. An offered 0.6.3 has the same
    // major.minor and so is no answer.
    recent("newest installed is the reference")
        << QStringList { "editor 0.5.12 release", "editor 0.6.2 release" }
        << "editor 0.5.12 release" << QStringList { "editor 0.6.3" } << "";
    // As texts, "1.10" sorts before "1.9" because '1' comes before '9'. Version 1.10.0 is
    // therefore not offered to an installed 1.9.4.
    recent("major.minor compared as text")
        << QStringList { "editor 1.9.4 release" } << "editor 1.9.4 release"
        << QStringList { "editor 1.10.0" } << "";
    recent("same major.minor") << QStringList { "editor 0.5.12 release" } << "editor 0.5.12 release"
                               << QStringList { "editor 0.5.13" } << "";
    recent("earliest of equals") << QStringList { "editor 0.5.12 release" }
                                 << "editor 0.5.12 release"
                                 << QStringList { "editor 0.6.1", "editor 0.7.0", "editor 0.7.0" }
                                 << "editor 0.7.0 #1";
    // This query yields nothing for launchers, even with a higher major.minor on offer. Their
    // updates come from the query for the new version.
    recent("launcher") << QStringList { "launcher 0.3.7 release" } << "launcher 0.3.7 release"
                       << QStringList { "launcher 0.4.0" } << "";
    // In-house installations give no reference, so nothing is offered although newer versions are
    // listed.
    recent("only in-house installed")
        << QStringList { "editor 0.5.12 inhouse" } << "editor 0.5.12 inhouse" << minors << "";
    recent("nothing installed") << QStringList() << "editor 0.5.12 release" << minors << "";
    recent("without this target") << QStringList { "editor 0.5.12 release" }
                                  << "editor 0.5.12 release"
                                  << QStringList { "editor 0.6.1", "editor 0.7.0 win64",
                                         "editor 0.6.3 -" }
                                  << "editor 0.6.1 #0";

    // 0.6.0 is the highest number but has another major.minor, so it must not be taken for a patch
    // of 0.5.
    const QStringList patches { "editor 0.5.11", "editor 0.5.13", "editor 0.5.12", "editor 0.6.0" };
    updating("newest patch") << QStringList { "editor 0.5.10 release" } << "editor 0.5.10 release"
                             << patches << "editor 0.5.13 #1";
    updating("in-house") << QStringList { "editor 0.5.10 inhouse" } << "editor 0.5.10 inhouse"
                         << patches << "";
    // Measured against the installed 0.5.12, an offered 0.5.11 is older, although it would be
    // newer than the 0.5.10 asked about.
    updating("newer installed patch is the reference")
        << QStringList { "editor 0.5.10 release", "editor 0.5.12 release" }
        << "editor 0.5.10 release" << QStringList { "editor 0.5.11" } << "";
    updating("beyond the newer installed patch")
        << QStringList { "editor 0.5.10 release", "editor 0.5.12 release" }
        << "editor 0.5.10 release" << patches << "editor 0.5.13 #1";
    updating("earliest of equals")
        << QStringList { "editor 0.5.10 release" } << "editor 0.5.10 release"
        << QStringList { "editor 0.5.11", "editor 0.5.11" } << "editor 0.5.11 #0";
    updating("launcher") << QStringList { "launcher 0.3.7 release" } << "launcher 0.3.7 release"
                         << QStringList { "launcher 0.3.8" } << "";
    // The newer 0.5.13 and 0.5.12 cannot be downloaded for this system. The search has to fall
    // back to 0.5.11 instead of answering nothing.
    updating("without this target")
        << QStringList { "editor 0.5.10 release" } << "editor 0.5.10 release"
        << QStringList { "editor 0.5.11", "editor 0.5.13 win64", "editor 0.5.12 -" }
        << "editor 0.5.11 #0";

    // The new version is asked of an application type.
    const QStringList launcher { "launcher 0.3.7 release" };
    newer("newest") << launcher << Launcher << QStringList { "launcher 0.3.8", "launcher 0.3.9" }
                    << "launcher 0.3.9 #1";
    newer("newest first") << launcher << Launcher
                          << QStringList { "launcher 0.3.9", "launcher 0.3.8" }
                          << "launcher 0.3.9 #0";
    newer("only the installed version")
        << launcher << Launcher << QStringList { "launcher 0.3.7" } << "";
    newer("older only") << launcher << Launcher << QStringList { "launcher 0.3.6" } << "";
    newer("editor entries never") << launcher << Launcher << QStringList { "editor 9.0.0" } << "";
    newer("launcher numbers remapped")
        << launcher << Launcher << QStringList { "launcher 0.3.7.1" } << "launcher 0.3.7.1 #0";
    newer("earliest of equals") << launcher << Launcher
                                << QStringList { "launcher 0.3.9", "launcher 0.3.9" }
                                << "launcher 0.3.9 #0";
    // With no launcher installed, any offered launcher is new. The query for a newer major.minor,
    // in contrast, answers nothing when nothing is installed.
    newer("none of the type installed")
        << QStringList { "editor 0.6.1 release" } << Launcher
        << QStringList { "launcher 0.3.1", "editor 0.7.0" } << "launcher 0.3.1 #0";
    // If the in-house 0.9.0 counted, 0.7.0 would be older than what is installed. Only the release
    // 0.6.1 is compared.
    newer("newest installed release is the reference")
        << QStringList { "editor 0.6.1 release", "editor 0.9.0 inhouse" } << Editor
        << QStringList { "editor 0.7.0" } << "editor 0.7.0 #0";
    newer("without this target") << launcher << Launcher
                                 << QStringList { "launcher 0.3.9 win64", "launcher 0.3.8" }
                                 << "launcher 0.3.8 #1";
}

void TestApplUpdater::offersVersion()
{
    QFETCH(Query, query);
    QFETCH(QStringList, installed);
    QFETCH(QString, asked);
    QFETCH(QStringList, offered);
    QFETCH(QString, expected);
    QVERIFY(install(installed));
    QVERIFY(offer(offered));
    // An empty expected text stands for no offer, since describe() gives "" for an empty result.
    QCOMPARE(describe(answer(query, asked)), expected);
}

ApplUpdateInfo TestApplUpdater::answer(Query query, const QString& asked) const
{
    switch (query) {
    case Query::RecentVersion:
        return updater->getRecentVersionInfo(versionOf(asked));
    case Query::UpdatingVersion:
        return updater->getUpdatingVersionInfo(versionOf(asked));
    case Query::NewVersion:
        // Here the text is an application type of one word, so it must not go through versionOf(),
        // which needs three.
        return updater->getNewVersionInfo(asked);
    }
    // Reached only by a value outside the enumeration, as each of the three cases returns by
    // itself.
    return ApplUpdateInfo();
}

void TestApplUpdater::refusedDocumentKeepsAnswering()
{
    QVERIFY(install({ QStringLiteral("launcher 0.3.7 release") }));
    QVERIFY(offer({ QStringLiteral("launcher 0.3.9") }));
    // Refused by the parser, whereas the second refused text below is valid JSON with empty
    // content. Both must leave the offer of 0.3.9 in place.
    QVERIFY(!updater->setApplUpdateInfo(QStringLiteral("Service unavailable")));
    QCOMPARE(describe(updater->getNewVersionInfo(Launcher)), QStringLiteral("launcher 0.3.9 #0"));
    QVERIFY(!updater->setApplUpdateInfo(QStringLiteral("{\"1.0.0\": {}}")));
    QCOMPARE(describe(updater->getNewVersionInfo(Launcher)), QStringLiteral("launcher 0.3.9 #0"));
    // Empty text is no refusal: it loads the default document, and the offer disappears although
    // the launcher is still installed.
    QVERIFY(updater->setApplUpdateInfo(QString()));
    QVERIFY(updater->getNewVersionInfo(Launcher).isEmpty());
}

// The include at the end brings in the meta-object code of the test class. A class with Q_OBJECT
// declared in a .cpp file needs it there, after its declaration, or linking fails.
ZARMOT_LAUNCHER_TEST_MAIN(TestApplUpdater)

#include "tst_applupdater.moc"
