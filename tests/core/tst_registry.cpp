/*
 * Checks the catalogue of installed products that Registry builds from the native uninstall key
 * and mirrors in a JSON file. A case puts products into the key's INI file through
 * RegistryFixture, asks a Registry on cataloguePath, and compares the answers, the message texts
 * and the JSON on disk. Queries scan the key again and save the catalogue when it differs from the
 * file, while readFile(), modifyVersion() and updateFile() work on the catalogue held in memory.
 * Entries are mostly written as texts such as "editor 2.0.0 inhouse", which helpers turn into
 * products or versions and back.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTextCodec>

#include "core/Registry.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHome.h"

// Lets a product be a column of a test data table, as skipsInvalidEntries_data() needs.
Q_DECLARE_METATYPE(RegistryProduct)

namespace {
const QString Editor = QStringLiteral("editor");
const QString Launcher = QStringLiteral("launcher");
const QString Release = QStringLiteral("release");
const QString Inhouse = QStringLiteral("inhouse");

// "editor 2.0.0 inhouse" for an entry, "" for an empty one.
QString describe(const EditorInfo& entry)
{
    // Joining an empty entry would give two blanks, and cases that expect nothing to be found
    // compare with an empty string.
    if (entry.isEmpty())
        return QString();
    return QStringList { entry.getApplType(), entry.getVersion(), entry.getEdition() }.join(
        QLatin1Char(' '));
}

// Keeps the order of the list, so that a comparison of the texts checks the order too.
QStringList describe(const QList<EditorInfo>& entries)
{
    QStringList texts;
    for (const EditorInfo& entry : entries)
        texts.append(describe(entry));
    return texts;
}

// "editor 3.0.0 release" as a version; "editor 3.0.0 " has the empty edition.
ApplVersion versionOf(const QString& text)
{
    // split() keeps empty parts, so "editor 3.0.0 " still gives three, the last one empty. A text
    // with fewer than two blanks would run past the end of the list.
    const QStringList parts = text.split(QLatin1Char(' '));
    // The constructor takes the edition before the version, the reverse of their order in the
    // text. The name stays empty, as lookups find a product without it.
    return ApplVersion(parts.at(0), QString(), parts.at(2), parts.at(1));
}

// The fixture's product of the entry "editor 3.0.0 release".
RegistryProduct productOf(const QString& text)
{
    return RegistryFixture::forVersion(versionOf(text));
}

// One "versions" element as the catalogue writes it.
QJsonObject element(const QString& edition, const QString& version,
    const QString& path = QStringLiteral("/opt/e"), const QString& type = QStringLiteral("editor"))
{
    // Objects compare by content, so the order of the keys here does not matter. The default path
    // differs from the one that modifiesVersion() passes, which tells a replaced element from an
    // untouched one.
    return QJsonObject {
        { QStringLiteral("appl_type"), type },
        { QStringLiteral("applname"), QStringLiteral("Zarmot Editor") },
        { QStringLiteral("edition"), edition },
        { QStringLiteral("version"), version },
        { QStringLiteral("path"), path },
        { QStringLiteral("uninstaller_path"), QStringLiteral("/opt/u") },
    };
}

// The type stands both here and in each element. The two can disagree, and one row of
// modifiesVersion_data() makes use of that.
QJsonObject group(const QString& type, const QJsonArray& versions)
{
    return QJsonObject { { QStringLiteral("appl_type"), type },
        { QStringLiteral("versions"), versions } };
}

QJsonObject catalogueOf(const QJsonArray& applications)
{
    return QJsonObject { { QStringLiteral("applications"), applications } };
}

// The product under another uninstall subkey.
RegistryProduct withSubkey(RegistryProduct product, const QString& subkey)
{
    // The product came by value, so the caller's own keeps its subkey and can serve as the base
    // for further entries.
    product.subkey = subkey;
    return product;
}
} // namespace

// A case with a _data() partner runs once for each row, with init() and cleanup() around every
// run, so no row sees the files of another.
class TestRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cataloguesByDisplayName_data();
    void cataloguesByDisplayName();
    void skipsInvalidEntries_data();
    void skipsInvalidEntries();
    void keepsUntypedEntryOutOfQueries();
    void mergesDuplicateEntries();
    void listsInCatalogueOrder();
    void replacedEntryKeepsItsPlace();
    void rewritesCatalogueOnlyWhenItChanges();
    void replacedCatalogueKeepsPermissions();
    void keepsReadOnlyCatalogue();
    void writesThroughLinkOnlyToFile_data();
    void writesThroughLinkOnlyToFile();
    void writesCatalogueFile();
    void writesCatalogueAsJsonDocumentDoes_data();
    void writesCatalogueAsJsonDocumentDoes();
    void everyQueryRescans();
    void rescanSeesRewriteOfSameSizeAndTime();
    void answersFromRegistryAndKeepsOtherRootKeys();
    void missingUninstallFileGivesEmptyCatalogue();
    void refusesUninstallKeyThatIsNoFile_data();
    void refusesUninstallKeyThatIsNoFile();
    void keepsJapaneseNamesAndPaths_data();
    void keepsJapaneseNamesAndPaths();
    void keepsQuotedValuesIntact_data();
    void keepsQuotedValuesIntact();
    void joinsHandWrittenLists_data();
    void joinsHandWrittenLists();

    void readFileKeepsReadableFile();
    void readFileRebuildsUnreadableFile_data();
    void readFileRebuildsUnreadableFile();
    void readFileFailureKeepsTexts();
    void updateFileTexts();
    void castsToBaseObject();

    void modifiesVersion_data();
    void modifiesVersion();
    void modifiesScannedCatalogue();

    void findsVersion_data();
    void findsVersion();
    void choosesEditorForVersion_data();
    void choosesEditorForVersion();
    void editorChoiceForOtherEditionsFollowsSort_data();
    void editorChoiceForOtherEditionsFollowsSort();
    void latestRevision_data();
    void latestRevision();
    void latestVersion_data();
    void latestVersion();
    void releaseEditorList();
    void sortsByVersionDescending_data();
    void sortsByVersionDescending();

private:
    // Installs entries given as "editor 2.0.0 inhouse", in this catalogue order.
    bool install(const QStringList& entries);
    QJsonObject catalogueFile() const;
    // The "appl_type" of each group of the catalogue file, in its order.
    QStringList catalogueTypes() const;
    bool writeCatalogueFile(const QByteArray& bytes) const;

    // Declared before the fixture, which is built on it; members are destroyed in reverse order.
    QScopedPointer<TestHome> home;
    QScopedPointer<RegistryFixture> fixture;
    QString cataloguePath;
};

void TestRegistry::init()
{
    home.reset(new TestHome);
    QVERIFY(home->isValid());
    fixture.reset(new RegistryFixture(*home));
    // Creates the folder but no catalogue file: a case that needs an existing one writes it
    // itself, and the others start without.
    QVERIFY(QDir().mkpath(home->makerFolder()));
    cataloguePath = home->catalogueFile();
}

void TestRegistry::cleanup()
{
    // Same order as the destructor's: the fixture goes while the home it was built on still
    // exists.
    fixture.reset();
    home.reset();
}

bool TestRegistry::install(const QStringList& entries)
{
    for (int i = 0; i < entries.size(); ++i) {
        // The subkeys become Entry00_..., Entry01_... and so on, which makes the order by name the
        // order of the list for up to 100 entries. Without the padding Entry10_ would come before
        // Entry2_. The prefix also keeps two products apart whose own subkeys are equal.
        RegistryProduct product = productOf(entries.at(i));
        // The registry lists subkeys by name.
        product.subkey
            = QStringLiteral("Entry%1_").arg(i, 2, 10, QLatin1Char('0')) + product.subkey;
        // Ends at the first failure and leaves the entries added so far, so callers wrap install()
        // in QVERIFY.
        if (!fixture->add(product))
            return false;
    }
    return true;
}

QJsonObject TestRegistry::catalogueFile() const
{
    // Reads the file anew at each call. Broken text gives an empty object, which differs even from
    // a catalogue without products, since that still has its "applications" key.
    return QJsonDocument::fromJson(TestFiles::read(cataloguePath)).object();
}

QStringList TestRegistry::catalogueTypes() const
{
    QStringList types;
    const QJsonArray applications = catalogueFile().value(QStringLiteral("applications")).toArray();
    // The loop variable hides the group() helper inside this loop.
    for (const QJsonValue& group : applications)
        types.append(group.toObject().value(QStringLiteral("appl_type")).toString());
    return types;
}

bool TestRegistry::writeCatalogueFile(const QByteArray& bytes) const
{
    // Goes past Registry, so a case can plant content that Registry itself would not write, such
    // as cut JSON or a version that is not installed.
    return TestFiles::write(cataloguePath, bytes);
}

void TestRegistry::cataloguesByDisplayName_data()
{
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<bool>("catalogued");
    // The product's name may stand anywhere in the display name, but its case has to match: the
    // lower-case and upper-case rows below are left out.
    QTest::newRow("editor") << QStringLiteral("Pelmar Zarmot Editor 1.2.03") << true;
    QTest::newRow("launcher") << QStringLiteral("Pelmar Zarmot Launcher 1.2.03") << true;
    QTest::newRow("among other words")
        << QStringLiteral("Setup of Pelmar Zarmot Editor 1.2 (64-bit)") << true;
    // The fixture writes this value in quotes, so it is read back as one text and not as a list;
    // joinsHandWrittenLists() covers the unquoted comma.
    QTest::newRow("quoted comma") << QStringLiteral("Pelmar Zarmot Editor 1.2, 64-bit") << true;
    QTest::newRow("lower case") << QStringLiteral("pelmar zarmot editor 1.2.03") << false;
    QTest::newRow("upper case") << QStringLiteral("PELMAR ZARMOT EDITOR 1.2.03") << false;
    QTest::newRow("other product") << QStringLiteral("Pelmar Zarmot Viewer 1.2.03") << false;
    QTest::newRow("no display name") << QString() << false;
}

void TestRegistry::cataloguesByDisplayName()
{
    QFETCH(QString, displayName);
    QFETCH(bool, catalogued);
    RegistryProduct product = RegistryFixture::editor(QStringLiteral("1.2.03"));
    product.displayName = displayName;
    QVERIFY(fixture->add(product));
    Registry registry(cataloguePath);
    // Even the launcher row is asked for as an editor, because only the display name was changed:
    // it decides whether an entry is taken, while the type comes from the entry's own field.
    QCOMPARE(registry.getInstalledVersionList(Editor).size(), catalogued ? 1 : 0);
}

void TestRegistry::skipsInvalidEntries_data()
{
    QTest::addColumn<RegistryProduct>("product");
    QTest::addColumn<QStringList>("catalogued");
    const RegistryProduct full = RegistryFixture::editor(QStringLiteral("1.2.03"));
    // Each row starts again from the full product, so what is missing is just what the row names.
    RegistryProduct product = full;
    product.appName.clear();
    QTest::newRow("no AppName") << product << QStringList();
    product = full;
    product.editorPath.clear();
    QTest::newRow("no EditorPath") << product << QStringList();
    product = full;
    product.uninstallString.clear();
    QTest::newRow("no UninstallString") << product << QStringList();
    product = full;
    product.appType.clear();
    product.appEdition.clear();
    product.appVersion.clear();
    // An entry that lacks all three is dropped, but one that lacks a single one of them can stay:
    // see the next row for the edition and keepsUntypedEntryOutOfQueries() for the type.
    QTest::newRow("no type, edition or version") << product << QStringList();
    product = full;
    product.appEdition.clear();
    // The expected text ends in a blank, since the empty edition is still joined to it.
    QTest::newRow("no edition") << product << QStringList { QStringLiteral("editor 1.2.03 ") };
}

void TestRegistry::skipsInvalidEntries()
{
    QFETCH(RegistryProduct, product);
    QFETCH(QStringList, catalogued);
    QVERIFY(fixture->add(product));
    Registry registry(cataloguePath);
    QCOMPARE(describe(registry.getInstalledVersionList(Editor)), catalogued);
    // A scan that finds nothing still writes the file, with an empty list.
    if (catalogued.isEmpty())
        QCOMPARE(catalogueFile(), catalogueOf(QJsonArray()));
}

void TestRegistry::keepsUntypedEntryOutOfQueries()
{
    RegistryProduct product = RegistryFixture::editor(QStringLiteral("1.2.03"));
    // The edition and version are still there, so the entry is catalogued, but under an empty
    // type.
    product.appType.clear();
    QVERIFY(fixture->add(product));
    Registry registry(cataloguePath);
    QVERIFY(registry.getInstalledVersionList(Editor).isEmpty());
    QVERIFY(registry.getInstalledVersionList(Launcher).isEmpty());
    QVERIFY(registry.findEditorForVersion(EditorInfo(Editor, Release, QStringLiteral("1.2.03")))
                .isEmpty());
    const QJsonArray applications = catalogueFile().value(QStringLiteral("applications")).toArray();
    // The entry has a group of its own with the type "", so it is kept in the file although the
    // editor and launcher queries pass it by.
    QCOMPARE(applications.size(), 1);
    QCOMPARE(
        applications.at(0).toObject().value(QStringLiteral("appl_type")).toString(), QString());
    // Asking for the empty type does find it; the text starts with a blank because the type before
    // it is empty.
    QCOMPARE(describe(registry.getInstalledVersionList(QString())),
        QStringList { QStringLiteral(" 1.2.03 release") });
}

void TestRegistry::mergesDuplicateEntries()
{
    RegistryProduct first = RegistryFixture::editor(QStringLiteral("1.2.03"));
    first.subkey = QStringLiteral("A_copy");
    // Copied after the subkey is set and then given another, so the two differ in subkey and path
    // but agree in type, edition and version, which make up an entry's identity.
    RegistryProduct second = first;
    second.subkey = QStringLiteral("B_copy");
    second.editorPath = QStringLiteral("/opt/second/bin/zarmot-editor");
    QVERIFY(fixture->add(first));
    QVERIFY(fixture->add(second));
    Registry registry(cataloguePath);
    const QList<EditorInfo> list = registry.getInstalledVersionList(Editor);
    QCOMPARE(list.size(), 1);
    // B_copy is scanned after A_copy, and the later entry wins.
    QCOMPARE(list.first().getPath(), second.editorPath);
}

void TestRegistry::listsInCatalogueOrder()
{
    // Written out of order: the registry lists subkeys by name, and the catalogue follows it.
    const RegistryProduct newer
        = withSubkey(RegistryFixture::editor(QStringLiteral("2.0.0")), QStringLiteral("C"));
    const RegistryProduct launcher
        = withSubkey(RegistryFixture::launcher(QStringLiteral("0.3.7")), QStringLiteral("A"));
    const RegistryProduct older
        = withSubkey(RegistryFixture::editor(QStringLiteral("1.0.0")), QStringLiteral("B"));
    // The file holds the subkeys as C, A, B. The scan takes A (launcher 0.3.7), B (editor 1.0.0)
    // and C (editor 2.0.0), so the launcher's group comes first and the editors run from old to
    // new.
    QVERIFY(fixture->writeRaw(RegistryFixture::iniText(newer) + RegistryFixture::iniText(launcher)
        + RegistryFixture::iniText(older)));
    Registry registry(cataloguePath);
    QCOMPARE(describe(registry.getInstalledVersionList(Editor)),
        (QStringList {
            QStringLiteral("editor 1.0.0 release"), QStringLiteral("editor 2.0.0 release") }));
    QCOMPARE(catalogueTypes(), (QStringList { Launcher, Editor }));
}

void TestRegistry::replacedEntryKeepsItsPlace()
{
    // A later subkey of the same type, edition and version replaces the earlier entry where it
    // stands; a type keeps the place where the scan first met it.
    const RegistryProduct first
        = withSubkey(RegistryFixture::editor(QStringLiteral("1.0.0")), QStringLiteral("A"));
    const RegistryProduct launcher
        = withSubkey(RegistryFixture::launcher(QStringLiteral("0.3.7")), QStringLiteral("B"));
    const RegistryProduct other
        = withSubkey(RegistryFixture::editor(QStringLiteral("2.0.0")), QStringLiteral("C"));
    RegistryProduct again = withSubkey(first, QStringLiteral("D"));
    again.editorPath = QStringLiteral("/opt/again/bin/zarmot-editor");
    // The scan meets A, B, C, D. D has the identity of A, so 1.0.0 keeps its first place but takes
    // the path of D; appending it instead would put it after 2.0.0.
    QVERIFY(fixture->replaceAll({ first, launcher, other, again }));
    Registry registry(cataloguePath);
    const QList<EditorInfo> editors = registry.getInstalledVersionList(Editor);
    QCOMPARE(describe(editors),
        (QStringList {
            QStringLiteral("editor 1.0.0 release"), QStringLiteral("editor 2.0.0 release") }));
    QCOMPARE(editors.first().getPath(), again.editorPath);
    // Replacing an entry sets an "updated:" text of its own during the scan, but the save comes
    // last and its text is the one that remains.
    QCOMPARE(registry.getMessage(), QStringLiteral("Registry is updated: %1").arg(cataloguePath));
    QCOMPARE(catalogueTypes(), (QStringList { Editor, Launcher }));
}

void TestRegistry::rewritesCatalogueOnlyWhenItChanges()
{
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.0.0"))));
    Registry registry(cataloguePath);
    // The first query writes the file, whose bytes are the reference for the rest of the case.
    registry.getInstalledVersionList(Editor);
    const QByteArray first = TestFiles::read(cataloguePath);
    // A time that no write of this run can give the file.
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    // setFileTime() needs an open file. ReadWrite opens it without truncating, so the content
    // stays as it is and only the time moves.
    const auto setBack = [this, &past] {
        QFile file(cataloguePath);
        return file.open(QIODevice::ReadWrite)
            && file.setFileTime(past, QFile::FileModificationTime);
    };
    const auto modified = [this] { return QFileInfo(cataloguePath).lastModified(); };

    QVERIFY(setBack());
    registry.getLatestVersion(Editor);
    // The query scanned the same products, so it must leave the file alone; a rewrite would have
    // set a new time. The message is nevertheless the one of a successful save.
    QCOMPARE(modified(), past);
    QCOMPARE(registry.getMessage(), QStringLiteral("Registry is updated: %1").arg(cataloguePath));

    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("2.0.0"))));
    QCOMPARE(registry.getInstalledVersionList(Editor).size(), 2);
    QVERIFY(modified() != past);
    QVERIFY(TestFiles::read(cataloguePath) != first);

    // The registry back as it was: the earlier scan's catalogue, written again.
    QVERIFY(fixture->remove(RegistryFixture::editor(QStringLiteral("2.0.0")).subkey));
    QCOMPARE(registry.getInstalledVersionList(Editor).size(), 1);
    // The bytes are compared, not the parsed content: the same registry has to give the same text
    // each time.
    QCOMPARE(TestFiles::read(cataloguePath), first);

    // A catalogue file changed or lost behind the launcher's back is written again.
    QVERIFY(writeCatalogueFile("{}"));
    // The products have not changed since the last scan, so remembering the last saved catalogue
    // would not be enough to notice this: the comparison has to take in the file itself.
    registry.getInstalledVersionList(Editor);
    QCOMPARE(TestFiles::read(cataloguePath), first);
    QVERIFY(QFile::remove(cataloguePath));
    registry.getInstalledVersionList(Editor);
    QCOMPARE(TestFiles::read(cataloguePath), first);
}

void TestRegistry::replacedCatalogueKeepsPermissions()
{
    QVERIFY(writeCatalogueFile("{}"));
    // Read and write for the owner, read for the group. The save has to carry this over from the
    // old file to its replacement.
    const QFileDevice::Permissions permissions
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(cataloguePath, permissions));
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.0.0"))));
    Registry registry(cataloguePath);
    QCOMPARE(registry.getInstalledVersionList(Editor).size(), 1);
    // Qt also reports the rights of the current user in bits of their own. They were not part of
    // what was set, so they are masked out before the comparison.
    const QFileDevice::Permissions userBits
        = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFile::permissions(cataloguePath) & ~userBits, permissions);
    // Nothing of the replacement is left beside it.
    QCOMPARE(QDir(home->makerFolder()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("ZarmotApplications.json") });
}

void TestRegistry::writesThroughLinkOnlyToFile_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("link to a file") << false;
    // Outside the program's folders: the FIFO is not the catalogue's to replace.
    QTest::newRow("link to a FIFO") << true;
}

void TestRegistry::writesThroughLinkOnlyToFile()
{
    QFETCH(bool, fifo);
    // The target lies outside the catalogue's folder, so the link leads away from the program's
    // own files.
    const QString target = home->path() + QStringLiteral("/elsewhere.json");
    QVERIFY(fifo ? TestFiles::makeFifo(target) : TestFiles::write(target, "{}"));
    QVERIFY(QFile::link(target, cataloguePath));
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.0.0"))));
    Registry registry(cataloguePath);
    // The answer comes from the scan, so it is right in both rows, whether or not the catalogue
    // can be saved.
    QCOMPARE(registry.getInstalledVersionList(Editor).size(), 1);
    // Moving a new file onto the path would replace the link by a regular file; the save has to
    // write to what the link points at.
    QVERIFY(QFileInfo(cataloguePath).isSymLink());
    if (fifo) {
        QCOMPARE(registry.getErrorMessage(),
            QStringLiteral("Failed to update registry: Failed to open new file: %1")
                .arg(cataloguePath));
        // Still there and still no regular file: the FIFO was neither removed nor overwritten. In
        // readFileRebuildsUnreadableFile() a FIFO at the catalogue's own path does give way to a
        // file.
        QVERIFY(QFileInfo::exists(target) && !QFileInfo(target).isFile());
        return;
    }
    QCOMPARE(catalogueTypes(), QStringList { Editor });
    QCOMPARE(TestFiles::read(target), TestFiles::read(cataloguePath));
}

void TestRegistry::keepsReadOnlyCatalogue()
{
    QVERIFY(writeCatalogueFile("{}"));
    // The folder stays writable, so replacing the file by a new one would be possible; the missing
    // write permission alone must hold the save back.
    QVERIFY(QFile::setPermissions(cataloguePath, QFileDevice::ReadOwner));
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.0.0"))));
    Registry registry(cataloguePath);
    // A failed save does not spoil the answer. It shows in the error text and in the unchanged
    // file.
    QCOMPARE(registry.getInstalledVersionList(Editor).size(), 1);
    QCOMPARE(registry.getErrorMessage(), QStringLiteral("Failed to update registry: "));
    QCOMPARE(TestFiles::read(cataloguePath), QByteArray("{}"));
    // Gives the owner the right to write again before cleanup() drops the home.
    QVERIFY(QFile::setPermissions(cataloguePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void TestRegistry::writesCatalogueFile()
{
    const RegistryProduct editor = RegistryFixture::editor(QStringLiteral("1.2.03"));
    const RegistryProduct launcher = RegistryFixture::launcher(QStringLiteral("0.3.7"));
    QVERIFY(fixture->add(editor));
    QVERIFY(fixture->add(launcher));
    Registry registry(cataloguePath);
    registry.getInstalledVersionList(Editor);
    QCOMPARE(registry.getMessage(), QStringLiteral("Registry is updated: %1").arg(cataloguePath));
    // Hides the versionOf() helper of this file inside this case and builds the expected element
    // from the very product that was installed.
    const auto versionOf = [](const RegistryProduct& product) {
        return QJsonObject {
            { QStringLiteral("appl_type"), product.appType },
            { QStringLiteral("applname"), product.appName },
            { QStringLiteral("edition"), product.appEdition },
            { QStringLiteral("version"), product.appVersion },
            { QStringLiteral("path"), product.editorPath },
            { QStringLiteral("uninstaller_path"), product.uninstallString },
        };
    };
    // A group's elements and the groups themselves are arrays, so their order counts here, while
    // the order of the keys does not.
    QCOMPARE(catalogueFile(),
        catalogueOf(QJsonArray { group(Editor, QJsonArray { versionOf(editor) }),
            group(Launcher, QJsonArray { versionOf(launcher) }) }));
    QFile file(cataloguePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The parsed comparison above cannot see the layout; this finds the indented form, four blanks
    // to a level.
    QVERIFY(file.readAll().contains("\n    \"applications\": ["));
}

void TestRegistry::writesCatalogueAsJsonDocumentDoes_data()
{
    // The value as the INI file holds it, and the text that QSettings reads from it.
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("read");
    QTest::newRow("plain") << QByteArray("Zarmot Editor 1.2")
                           << QStringLiteral("Zarmot Editor 1.2");
    QTest::newRow("japanese") << QStringLiteral("ザーモット エディタ 1.2").toUtf8()
                              << QStringLiteral("ザーモット エディタ 1.2");
    // In the INI file the value stands in quotes with its inner quotes and backslashes escaped.
    // The slash is plain there, and the output must treat it as QJsonDocument does.
    QTest::newRow("quotes and backslashes")
        << QByteArray("\"say \\\"hi\\\" \\\\ / there\"") << QStringLiteral("say \"hi\" \\ / there");
    // A hexadecimal escape runs as far as there are hexadecimal digits. The z after each one ends
    // it, so \x8z is the character 8 followed by z.
    QTest::newRow("control characters") << QByteArray("a\\tb\\nc\\rd\\x8z\\xcz\\x1fz\\x7fz")
                                        << QStringLiteral("a\tb\nc\rd\bz\fz\x1fz\x7fz");
    // Half of a surrogate pair has no valid UTF-8 form, so the expected bytes are taken from what
    // QJsonDocument makes of it.
    QTest::newRow("lone surrogate")
        << QByteArray("a\\xd800z") << QStringLiteral("a") + QChar(0xd800) + QStringLiteral("z");
}

void TestRegistry::writesCatalogueAsJsonDocumentDoes()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, read);
    RegistryProduct editor = RegistryFixture::editor(QStringLiteral("1.2.03"));
    // The product holds the escaped form, since the text goes into the file raw. What Registry
    // should make of it is in read, and the expected catalogue below uses that.
    editor.appName = QString::fromUtf8(written);
    RegistryProduct other = RegistryFixture::editor(QStringLiteral("1.3.00"));
    const RegistryProduct launcher = RegistryFixture::launcher(QStringLiteral("0.3.7"));
    // Two editors and a launcher give a group with two elements and a list with two groups, so the
    // separators between both are part of the comparison.
    QVERIFY(fixture->writeRaw(RegistryFixture::iniText(editor) + RegistryFixture::iniText(other)
        + RegistryFixture::iniText(launcher)));
    Registry registry(cataloguePath);
    QCOMPARE(registry.getInstalledVersionList(Editor).first().getApplName(), read);

    const auto versionOf = [](const RegistryProduct& product, const QString& name) {
        return QJsonObject {
            { QStringLiteral("appl_type"), product.appType },
            { QStringLiteral("applname"), name },
            { QStringLiteral("edition"), product.appEdition },
            { QStringLiteral("version"), product.appVersion },
            { QStringLiteral("path"), product.editorPath },
            { QStringLiteral("uninstaller_path"), product.uninstallString },
        };
    };
    const QJsonDocument expected(catalogueOf(QJsonArray {
        group(Editor, QJsonArray { versionOf(editor, read), versionOf(other, other.appName) }),
        group(Launcher, QJsonArray { versionOf(launcher, launcher.appName) }) }));
    // Compares the bytes, so the order of the keys, the indentation, the escapes and the end of
    // the file all have to match QJsonDocument's output.
    QCOMPARE(TestFiles::read(cataloguePath), expected.toJson(QJsonDocument::Indented));
}

void TestRegistry::everyQueryRescans()
{
    // Made before any product exists and used to the end. Each step below changes the registry and
    // then asks through a different query, with no call in between that tells the object of the
    // change.
    Registry registry(cataloguePath);
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.0.0"))));
    QCOMPARE(describe(registry.getInstalledVersionList(Editor)),
        QStringList { QStringLiteral("editor 1.0.0 release") });
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("2.0.0"))));
    QCOMPARE(describe(registry.getLatestVersion(Editor)), QStringLiteral("editor 2.0.0 release"));
    QVERIFY(fixture->remove(RegistryFixture::editor(QStringLiteral("2.0.0")).subkey));
    QCOMPARE(describe(registry.getReleaseEditorList()),
        QStringList { QStringLiteral("editor 1.0.0 release") });
    QVERIFY(fixture->clear());
    // This query also saves what it scanned, which leaves an empty list in the file.
    QVERIFY(registry.findVersion(EditorInfo(Editor, Release, QStringLiteral("1.0.0"))).isEmpty());
    QCOMPARE(catalogueFile(), catalogueOf(QJsonArray()));
}

void TestRegistry::rescanSeesRewriteOfSameSizeAndTime()
{
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.2.03"))));
    Registry registry(cataloguePath);
    QCOMPARE(describe(registry.getInstalledVersionList(Editor)),
        QStringList { QStringLiteral("editor 1.2.03 release") });

    // An installer swaps the edition within the same time stamp; both words have seven letters.
    QFile file(fixture->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // replace() works on text itself, at each place where the word stands. As the length stays and
    // the fixture restores the time, only reading the content again can show the new edition.
    QVERIFY(fixture->rewriteKeepingTime(text.replace("release", "inhouse")));

    QCOMPARE(describe(registry.getInstalledVersionList(Editor)),
        QStringList { QStringLiteral("editor 1.2.03 inhouse") });
}

void TestRegistry::answersFromRegistryAndKeepsOtherRootKeys()
{
    const QJsonObject note { { QStringLiteral("kept"), true } };
    // Version 9.9 is in the catalogue file but not in the registry, so an answer that came from
    // the file would show.
    QJsonObject stored = catalogueOf(QJsonArray { group(Editor, { element(Release, "9.9") }) });
    stored.insert(QStringLiteral("note"), note);
    QVERIFY(writeCatalogueFile(QJsonDocument(stored).toJson()));
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.0.0"))));
    Registry registry(cataloguePath);
    // Loads the stored root with its "note". The scans that follow replace "applications" and
    // leave the other keys of that root alone.
    QVERIFY(registry.readFile());
    QCOMPARE(describe(registry.getInstalledVersionList(Editor)),
        QStringList { QStringLiteral("editor 1.0.0 release") });
    QCOMPARE(catalogueFile().value(QStringLiteral("note")).toObject(), note);
    // A second scan, to see that the key survives more than the first save.
    registry.getLatestVersion(Editor);
    QCOMPARE(catalogueFile().value(QStringLiteral("note")).toObject(), note);
    // keys() is sorted, so the expected order does not depend on which key was inserted first.
    QCOMPARE(catalogueFile().keys(), (QStringList { "applications", "note" }));
}

void TestRegistry::missingUninstallFileGivesEmptyCatalogue()
{
    QVERIFY(!QFile::exists(fixture->filePath()));
    Registry registry(cataloguePath);
    // A missing uninstall file counts as a registry without products, so reading succeeds and
    // creates an empty catalogue; a path that is no regular file is refused, see
    // refusesUninstallKeyThatIsNoFile().
    QVERIFY(registry.readFile());
    QCOMPARE(catalogueFile(), catalogueOf(QJsonArray()));
    const EditorInfo wanted(Editor, Release, QStringLiteral("1.0.0"));
    QVERIFY(registry.getInstalledVersionList(Editor).isEmpty());
    QVERIFY(registry.getInstalledVersionList(Launcher).isEmpty());
    QVERIFY(registry.getReleaseEditorList().isEmpty());
    QVERIFY(registry.findVersion(wanted).isEmpty());
    QVERIFY(registry.findEditorForVersion(wanted).isEmpty());
    QVERIFY(registry.getLatestRevision(wanted).isEmpty());
    QVERIFY(registry.getLatestVersion(Editor).isEmpty());
    // The queries in between have not changed the file.
    QCOMPARE(catalogueFile(), catalogueOf(QJsonArray()));
}

void TestRegistry::refusesUninstallKeyThatIsNoFile_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("FIFO") << true;
    QTest::newRow("folder") << false;
}

// Not the mirror of a registry without products: start-up fails with the catalogue, and a query
// made when such a key's file turns up later reads nothing, without waiting for a writer.
void TestRegistry::refusesUninstallKeyThatIsNoFile()
{
    QFETCH(bool, fifo);
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.2.03"))));
    Registry registry(cataloguePath);
    QVERIFY(registry.readFile());
    // The object has found a product before the file is swapped, so the empty answer below also
    // shows that it does not fall back on an earlier scan.
    QCOMPARE(registry.getInstalledVersionList(Editor).size(), 1);

    const QString path = fixture->filePath();
    // Neither a FIFO nor a folder can be created while the regular file still has the name.
    QVERIFY(QFile::remove(path));
    QVERIFY(fifo ? TestFiles::makeFifo(path) : QDir().mkpath(path));
    QVERIFY(registry.getInstalledVersionList(Editor).isEmpty());
    Registry starting(cataloguePath);
    // The first query has left a catalogue file, so the refusal rests on the uninstall file, whose
    // path the error text gives.
    QVERIFY(!starting.readFile());
    QCOMPARE(starting.getErrorMessage(),
        QStringLiteral("Failed to read registry: Not a regular file: %1").arg(path));
}

void TestRegistry::keepsJapaneseNamesAndPaths_data()
{
    QTest::addColumn<bool>("handWritten");
    QTest::newRow("written by QSettings") << false;
    QTest::newRow("hand-written") << true;
}

void TestRegistry::keepsJapaneseNamesAndPaths()
{
    QFETCH(bool, handWritten);
    RegistryProduct product = RegistryFixture::editor(QStringLiteral("1.2.03"));
    product.subkey = QStringLiteral("ザーモット_1.2.03");
    product.displayName = QStringLiteral("Pelmar Zarmot Editor 1.2.03 日本語版");
    product.appName = QStringLiteral("ザーモット エディタ 1.2");
    product.editorPath = QStringLiteral("/opt/ペルマー/エディタ 1.2.03/bin/zarmot-editor");
    product.uninstallString = QStringLiteral("/opt/ペルマー/エディタ 1.2.03/アンインストール.sh");
    // The same values reach the file in two ways: as raw text, or through the fixture's add().
    // Both have to read back alike.
    QVERIFY(
        handWritten ? fixture->writeRaw(RegistryFixture::iniText(product)) : fixture->add(product));

    // Nothing may depend on the locale's encoding.
    QTextCodec* const localeCodec = QTextCodec::codecForLocale();
    // ISO-8859-1 has no Japanese characters, so a conversion through the locale's codec would lose
    // them.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    Registry registry(cataloguePath);
    const QList<EditorInfo> list = registry.getInstalledVersionList(Editor);
    // Put back before the first comparison: a failing QCOMPARE leaves the function at once, and
    // the codec is global, so later cases would run with the wrong one.
    QTextCodec::setCodecForLocale(localeCodec);

    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().getApplName(), product.appName);
    QCOMPARE(list.first().getPath(), product.editorPath);
    QCOMPARE(list.first().getUninstallerPath(), product.uninstallString);
    // There is one product, so its element is the first of the first group. Checked in the file as
    // well, since the names could be right in memory and damaged when saved.
    const QJsonObject stored = catalogueFile()
                                   .value(QStringLiteral("applications"))
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(QStringLiteral("versions"))
                                   .toArray()
                                   .at(0)
                                   .toObject();
    QCOMPARE(stored.value(QStringLiteral("applname")).toString(), product.appName);
    QCOMPARE(stored.value(QStringLiteral("path")).toString(), product.editorPath);

    // A new object on the saved file stands for the next start of the program. It has to find the
    // product by the entry that the first object gave out.
    Registry restarted(cataloguePath);
    QVERIFY(restarted.readFile());
    QCOMPARE(restarted.findVersion(list.first()).getPath(), product.editorPath);
}

void TestRegistry::keepsQuotedValuesIntact_data()
{
    QTest::addColumn<QString>("value");
    // Each value holds something that has a meaning in an INI file or would be trimmed there: a
    // comma, a semicolon, an equals sign, or a blank at either end.
    QTest::newRow("comma") << QStringLiteral("Zarmot Editor, 1.2");
    QTest::newRow("comma without space") << QStringLiteral("Zarmot Editor,1.2");
    QTest::newRow("semicolon") << QStringLiteral("Zarmot Editor;1.2");
    QTest::newRow("equals sign") << QStringLiteral("Zarmot Editor=1.2");
    QTest::newRow("leading space") << QStringLiteral(" Zarmot Editor 1.2");
    QTest::newRow("trailing space") << QStringLiteral("Zarmot Editor 1.2 ");
    QTest::newRow("all of them") << QStringLiteral(" a,b; c=d ");
}

void TestRegistry::keepsQuotedValuesIntact()
{
    QFETCH(QString, value);
    RegistryProduct product = RegistryFixture::editor(QStringLiteral("1.2.03"));
    product.appName = value;
    // The value also goes into the middle of a path, so its outer blanks become inner ones there,
    // and a second field is checked along with the name.
    product.editorPath = QStringLiteral("/opt/%1/bin/zarmot-editor").arg(value);
    QVERIFY(fixture->add(product));
    QFile file(fixture->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Makes sure that the value really stands in quotes in the file; otherwise the case would test
    // something else than its name says.
    QVERIFY(file.readAll().contains("\nAppName=\""));

    Registry registry(cataloguePath);
    const QList<EditorInfo> list = registry.getInstalledVersionList(Editor);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().getApplName(), value);
    QCOMPARE(list.first().getPath(), product.editorPath);
}

void TestRegistry::joinsHandWrittenLists_data()
{
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("expected");
    const QString display = QStringLiteral("Pelmar Zarmot Editor 1.2.03");
    // QSettings reads an unquoted comma as the separator of a list. The parts are joined again
    // with a comma and a blank, so "Zarmot Editor,1.2" comes back as "Zarmot Editor, 1.2": the
    // spacing of the file is not recovered, as the next row shows too.
    QTest::newRow("comma") << display << QStringLiteral("Zarmot Editor,1.2")
                           << QStringLiteral("Zarmot Editor, 1.2");
    QTest::newRow("spaces around comma")
        << display << QStringLiteral("Zarmot Editor , 1.2") << QStringLiteral("Zarmot Editor, 1.2");
    // Quotes make it one text, which comes back exactly as written, without the added blank.
    QTest::newRow("quoted by hand") << display << QStringLiteral("\"Zarmot Editor,1.2\"")
                                    << QStringLiteral("Zarmot Editor,1.2");
    // An unquoted semicolon starts a comment; it and the blank before it are dropped.
    QTest::newRow("comment") << display << QStringLiteral("Zarmot Editor 1.2 ; x")
                             << QStringLiteral("Zarmot Editor 1.2");
    // Here the display name is read as a list. It has to be handled as text too, or the entry
    // would not be recognised and the catalogue would stay empty.
    QTest::newRow("comma in display name")
        << QStringLiteral("Pelmar Zarmot Editor 1.2.03,64-bit")
        << QStringLiteral("Zarmot Editor 1.2") << QStringLiteral("Zarmot Editor 1.2");
}

void TestRegistry::joinsHandWrittenLists()
{
    QFETCH(QString, displayName);
    QFETCH(QString, appName);
    QFETCH(QString, expected);
    RegistryProduct product = RegistryFixture::editor(QStringLiteral("1.2.03"));
    product.displayName = displayName;
    product.appName = appName;
    // Written raw on purpose: add() puts such values in quotes, and no list would arise.
    QVERIFY(fixture->writeRaw(RegistryFixture::iniText(product)));
    Registry registry(cataloguePath);
    const QList<EditorInfo> list = registry.getInstalledVersionList(Editor);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().getApplName(), expected);
}

void TestRegistry::readFileKeepsReadableFile()
{
    // The file names 9.9 and the registry 1.0.0. readFile() takes a readable catalogue as it is,
    // and the difference stays until a query scans the registry.
    const QByteArray stored = QJsonDocument(
        catalogueOf(QJsonArray { group(Editor, { element(Release, QStringLiteral("9.9")) }) }))
                                  .toJson();
    QVERIFY(writeCatalogueFile(stored));
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.0.0"))));
    Registry registry(cataloguePath);
    QVERIFY(registry.readFile());
    QCOMPARE(registry.getMessage(), QStringLiteral("Registry is read: %1").arg(cataloguePath));
    QCOMPARE(registry.getErrorMessage(), QString());
    QFile file(cataloguePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The same bytes, so reading has not written the file, not even in another layout.
    QCOMPARE(file.readAll(), stored);
}

void TestRegistry::readFileRebuildsUnreadableFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fifo");
    QTest::newRow("missing") << false << QByteArray() << false;
    // An empty file is no valid JSON and is treated like a missing one.
    QTest::newRow("blank") << true << QByteArray() << false;
    QTest::newRow("cut short") << true << QByteArray("{\"applications\": [") << false;
    QTest::newRow("not json") << true << QByteArray("applications") << false;
    // Opening a FIFO for reading usually waits for a writer, and there is none here, so this row
    // also shows that readFile() looks at the kind of file before it opens it. The bytes column is
    // not used in this row.
    QTest::newRow("FIFO") << true << QByteArray() << true;
}

void TestRegistry::readFileRebuildsUnreadableFile()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fifo);
    if (fifo)
        QVERIFY(TestFiles::makeFifo(cataloguePath));
    else if (exists)
        QVERIFY(writeCatalogueFile(bytes));
    const RegistryProduct product = RegistryFixture::editor(QStringLiteral("1.2.03"));
    QVERIFY(fixture->add(product));
    Registry registry(cataloguePath);
    QVERIFY(registry.readFile());
    // The rebuild has saved the catalogue on the way, but readFile() sets its own text last, so
    // the message does not tell a rebuilt file from one that was simply read.
    QCOMPARE(registry.getMessage(), QStringLiteral("Registry is read: %1").arg(cataloguePath));
    // The path now gives a complete catalogue, so in the FIFO row a regular file has taken its
    // place.
    const QJsonArray applications = catalogueFile().value(QStringLiteral("applications")).toArray();
    QCOMPARE(applications.size(), 1);
    QCOMPARE(applications.at(0).toObject().value(QStringLiteral("versions")).toArray().size(), 1);
}

void TestRegistry::readFileFailureKeepsTexts()
{
    // A catalogue folder that is a regular file: the rebuilt catalogue cannot be written.
    const QString blocker = home->makerFolder() + QStringLiteral("/blocked");
    QVERIFY(writeCatalogueFile(QByteArray()));
    // The file made above gets the name that the path below uses as a folder, so nothing can be
    // created under it.
    QVERIFY(QFile::rename(cataloguePath, blocker));
    const QString path = blocker + QStringLiteral("/ZarmotApplications.json");
    QVERIFY(fixture->add(RegistryFixture::editor(QStringLiteral("1.2.03"))));
    Registry registry(path);
    QVERIFY(!registry.readFile());
    // Each level puts its own words in front: readFile() around the failed update, and that around
    // the failed opening.
    const QString failure = QStringLiteral("Failed to read registry: Failed to update registry: "
                                           "Failed to open new file: %1")
                                .arg(path);
    QCOMPARE(registry.getErrorMessage(), failure);
    // The scan had already added the product when the save failed, and the failure leaves this
    // last message in place.
    QCOMPARE(registry.getMessage(),
        QStringLiteral("added: applType[editor] edition[release] version[1.2.03]"));

    // The obstacle becomes a real folder, and the same object is asked again, so a failed
    // readFile() must not make later ones fail.
    QVERIFY(QFile::remove(blocker));
    QVERIFY(QDir().mkpath(blocker));
    QVERIFY(registry.readFile());
    QCOMPARE(registry.getMessage(), QStringLiteral("Registry is read: %1").arg(path));
    // Success does not clear the earlier error text. A caller has to go by the returned value, not
    // by whether the text is empty.
    QCOMPARE(registry.getErrorMessage(), failure);
}

void TestRegistry::updateFileTexts()
{
    Registry registry(cataloguePath);
    // No file was read and no scan was made: a new object already has a catalogue that can be
    // edited.
    registry.modifyVersion(QStringLiteral("insert"), EditorInfo(Editor, Release, "1.0"));
    QVERIFY(registry.updateFile());
    QCOMPARE(registry.getMessage(), QStringLiteral("Registry is updated: %1").arg(cataloguePath));

    // The catalogue file just written serves as a folder in this path, so opening a file below it
    // fails.
    const QString path = cataloguePath + QStringLiteral("/ZarmotApplications.json");
    Registry blocked(path);
    blocked.modifyVersion(QStringLiteral("insert"), EditorInfo(Editor, Release, "1.0"));
    QVERIFY(!blocked.updateFile());
    QCOMPARE(blocked.getErrorMessage(),
        QStringLiteral("Failed to update registry: Failed to open new file: %1").arg(path));
    // The failed save leaves the message of the edit before it.
    QCOMPARE(blocked.getMessage(),
        QStringLiteral("added: applType[editor] edition[release] version[1.0]"));
}

void TestRegistry::castsToBaseObject()
{
    Registry registry(cataloguePath);
    // The cast by name asks each class of the chain for its own name, so it gives null unless
    // BaseObject takes part in the meta-object system. The pointer also has to equal that of an
    // ordinary upcast.
    QCOMPARE(registry.qt_metacast("BaseObject"),
        static_cast<void*>(static_cast<BaseObject*>(&registry)));
}

void TestRegistry::modifiesVersion_data()
{
    // before and after are the "applications" arrays of the file; message is the text that the
    // edit itself leaves.
    QTest::addColumn<QJsonArray>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QJsonArray>("after");

    const QString v1 = QStringLiteral("1.0");
    const QString v2 = QStringLiteral("2.0");
    // The starting catalogues use the default path of element(), so in the expected ones the new
    // path marks exactly the element that the edit wrote.
    const QJsonArray editor1 { group(Editor, { element(Release, v1) }) };
    const QJsonArray editor12 { group(Editor, { element(Release, v1), element(Release, v2) }) };
    const QString added = QStringLiteral("added: applType[%1] edition[%2] version[%3]");
    const QString updated = QStringLiteral("updated: applType[%1] edition[%2] version[%3]");
    const QString deleted = QStringLiteral("deleted: applType[%1] edition[%2] version[%3]");
    const QString absent = QStringLiteral("Version does not exist in registry: [%1][%2][%3]");
    // Has to equal the path that modifiesVersion() passes in its EditorInfo. The name and the
    // uninstaller path there match element() for the same reason.
    const QString replacedPath = QStringLiteral("/opt/new");

    QTest::newRow("insert into empty")
        << QJsonArray() << "insert" << Editor << Release << v1 << added.arg(Editor, Release, v1)
        << QJsonArray { group(Editor, { element(Release, v1, replacedPath) }) };
    QTest::newRow("insert new version")
        << editor1 << "insert" << Editor << Release << v2 << added.arg(Editor, Release, v2)
        << QJsonArray { group(
               Editor, { element(Release, v1), element(Release, v2, replacedPath) }) };
    // The edition is part of the identity: 1.0 inhouse is added beside 1.0 release and does not
    // replace it.
    QTest::newRow("insert other edition")
        << editor1 << "insert" << Editor << Inhouse << v1 << added.arg(Editor, Inhouse, v1)
        << QJsonArray { group(
               Editor, { element(Release, v1), element(Inhouse, v1, replacedPath) }) };
    QTest::newRow("insert new type")
        << editor1 << "insert" << Launcher << Release << v1 << added.arg(Launcher, Release, v1)
        << QJsonArray { editor1.at(0),
               group(Launcher, { element(Release, v1, replacedPath, Launcher) }) };
    // The replaced element keeps its place before 2.0, and the message says "updated", although
    // the action was an insert.
    QTest::newRow("insert existing replaces")
        << editor12 << "insert" << Editor << Release << v1 << updated.arg(Editor, Release, v1)
        << QJsonArray { group(
               Editor, { element(Release, v1, replacedPath), element(Release, v2) }) };
    QTest::newRow("update") << editor12 << "update" << Editor << Release << v2
                            << updated.arg(Editor, Release, v2)
                            << QJsonArray { group(Editor,
                                   { element(Release, v1), element(Release, v2, replacedPath) }) };
    QTest::newRow("delete") << editor12 << "delete" << Editor << Release << v1
                            << deleted.arg(Editor, Release, v1)
                            << QJsonArray { group(Editor, { element(Release, v2) }) };
    // The group stays with an empty list, so its type keeps its place in the catalogue.
    QTest::newRow("delete last leaves group")
        << editor1 << "delete" << Editor << Release << v1 << deleted.arg(Editor, Release, v1)
        << QJsonArray { group(Editor, {}) };
    // An update does not add: the version is reported as absent and the catalogue stays as it was.
    // The same holds for the absent edition, the absent type and the empty catalogue below.
    QTest::newRow("update absent version") << editor1 << "update" << Editor << Release << v2
                                           << absent.arg(Editor, Release, v2) << editor1;
    QTest::newRow("delete absent edition") << editor1 << "delete" << Editor << Inhouse << v1
                                           << absent.arg(Editor, Inhouse, v1) << editor1;
    QTest::newRow("update absent type") << editor1 << "update" << Launcher << Release << v1
                                        << absent.arg(Launcher, Release, v1) << editor1;
    QTest::newRow("delete from empty") << QJsonArray() << "delete" << Editor << Release << v1
                                       << absent.arg(Editor, Release, v1) << QJsonArray();

    // An element that calls itself a launcher inside the group of the editors. The group's type
    // decides where to look, and the replacement brings the right type with it.
    const QJsonArray mistyped { group(Editor, { element(Release, v1, "/opt/e", Launcher) }) };
    QTest::newRow("element's own type not compared")
        << mistyped << "update" << Editor << Release << v1 << updated.arg(Editor, Release, v1)
        << QJsonArray { group(Editor, { element(Release, v1, replacedPath) }) };
    // The search stops at the first group of the type. That one is empty, so 1.0 counts as absent,
    // although the second group has it.
    const QJsonArray twoGroups { group(Editor, {}), group(Editor, { element(Release, v1) }) };
    QTest::newRow("later group of the type not examined")
        << twoGroups << "update" << Editor << Release << v1 << absent.arg(Editor, Release, v1)
        << twoGroups;
    // For the same reason the insert reports "added", and 1.0 stands in both groups afterwards.
    QTest::newRow("insert goes to first group of the type")
        << twoGroups << "insert" << Editor << Release << v1 << added.arg(Editor, Release, v1)
        << QJsonArray { group(Editor, { element(Release, v1, replacedPath) }), twoGroups.at(1) };
}

void TestRegistry::modifiesVersion()
{
    QFETCH(QJsonArray, before);
    QFETCH(QString, action);
    QFETCH(QString, type);
    QFETCH(QString, edition);
    QFETCH(QString, version);
    QFETCH(QString, message);
    QFETCH(QJsonArray, after);

    QVERIFY(writeCatalogueFile(QJsonDocument(catalogueOf(before)).toJson()));
    Registry registry(cataloguePath);
    // The file is readable, so the edit below starts from before and not from a scan.
    QVERIFY(registry.readFile());
    registry.modifyVersion(action,
        EditorInfo(type, QStringLiteral("Zarmot Editor"), edition, version,
            QStringLiteral("/opt/new"), QStringLiteral("/opt/u")));
    // Checked before updateFile(), which sets a message of its own.
    QCOMPARE(registry.getMessage(), message);
    QVERIFY(registry.updateFile());
    // No query comes in between, since its scan would replace the edited list by the registry's
    // products, of which there are none here.
    QCOMPARE(catalogueFile(), catalogueOf(after));
}

void TestRegistry::modifiesScannedCatalogue()
{
    // The edits apply to what the last scan built, as the next save shows.
    QVERIFY(install({ QStringLiteral("editor 1.0.0 release"),
        QStringLiteral("editor 2.0.0 release"), QStringLiteral("launcher 0.3.7 release") }));
    Registry registry(cataloguePath);
    // The scan fills the catalogue in memory; without it the delete below would have nothing to
    // find.
    QCOMPARE(registry.getInstalledVersionList(Editor).size(), 2);
    registry.modifyVersion(QStringLiteral("delete"), EditorInfo(Editor, Release, "1.0.0"));
    QCOMPARE(registry.getMessage(),
        QStringLiteral("deleted: applType[editor] edition[release] version[1.0.0]"));
    QVERIFY(registry.updateFile());
    const QJsonArray applications = catalogueFile().value(QStringLiteral("applications")).toArray();
    // The launcher's group is still there, so the edit touched the editors alone.
    QCOMPARE(applications.size(), 2);
    const QJsonArray editors
        = applications.at(0).toObject().value(QStringLiteral("versions")).toArray();
    QCOMPARE(editors.size(), 1);
    QCOMPARE(editors.at(0).toObject().value(QStringLiteral("version")).toString(),
        QStringLiteral("2.0.0"));

    // A scan rebuilds "applications" from the registry again.
    QCOMPARE(registry.getInstalledVersionList(Editor).size(), 2);
    // Empties the list in memory. The registry still has its three products, but updateFile()
    // saves without a scan, so an empty catalogue reaches the file.
    registry.clearApplications();
    QVERIFY(registry.updateFile());
    QCOMPARE(catalogueFile(), catalogueOf(QJsonArray()));
}

void TestRegistry::findsVersion_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected");
    const QStringList installed { QStringLiteral("editor 1.2.03 release"),
        QStringLiteral("editor 1.3.0 inhouse"), QStringLiteral("launcher 0.3.7 release") };
    QTest::newRow("same version") << installed << QStringLiteral("editor 1.2.03 release")
                                  << QStringLiteral("editor 1.2.03 release");
    QTest::newRow("launcher") << installed << QStringLiteral("launcher 0.3.7 release")
                              << QStringLiteral("launcher 0.3.7 release");
    // A lookup wants type, edition and version all to match and offers no near match;
    // findEditorForVersion() is the one that falls back.
    QTest::newRow("other edition")
        << installed << QStringLiteral("editor 1.2.03 inhouse") << QString();
    // The version is compared as text here: 1.2.3 does not find 1.2.03, although sorting treats
    // such numbers as equal.
    QTest::newRow("same numbers, other text")
        << installed << QStringLiteral("editor 1.2.3 release") << QString();
    QTest::newRow("other type") << installed << QStringLiteral("launcher 1.2.03 release")
                                << QString();
}

void TestRegistry::findsVersion()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, wanted);
    QFETCH(QString, expected);
    QVERIFY(install(installed));
    Registry registry(cataloguePath);
    const EditorInfo found = registry.findVersion(versionOf(wanted));
    QCOMPARE(describe(found), expected);
    // describe() leaves out the path, the uninstaller and the name. install() changes only the
    // subkey, so these must equal those of the plain fixture product.
    if (!expected.isEmpty()) {
        const RegistryProduct product = productOf(expected);
        QCOMPARE(found.getPath(), product.editorPath);
        QCOMPARE(found.getUninstallerPath(), product.uninstallString);
        QCOMPARE(found.getApplName(), product.appName);
    }
}

void TestRegistry::choosesEditorForVersion_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected");
    // Adds the type that nearly all rows share. The entries keep their order, which becomes the
    // catalogue order through install().
    const auto editors = [](std::initializer_list<const char*> entries) {
        QStringList list;
        for (const char* entry : entries)
            list.append(QStringLiteral("editor ") + QLatin1String(entry));
        return list;
    };
    // A character literal in a row is stored as a QString, so it fits the columns declared above.
    QTest::newRow("nothing installed") << QStringList() << "editor 1.0.0 release" << QString();
    QTest::newRow("only a launcher")
        << QStringList { "launcher 0.3.7 release" } << "editor 1.0.0 release" << QString();
    // An installed version that matches fully comes first, even when a newer one is there.
    QTest::newRow("same version before newer")
        << editors({ "1.0.0 release", "2.0.0 release" }) << "editor 1.0.0 release"
        << "editor 1.0.0 release";
    // The number outranks the edition: 1.0.0 inhouse is opened for 1.0.0 release, before 2.0.0
    // release gets a chance.
    QTest::newRow("same version in other edition before newest")
        << editors({ "1.0.0 inhouse", "2.0.0 release" }) << "editor 1.0.0 release"
        << "editor 1.0.0 inhouse";
    // Without 1.5.0 in any edition the newest editor is taken, not the one nearest to it.
    QTest::newRow("newest when not installed")
        << editors({ "1.0.0 release", "2.0.0 release" }) << "editor 1.5.0 release"
        << "editor 2.0.0 release";
    // As numbers 10 is more than 9; compared as text, 1.9.0 would win.
    QTest::newRow("newest by numbers")
        << editors({ "1.10.0 release", "1.9.0 release" }) << "editor 3.0 release"
        << "editor 1.10.0 release";
    QTest::newRow("newest by remapped numbers")
        << editors({ "0.5.12 release", "0.5.9 release" }) << "editor 0.6.0 release"
        << "editor 0.5.12 release";
    // Two editors share the newest number, and the edition that is wanted decides between them.
    // This row and the next differ only in catalogue order, which must not matter; the two inhouse
    // rows after them work the same way.
    QTest::newRow("newest of own edition, release listed first")
        << editors({ "2.0.0 release", "2.0.0 inhouse", "1.0.0 release" }) << "editor 3.0.0 release"
        << "editor 2.0.0 release";
    QTest::newRow("newest of own edition, inhouse listed first")
        << editors({ "2.0.0 inhouse", "2.0.0 release", "1.0.0 release" }) << "editor 3.0.0 release"
        << "editor 2.0.0 release";
    QTest::newRow("inhouse wanted, newest release in other edition, release listed first")
        << editors({ "2.0.0 release", "2.0.0 inhouse" }) << "editor 3.0.0 inhouse"
        << "editor 2.0.0 inhouse";
    QTest::newRow("inhouse wanted, newest release in other edition, inhouse listed first")
        << editors({ "2.0.0 inhouse", "2.0.0 release" }) << "editor 3.0.0 inhouse"
        << "editor 2.0.0 inhouse";
    // The edition decides only among equal numbers: 2.0.0 release goes before 1.0.0 inhouse,
    // although inhouse is wanted.
    QTest::newRow("inhouse wanted, newest only as release")
        << editors({ "2.0.0 release", "1.0.0 inhouse" }) << "editor 1.5.0 inhouse"
        << "editor 2.0.0 release";
    // Editor 1.0.0 has the same number and edition but is another type, so it is no match and the
    // newest editor is chosen.
    QTest::newRow("launcher wanted opens newest editor")
        << editors({ "1.0.0 release", "2.0.0 release" }) << "launcher 1.0.0 release"
        << "editor 2.0.0 release";
}

void TestRegistry::choosesEditorForVersion()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, wanted);
    QFETCH(QString, expected);
    QVERIFY(install(installed));
    Registry registry(cataloguePath);
    QCOMPARE(describe(registry.findEditorForVersion(versionOf(wanted))), expected);
}

void TestRegistry::editorChoiceForOtherEditionsFollowsSort_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("wanted");
    // The installed editors have equal numbers, and neither edition is the wanted one, so the
    // choice depends on where the sort puts them. The rows therefore give a position in the sorted
    // list and not a name.
    QTest::addColumn<int>("sortedIndex");
    const QStringList releaseFirst { "editor 2.0.0 release", "editor 2.0.0 inhouse" };
    const QStringList inhouseFirst { "editor 2.0.0 inhouse", "editor 2.0.0 release" };
    // Newest is never the same application as a version of the empty edition.
    QTest::newRow("newer, release listed first") << releaseFirst << "editor 3.0.0 " << 1;
    QTest::newRow("newer, inhouse listed first") << inhouseFirst << "editor 3.0.0 " << 1;
    // For an equal version the first of the sorted list is taken, for a newer one the second,
    // whichever was listed first.
    QTest::newRow("same version, release listed first") << releaseFirst << "editor 2.0.0 " << 0;
    QTest::newRow("same version, inhouse listed first") << inhouseFirst << "editor 2.0.0 " << 0;
}

void TestRegistry::editorChoiceForOtherEditionsFollowsSort()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, wanted);
    QFETCH(int, sortedIndex);
    QVERIFY(install(installed));
    Registry registry(cataloguePath);
    QList<EditorInfo> sorted = registry.getInstalledVersionList(Editor);
    // Sorts its own copy of the list, in the same starting order, with the function that
    // sortsByVersionDescending() checks, so the expected entry follows the sort even where it
    // orders equal versions in its own way.
    sortByVersionDescending(sorted);
    QCOMPARE(describe(registry.findEditorForVersion(versionOf(wanted))),
        describe(sorted.at(sortedIndex)));
}

void TestRegistry::latestRevision_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("of");
    QTest::addColumn<QString>("expected");
    // For 1.2.3 release this holds one real revision, one with a newer minor number and one of the
    // other edition.
    const QStringList mixed { "editor 1.2.5 release", "editor 1.3.0 release",
        "editor 1.2.7 inhouse" };
    // A revision shares major and minor number and the edition, so 1.2.5 is taken, while 1.3.0 and
    // 1.2.7 inhouse are passed over.
    QTest::newRow("newer revision of same edition") << mixed << "editor 1.2.3 release"
                                                    << "editor 1.2.5 release";
    QTest::newRow("only a newer major.minor")
        << QStringList { "editor 1.3.0 release" } << "editor 1.2.3 release" << QString();
    // The version itself counts when it is installed, so a result does not by itself mean that
    // something newer exists.
    QTest::newRow("itself") << QStringList { "editor 1.2.3 release" } << "editor 1.2.3 release"
                            << "editor 1.2.3 release";
    // An older revision is no answer: 1.2.1 for 1.2.3 gives an empty entry.
    QTest::newRow("older revision only")
        << QStringList { "editor 1.2.1 release" } << "editor 1.2.3 release" << QString();
    QTest::newRow("newest by numbers")
        << QStringList { "editor 1.2.10 release", "editor 1.2.9 release", "editor 1.2.3 release" }
        << "editor 1.2.3 release"
        << "editor 1.2.10 release";
    // 05 and 5 are the same number, so neither is newer and the one that comes first in the
    // catalogue stays.
    QTest::newRow("equal numbers keep the first")
        << QStringList { "editor 1.2.05 release", "editor 1.2.5 release" } << "editor 1.2.3 release"
        << "editor 1.2.05 release";
    QTest::newRow("inhouse") << mixed << "editor 1.2.3 inhouse"
                             << "editor 1.2.7 inhouse";
    // The editor has the same number as the expected launcher; its type keeps it out.
    QTest::newRow("launcher") << QStringList { "launcher 0.3.7 release", "launcher 0.3.9 release",
        "editor 0.3.9 release" }
                              << "launcher 0.3.7 release"
                              << "launcher 0.3.9 release";
}

void TestRegistry::latestRevision()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, of);
    QFETCH(QString, expected);
    QVERIFY(install(installed));
    Registry registry(cataloguePath);
    QCOMPARE(describe(registry.getLatestRevision(versionOf(of))), expected);
}

void TestRegistry::latestVersion_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    // Among editors only releases count here, so 2.0 inhouse is passed over, and 1.10 is newer
    // than 1.9.
    QTest::newRow("newest release by numbers")
        << QStringList { "editor 1.9 release", "editor 1.10 release", "editor 2.0 inhouse" }
        << Editor << "editor 1.10 release";
    QTest::newRow("nothing installed") << QStringList() << Editor << QString();
    // There is no fallback to the other edition: the result is empty.
    QTest::newRow("inhouse only") << QStringList { "editor 2.0 inhouse" } << Editor << QString();
    QTest::newRow("equal numbers keep the first") << QStringList { "editor 1.02 release",
        "editor 1.2 release" } << Editor << "editor 1.02 release";
    QTest::newRow("newest launcher")
        << QStringList { "launcher 0.3.7 release", "launcher 0.3.9 release" } << Launcher
        << "launcher 0.3.9 release";
    // For launchers the first one in the catalogue sets the edition. It is a release here, so the
    // newer 0.4.0 inhouse is not taken.
    QTest::newRow("launcher of the first launcher's edition")
        << QStringList { "launcher 0.3.7 release", "launcher 0.4.0 inhouse" } << Launcher
        << "launcher 0.3.7 release";
    // The reverse: the inhouse launcher is listed first, so 0.5.0 release does not count, although
    // it is newer.
    QTest::newRow("inhouse launcher listed first") << QStringList { "launcher 0.4.0 inhouse",
        "launcher 0.5.0 release" } << Launcher << "launcher 0.4.0 inhouse";
}

void TestRegistry::latestVersion()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    QVERIFY(install(installed));
    Registry registry(cataloguePath);
    QCOMPARE(describe(registry.getLatestVersion(type)), expected);
}

void TestRegistry::releaseEditorList()
{
    // The inhouse editor and the launcher drop out, and the two that remain keep the order in
    // which they were installed.
    QVERIFY(install({ "editor 2.0 inhouse", "editor 3.0 release", "launcher 0.3.7 release",
        "editor 1.0 release" }));
    Registry registry(cataloguePath);
    QCOMPARE(describe(registry.getReleaseEditorList()),
        (QStringList { "editor 3.0 release", "editor 1.0 release" }));
}

void TestRegistry::sortsByVersionDescending_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("empty") << QStringList() << QStringList();
    QTest::newRow("by numbers, not text")
        << QStringList { "editor 1.2 release", "editor 1.10 release", "editor 2.0 release",
               "editor 1.9 release" }
        << QStringList { "editor 2.0 release", "editor 1.10 release", "editor 1.9 release",
               "editor 1.2 release" };
    // A further part counts even when it is zero, so 1.2.0 goes before 1.2 and the two are not
    // equal.
    QTest::newRow("longer is newer") << QStringList { "editor 1.2 release",
        "editor 1.2.0 release" } << QStringList { "editor 1.2.0 release", "editor 1.2 release" };
    // By text, 0.5.9 would come before 0.5.12; the order by numbers has to survive the remapping
    // of these editor versions.
    QTest::newRow("remapped editor numbers")
        << QStringList { "editor 0.5.9 release", "editor 0.6.1 release", "editor 0.5.12 release" }
        << QStringList { "editor 0.6.1 release", "editor 0.5.12 release", "editor 0.5.9 release" };
    // A launcher 0.3.7 counts as 0.3.7.0, an editor 0.3.8 as 0.3.0.8.
    QTest::newRow("types and editions do not count")
        << QStringList { "editor 0.3.8 release", "launcher 0.3.7 inhouse", "editor 1.0 inhouse" }
        << QStringList { "editor 1.0 inhouse", "launcher 0.3.7 inhouse", "editor 0.3.8 release" };
}

void TestRegistry::sortsByVersionDescending()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, sorted);
    QList<EditorInfo> list;
    for (const QString& entry : entries) {
        // versionOf() splits the text, and the entry is built from type, edition and version
        // alone. No Registry and no file takes part, so this checks the sort by itself.
        const ApplVersion version = versionOf(entry);
        list.append(EditorInfo(version.getApplType(), version.getEdition(), version.getVersion()));
    }
    // Sorts in place; the descriptions then show both the order and that no entry was lost.
    sortByVersionDescending(list);
    QCOMPARE(describe(list), sorted);
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
