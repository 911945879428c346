#include <QJsonDocument>
#include <QTest>

#include "core/ApplUpdateInfo.h"
#include "core/ApplVersion.h"
#include "core/EditorInfo.h"
#include "core/HistoryInfo.h"
#include "core/WebUpdateInfo.h"

using Numbers = QList<quint32>;
// Table cells travel through Qt's metatype system, so the list type is declared to it here before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Numbers)

namespace {
// Fixes the type to "editor" and leaves the name empty, so callers vary just edition and version.
// The type matters: low editor versions get their numbers remapped, as the first table shows.
ApplVersion editor(const QString& edition, const QString& version)
{
    return ApplVersion(QStringLiteral("editor"), QString(), edition, version);
}

// A literal that does not parse gives a null document, whose object() is an empty object. A typo
// in test JSON therefore shows up as missing fields in the checks that follow and not as a parse
// error.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}
} // namespace

// Qt Test finds its test functions through the meta-object, so a new test must be declared under
// private slots to run. The _data suffix ties a table to its test by name; a misspelt one would be
// left unpaired, and QFETCH would then find no data.
class TestVersions : public QObject
{
    Q_OBJECT

private slots:
    void parsesAndRemapsNumbers_data();
    void parsesAndRemapsNumbers();
    void comparesByNumbers_data();
    void comparesByNumbers();
    void predicates_data();
    void predicates();
    void releaseOrLauncher_data();
    void releaseOrLauncher();
    void versionLabel_data();
    void versionLabel();
    void copiesAreIndependentValues();

    void editorInfoFromJson_data();
    void editorInfoFromJson();
    void editorInfoValidity_data();
    void editorInfoValidity();
    void editorInfoJsonForms();
    void historyInfoFromJson_data();
    void historyInfoFromJson();
    void historyInfoJsonRoundTrip();

    void updateInfoFromJson();
    void updateInfoWithoutNameIsEmpty();
    void updateInfoTargets();
    void updateInfoSameApplication();
    void updateInfoNumericMajorMinor_data();
    void updateInfoNumericMajorMinor();

    void webInfoFromJson_data();
    void webInfoFromJson();
    void webInfoVersionNumbers();
};

void TestVersions::parsesAndRemapsNumbers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("version");
    QTest::addColumn<Numbers>("numbers");
    // For this editor version the third number is split into tens and units: 12 becomes 1 and 2,
    // giving four numbers. In the next row 1 becomes 0 and 1, so 0.5.1 still sorts below 0.5.12.
    QTest::newRow("editor 0.5.12 split") << "editor"
                                         << "0.5.12" << Numbers { 0, 5, 1, 2 };
    QTest::newRow("editor 0.5.1 split") << "editor"
                                        << "0.5.1" << Numbers { 0, 5, 0, 1 };
    // The split does not apply from 0.6 on in these rows: 12 stays whole and the list keeps three
    // numbers.
    QTest::newRow("editor 0.6.12 kept") << "editor"
                                        << "0.6.12" << Numbers { 0, 6, 12 };
    QTest::newRow("editor 1.0.3 kept") << "editor"
                                       << "1.0.3" << Numbers { 1, 0, 3 };
    // Four numbers are taken as written even under 0.5; the split is for three-number versions.
    QTest::newRow("editor four numbers kept") << "editor"
                                              << "0.5.12.1" << Numbers { 0, 5, 12, 1 };
    QTest::newRow("editor 0.3.7") << "editor"
                                  << "0.3.7" << Numbers { 0, 3, 0, 7 };
    // A launcher at 0.3 is extended with a trailing 0 where an editor would have its last number
    // split. At 0.4 the launcher list is left alone.
    QTest::newRow("launcher 0.3.7 extended") << "launcher"
                                             << "0.3.7" << Numbers { 0, 3, 7, 0 };
    QTest::newRow("launcher 0.4.7 kept") << "launcher"
                                         << "0.4.7" << Numbers { 0, 4, 7 };
    QTest::newRow("launcher four numbers") << "launcher"
                                           << "0.3.7.1" << Numbers { 0, 3, 7, 1 };
    QTest::newRow("other type") << "viewer"
                                << "0.5.12" << Numbers { 0, 5, 12 };
    // Parsing ends at the first part that is not a number and keeps what came before. The 4 after
    // x is dropped, so the result is 1, 2 and not 1, 2, 4.
    QTest::newRow("stops at text") << "editor"
                                   << "1.2.x.4" << Numbers { 1, 2 };
    QTest::newRow("empty") << "editor"
                           << "" << Numbers {};
    QTest::newRow("leading text") << "editor"
                                  << "x.1" << Numbers {};
    // An empty part ends parsing just as text does, so the 2 after the double dot is not reached.
    QTest::newRow("empty part") << "editor"
                                << "1..2" << Numbers { 1 };
    // 4294967296 is 2 to the power 32, one more than quint32 can hold. Such a part stops parsing
    // and is not wrapped to 0 or clamped; the next row shows that the value one lower still fits.
    QTest::newRow("above 32 bits") << "editor"
                                   << "1.4294967296" << Numbers { 1 };
    QTest::newRow("largest") << "editor"
                             << "4294967295" << Numbers { 4294967295u };
}

void TestVersions::parsesAndRemapsNumbers()
{
    QFETCH(QString, type);
    QFETCH(QString, version);
    QFETCH(Numbers, numbers);
    const ApplVersion value(type, QStringLiteral("name"), QStringLiteral("release"), version);
    QCOMPARE(value.getNumbers(), numbers);
    // The remapping touches the number list alone; the version text must come back exactly as it
    // was passed in.
    QCOMPARE(value.getVersion(), version);
}

void TestVersions::comparesByNumbers_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("expected");
    // When one list is a prefix of the other, the shorter one is older: 1, 2 sorts before 1, 2, 0.
    // Missing numbers are not treated as zeros.
    QTest::newRow("shorter is older") << "1.2"
                                      << "1.2.0" << -1;
    QTest::newRow("first number decides") << "2"
                                          << "1.9.9" << 1;
    QTest::newRow("same numbers") << "1.02"
                                  << "1.2" << 0;
    // Both sides are split before comparing: 0.5.10 gives 0, 5, 1, 0 and 0.5.9 gives 0, 5, 0, 9,
    // so the third number decides.
    QTest::newRow("remapped patch") << "0.5.10"
                                    << "0.5.9" << 1;
    QTest::newRow("numeric not textual") << "1.10"
                                         << "1.9" << 1;
    // Text without a leading number yields an empty list, which sorts below every non-empty one,
    // even a plain 0.
    QTest::newRow("no numbers is oldest") << "x"
                                          << "0" << -1;
}

void TestVersions::comparesByNumbers()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, expected);
    const ApplVersion a = editor(QStringLiteral("release"), left);
    const ApplVersion b = editor(QStringLiteral("release"), right);
    QCOMPARE(a.compareVersion(b), expected);
    // Swapping the operands must flip the sign. As the values are compared for equality, the
    // result has to be exactly -1, 0 or 1, not just negative or positive.
    QCOMPARE(b.compareVersion(a), -expected);
}

void TestVersions::predicates_data()
{
    QTest::addColumn<QString>("leftType");
    QTest::addColumn<QString>("leftEdition");
    QTest::addColumn<QString>("leftVersion");
    QTest::addColumn<QString>("rightType");
    QTest::addColumn<QString>("rightEdition");
    QTest::addColumn<QString>("rightVersion");
    // sameVersion, otherEdition, newerThan, newerMajorMinor, newerRevision
    QTest::addColumn<QVector<bool>>("expected");
    const QString e = QStringLiteral("editor");
    const QString l = QStringLiteral("launcher");
    const QString r = QStringLiteral("release");
    const QString i = QStringLiteral("inhouse");
    QTest::newRow("equal") << e << r << "1.2.3" << e << r << "1.2.3"
                           << QVector<bool> { true, false, false, false, false };
    // Sameness looks at the text, so 1.2 and 1.02 differ, while isNewerThan uses the numbers and
    // sees them as equal. The major.minor check also goes by text: "1.2" sorts after "1.02"
    // because the character 2 follows 0.
    QTest::newRow("same numbers other text") << e << r << "1.2" << e << r << "1.02"
                                             << QVector<bool> { false, false, false, true, false };
    // isOtherEdition needs the versions to match. With 9.0 against 1.0 in the row on editions
    // further down, the editions differ too, yet it is expected to be false.
    QTest::newRow("other edition") << e << i << "1.2.3" << e << r << "1.2.3"
                                   << QVector<bool> { false, true, false, false, false };
    // A newer revision means the same major.minor with a later rest. In the following row the
    // minor number moves from 2 to 3, so isNewerMajorMinor turns true and isNewerRevision false.
    QTest::newRow("newer patch") << e << r << "1.2.5" << e << r << "1.2.3"
                                 << QVector<bool> { false, false, true, false, true };
    QTest::newRow("newer minor") << e << r << "1.3.0" << e << r << "1.2.9"
                                 << QVector<bool> { false, false, true, true, false };
    // The two predicates part ways here. As numbers 10 is above 9, so isNewerThan is true; as text
    // "1.10" sorts before "1.9", so isNewerMajorMinor is false. isNewerRevision is false too,
    // since the major.minor parts differ.
    QTest::newRow("1.10 is not a newer major.minor than 1.9")
        << e << r << "1.10.0" << e << r << "1.9.0"
        << QVector<bool> { false, false, true, false, false };
    // A different edition or type blocks all the newer checks, however far apart the versions are.
    // Callers cannot use them to rank an inhouse build against a release one.
    QTest::newRow("editions never newer") << e << i << "9.0" << e << r << "1.0"
                                          << QVector<bool> { false, false, false, false, false };
    QTest::newRow("types never newer") << e << r << "9.0" << l << r << "1.0"
                                       << QVector<bool> { false, false, false, false, false };
    // A right-hand side with no type, edition or version counts as older than whatever it is
    // compared with, so the edition and type rule does not apply to it. That holds here even
    // though the left side has no version itself.
    QTest::newRow("newer than empty") << e << r << ""
                                      << ""
                                      << ""
                                      << "" << QVector<bool> { false, false, true, false, false };
    // Two empty values are the same version and yet the left one is newer, so isSameVersion and
    // isNewerThan do not exclude each other.
    QTest::newRow("empty newer than empty")
        << ""
        << ""
        << ""
        << ""
        << ""
        << "" << QVector<bool> { true, false, true, false, false };
}

void TestVersions::predicates()
{
    QFETCH(QString, leftType);
    QFETCH(QString, leftEdition);
    QFETCH(QString, leftVersion);
    QFETCH(QString, rightType);
    QFETCH(QString, rightEdition);
    QFETCH(QString, rightVersion);
    QFETCH(QVector<bool>, expected);
    const ApplVersion a(leftType, QString(), leftEdition, leftVersion);
    const ApplVersion b(rightType, QString(), rightEdition, rightVersion);
    QCOMPARE(a.isSameVersion(b), expected.at(0));
    QCOMPARE(a.isOtherEdition(b), expected.at(1));
    QCOMPARE(a.isNewerThan(b), expected.at(2));
    QCOMPARE(a.isNewerMajorMinor(b), expected.at(3));
    QCOMPARE(a.isNewerRevision(b), expected.at(4));
}

void TestVersions::releaseOrLauncher_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("expected");
    QTest::newRow("release editor") << "editor"
                                    << "release" << true;
    QTest::newRow("inhouse editor") << "editor"
                                    << "inhouse" << false;
    QTest::newRow("no edition") << "editor"
                                << "" << false;
    // For a launcher the edition is not looked at, so an empty one still passes; an editor needs
    // the edition "release" to be accepted.
    QTest::newRow("launcher any edition") << "launcher"
                                          << "" << true;
}

void TestVersions::releaseOrLauncher()
{
    QFETCH(QString, type);
    QFETCH(QString, edition);
    QFETCH(bool, expected);
    QCOMPARE(ApplVersion(type, QString(), edition, QStringLiteral("1.0")).isReleaseOrLauncher(),
        expected);
    // A default-constructed value has neither the launcher type nor the release edition, so it
    // must not qualify.
    QVERIFY(!ApplVersion().isReleaseOrLauncher());
}

void TestVersions::versionLabel_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("label");
    // The inhouse edition adds a "d" to the label; an empty or unfamiliar edition gets no mark.
    // The label is built on the version text, so it shows 0.5.12 and not the split numbers 0, 5,
    // 1, 2.
    QTest::newRow("inhouse") << "inhouse"
                             << "0.5.12d";
    QTest::newRow("release") << "release"
                             << "0.5.12";
    QTest::newRow("empty") << ""
                           << "0.5.12";
    QTest::newRow("other") << "beta"
                           << "0.5.12";
}

void TestVersions::versionLabel()
{
    QFETCH(QString, edition);
    QFETCH(QString, label);
    QCOMPARE(editor(edition, QStringLiteral("0.5.12")).getVersionLabel(), label);
}

void TestVersions::copiesAreIndependentValues()
{
    // The owner must be declared before the objects parented to it. Locals are destroyed in
    // reverse order, so the children detach first; the other way round, the owner's destructor
    // would delete objects living on the stack.
    QObject owner;
    HistoryInfo original(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("0.5.12"), QStringLiteral("/p/a.zrm"), &owner);
    original.setSerialNo(4);
    HistoryInfo copy(original);
    // A copy starts without a parent, so its lifetime is not tied to the owner of the original.
    // Whoever creates one on the heap has to arrange its deletion.
    QCOMPARE(copy.parent(), nullptr);
    QCOMPARE(copy.getSerialNo(), 4);
    QCOMPARE(copy.getNumbers(), original.getNumbers());
    copy.setSerialNo(5);
    QCOMPARE(original.getSerialNo(), 4);

    HistoryInfo target(&owner);
    target = copy;
    // Assignment carries over the values but leaves the target's own parent in place.
    QCOMPARE(target.parent(), &owner);
    QCOMPARE(target.getOpenFilePath(), QStringLiteral("/p/a.zrm"));
    QVERIFY(target.getMessage().isEmpty());
}

void TestVersions::editorInfoFromJson_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("full") << false
                          << QByteArray(R"({"appl_type":"editor","applname":"Zarmot Editor 1.2",
                                 "edition":"release","version":"1.2.03","path":"/e","uninstaller_path":"/u"})")
                          << "editor"
                          << "Zarmot Editor 1.2"
                          << "/e";
    // In the full form a missing type falls back to "editor", and a type that is not a string, as
    // in the next row, is treated as missing. Neither case raises the error flag.
    QTest::newRow("full without type") << false << QByteArray(R"({"version":"1"})") << "editor"
                                       << ""
                                       << "";
    QTest::newRow("full with numeric type") << false << QByteArray(R"({"appl_type":3})") << "editor"
                                            << ""
                                            << "";
    // The compact form has no such fallback: the type stays empty, still without an error.
    QTest::newRow("compact without type") << true << QByteArray(R"({"version":"1"})") << ""
                                          << ""
                                          << "";
    // Name and path belong to the full form; the compact reader leaves them empty even when the
    // JSON supplies them.
    QTest::newRow("compact ignores name and path")
        << true << QByteArray(R"({"appl_type":"editor","applname":"n","path":"/e"})") << "editor"
        << ""
        << "";
}

void TestVersions::editorInfoFromJson()
{
    QFETCH(bool, compact);
    QFETCH(QByteArray, text);
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, path);
    // Preset to true so that the check below proves the constructor cleared it.
    bool error = true;
    const EditorInfo info(compact, QJsonDocument::fromJson(text).object(), &error);
    QVERIFY(!error);
    QCOMPARE(info.getApplType(), type);
    QCOMPARE(info.getApplName(), name);
    QCOMPARE(info.getPath(), path);
}

void TestVersions::editorInfoValidity_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("uninstaller");
    QTest::addColumn<bool>("valid");
    QTest::newRow("complete") << "editor"
                              << "n"
                              << "/e"
                              << "/u" << true;
    // An empty type is tolerated as long as there is a version; the test body supplies 1.0 for
    // each row. Name, path and uninstaller must each be filled, and the edition, left empty
    // throughout, plays no part.
    QTest::newRow("no type but version") << ""
                                         << "n"
                                         << "/e"
                                         << "/u" << true;
    QTest::newRow("no name") << "editor"
                             << ""
                             << "/e"
                             << "/u" << false;
    QTest::newRow("no path") << "editor"
                             << "n"
                             << ""
                             << "/u" << false;
    QTest::newRow("no uninstaller") << "editor"
                                    << "n"
                                    << "/e"
                                    << "" << false;
}

void TestVersions::editorInfoValidity()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, uninstaller);
    QFETCH(bool, valid);
    QCOMPARE(EditorInfo(type, name, QString(), QStringLiteral("1.0"), path, uninstaller).isValid(),
        valid);
    // The counterpart to the row without a type: with the version empty as well, the same name,
    // path and uninstaller are no longer enough.
    QVERIFY(!EditorInfo(QString(), QStringLiteral("n"), QString(), QString(), QStringLiteral("/e"),
        QStringLiteral("/u"))
                 .isValid());
}

void TestVersions::editorInfoJsonForms()
{
    const EditorInfo info(QStringLiteral("editor"), QStringLiteral("Zarmot Editor"),
        QStringLiteral("release"), QStringLiteral("1.2"), QStringLiteral("/e"), QString());
    // QJsonObject equality ignores key order but not extra keys, so this also proves that the
    // compact form leaves out the name and both paths.
    QCOMPARE(
        info.toJson(true), json(R"({"appl_type":"editor","edition":"release","version":"1.2"})"));
    // The full form writes an empty uninstaller path as an empty string and does not drop the key.
    // The name key here is "applname", whereas update info reads "appl_name"; the two are not
    // interchangeable.
    QCOMPARE(info.toJson(false),
        json(R"({"appl_type":"editor","applname":"Zarmot Editor","edition":"release",
                 "version":"1.2","path":"/e","uninstaller_path":""})"));
}

void TestVersions::historyInfoFromJson_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("serialNo");
    // A brace-less fragment, so that each row can put its own serial number in front and close the
    // object. It has no name, which is accepted.
    const QByteArray complete = R"("appl_type":"editor","edition":"release","version":"1.0",
        "timestamp":"2026/12/18 10:00:00","openfilepath":"/p/a.zrm")";
    QTest::newRow("complete without name") << "{\"serial_no\":3," + complete + "}" << false << 3;
    // A serial number that is not a whole JSON number reads as 0 and is not an error. 3.5 is not
    // rounded to 3, and the string "3" in the next row is not converted.
    QTest::newRow("fractional serial") << "{\"serial_no\":3.5," + complete + "}" << false << 0;
    QTest::newRow("string serial") << "{\"serial_no\":\"3\"," + complete + "}" << false << 0;
    // An empty required field counts as an error, just like a missing one. The serial number is
    // still read, so a caller may see 1 on an entry that was flagged.
    QTest::newRow("empty timestamp")
        << QByteArray(R"({"serial_no":1,"appl_type":"editor","edition":"release","version":"1.0",
                          "timestamp":"","openfilepath":"/p"})")
        << true << 1;
    QTest::newRow("no type") << QByteArray(R"({"serial_no":1,"edition":"release","version":"1.0",
                                                "timestamp":"t","openfilepath":"/p"})")
                             << true << 1;
    QTest::newRow("empty edition")
        << QByteArray(R"({"serial_no":1,"appl_type":"editor","edition":"","version":"1.0",
                          "timestamp":"t","openfilepath":"/p"})")
        << true << 1;
    // The version must be a JSON string; the number 1.0 is not converted to text and so counts as
    // missing.
    QTest::newRow("version not a string")
        << QByteArray(R"({"serial_no":1,"appl_type":"editor","edition":"release","version":1.0,
                          "timestamp":"t","openfilepath":"/p"})")
        << true << 1;
    QTest::newRow("no path") << QByteArray(
        R"({"appl_type":"editor","edition":"release","version":"1",
                                               "timestamp":"t"})")
                             << true << 0;
    QTest::newRow("empty object") << QByteArray("{}") << true << 0;
}

void TestVersions::historyInfoFromJson()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, error);
    QFETCH(int, serialNo);
    // Starts as the opposite of the expected value, so both outcomes require the constructor to
    // write the flag.
    bool flag = !error;
    const HistoryInfo info(QJsonDocument::fromJson(text).object(), &flag);
    QCOMPARE(flag, error);
    QCOMPARE(info.getSerialNo(), serialNo);
}

void TestVersions::historyInfoJsonRoundTrip()
{
    // Non-ASCII characters and a space in the path make sure it comes back unchanged.
    HistoryInfo info(QStringLiteral("editor"), QStringLiteral("inhouse"), QStringLiteral("0.5.12"),
        QStringLiteral("/ホーム/a b.zrm"));
    info.setSerialNo(7);
    info.setTimestamp(QStringLiteral("2026/12/18 10:00:00"));
    const QJsonObject object = info.toJson();
    QCOMPARE(object.value(QStringLiteral("serial_no")).toInt(), 7);
    // Pins the number of keys, so adding or dropping a field in toJson fails here until the test
    // is updated.
    QCOMPARE(object.keys().size(), 7);
    bool error = true;
    const HistoryInfo back(object, &error);
    QVERIFY(!error);
    QCOMPARE(back.getOpenFilePath(), info.getOpenFilePath());
    // The split into 1 and 2 happens again on reading, which needs both the version and the
    // "editor" type to have survived; another type would give 0, 5, 12. The extra parentheses keep
    // the preprocessor from cutting the braces at their commas.
    QCOMPARE(back.getNumbers(), (Numbers { 0, 5, 1, 2 }));
}

void TestVersions::updateInfoFromJson()
{
    bool error = true;
    const ApplUpdateInfo info(json(R"({"appl_type":"editor","appl_name":"Zarmot Editor 0.5",
        "version":"0.5.12","edition":"release","targets":[]})"),
        &error);
    QVERIFY(!error);
    QCOMPARE(info.getNumbers(), (Numbers { 0, 5, 1, 2 }));
    // The edition in the JSON is ignored, and that is why isReleaseOrLauncher is false below
    // despite "release" in the input. An empty target list is neither an error nor a reason to
    // count as empty.
    QVERIFY(info.getEdition().isEmpty());
    QVERIFY(!info.isEmpty());
    QVERIFY(!info.isReleaseOrLauncher());
}

void TestVersions::updateInfoWithoutNameIsEmpty()
{
    bool error = false;
    const ApplUpdateInfo info(json(R"({"appl_type":"editor","version":"1.0",
        "targets":[{"target":"linux64","url":"/u","filename":"f"}]})"),
        &error);
    // A missing name rejects the whole entry: the error is set and the object stays empty, so even
    // the well-formed target in the input must not reach either map.
    QVERIFY(error);
    QVERIFY(info.isEmpty());
    QVERIFY(info.urlByTarget.isEmpty());
    QVERIFY(info.fileNameByTarget.isEmpty());
}

void TestVersions::updateInfoTargets()
{
    bool error = true;
    const ApplUpdateInfo info(
        json(R"({"appl_type":"editor","appl_name":"n","version":"1.0","targets":[
        {"target":"linux64","url":"/first","filename":"first.sh"},
        {"target":"win64","url":"/w","filename":""},
        {"target":"linux64","url":"/second","filename":"second.sh"},
        "not an object"]})"),
        &error);
    QVERIFY(!error);
    // For a repeated target the later entry replaces the earlier one, in both maps, so a URL is
    // not paired with the file name of another entry.
    QCOMPARE(info.urlByTarget.value(QStringLiteral("linux64")), QStringLiteral("/second"));
    QCOMPARE(info.fileNameByTarget.value(QStringLiteral("linux64")), QStringLiteral("second.sh"));
    // A target with an empty file name is skipped altogether, although its URL is present. Neither
    // this nor the plain string in the array sets the error flag.
    QVERIFY(!info.urlByTarget.contains(QStringLiteral("win64")));
    // Both maps must hold the same keys, so code that finds a URL for a target can count on a file
    // name being there too.
    QCOMPARE(info.urlByTarget.keys(), info.fileNameByTarget.keys());
}

void TestVersions::updateInfoSameApplication()
{
    bool error = false;
    const ApplUpdateInfo offered(
        json(R"({"appl_type":"editor","appl_name":"n","version":"1.1","targets":[]})"), &error);
    const ApplUpdateInfo other(offered);
    // An offer carries no edition, and two offers do not count as the same application, not even
    // when one is a copy of the other.
    QVERIFY(!offered.isSameApplication(other));
    // This shorter constructor takes type, edition and version; the longer one used above has the
    // name in second place. All arguments are strings, so mixing the two up would still compile.
    const EditorInfo release(
        QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.0"));
    const EditorInfo inhouse(
        QStringLiteral("editor"), QStringLiteral("inhouse"), QStringLiteral("1.0"));
    QVERIFY(offered.isSameApplication(release));
    QVERIFY(!offered.isSameApplication(inhouse));
    // The offer has an empty edition, yet it is newer than the installed release editor: 1.1
    // against 1.0. The inhouse editor at the same 1.0 is refused, so an offer behaves like a
    // release here.
    QVERIFY(offered.isNewerThan(release));
    QVERIFY(!offered.isNewerThan(inhouse));
    // An empty update info is older than a real one, in line with the rule for empty versions in
    // the predicates table.
    QVERIFY(offered.isNewerThan(ApplUpdateInfo()));
}

void TestVersions::updateInfoNumericMajorMinor_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    // The result joins the first two numbers, so the split of 12 into 1 and 2 does not affect it.
    // With a single number there is no minor part and the result is an empty string, not "3.0".
    QTest::newRow("remapped editor") << "0.5.12"
                                     << "0.5";
    QTest::newRow("two numbers") << "1.10"
                                 << "1.10";
    QTest::newRow("one number") << "3"
                                << "";
}

void TestVersions::updateInfoNumericMajorMinor()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    bool error = false;
    QJsonObject object = json(R"({"appl_type":"editor","appl_name":"n"})");
    object.insert(QStringLiteral("version"), version);
    QCOMPARE(ApplUpdateInfo(object, &error).getNumericMajorMinor(), expected);
}

void TestVersions::webInfoFromJson_data()
{
    QTest::addColumn<QString>("defaultType");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("invalid");
    QTest::newRow("complete") << ""
                              << QByteArray(
                                     R"({"type":"newsweb","version":"1.2","url":"http://a"})")
                              << "newsweb"
                              << "1.2"
                              << "http://a" << false << false;
    QTest::newRow("no version") << "" << QByteArray(R"({"type":"newsweb","url":"http://a"})")
                                << "newsweb"
                                << "0.0.0.0"
                                << "http://a" << false << false;
    // The error flag and isInvalid answer different questions. The type was found, so reading
    // succeeded, but without a URL the entry is invalid.
    QTest::newRow("type only") << "howtoweb" << QByteArray(R"({"type":"howtoweb"})") << "howtoweb"
                               << "0.0.0.0"
                               << "" << false << true;
    // Without a type the rest of the object is dropped: version 9 and the URL are present but not
    // taken over. The type comes from the default passed in, and when that is empty too, the next
    // row expects "newsweb".
    QTest::newRow("no type, default howtoweb")
        << "howtoweb" << QByteArray(R"({"version":"9","url":"http://a"})") << "howtoweb"
        << "0.0.0.0"
        << "" << true << true;
    QTest::newRow("no type, empty default") << "" << QByteArray(R"({"version":"9"})") << "newsweb"
                                            << "0.0.0.0"
                                            << "" << true << true;
    // A type given in the JSON is kept as it is, even when it matches neither of the two default
    // types used in this table.
    QTest::newRow("other type kept")
        << "" << QByteArray(R"({"type":"faqweb","version":"1","url":"u"})") << "faqweb"
        << "1"
        << "u" << false << false;
}

void TestVersions::webInfoFromJson()
{
    QFETCH(QString, defaultType);
    QFETCH(QByteArray, text);
    QFETCH(QString, type);
    QFETCH(QString, version);
    QFETCH(QString, url);
    QFETCH(bool, error);
    QFETCH(bool, invalid);
    bool flag = !error;
    const WebUpdateInfo info(defaultType, QJsonDocument::fromJson(text).object(), &flag);
    QCOMPARE(flag, error);
    QCOMPARE(info.getType(), type);
    QCOMPARE(info.getVersion(), version);
    QCOMPARE(info.getUrl(), url);
    QCOMPARE(info.isInvalid(), invalid);
    // Goes through a copy, so this checks the copy constructor along with toJson. All three keys
    // are written, with an empty string for a missing URL.
    QCOMPARE(WebUpdateInfo(info).toJson(),
        (QJsonObject { { "type", type }, { "version", version }, { "url", url } }));
}

void TestVersions::webInfoVersionNumbers()
{
    bool ok = false;
    const WebUpdateInfo a(QStringLiteral("newsweb"), QStringLiteral("1.2"), QString());
    const WebUpdateInfo b(QStringLiteral("newsweb"), QStringLiteral("1.2.0"), QString());
    QCOMPARE(a.compareVersion(b, &ok), -1);
    QVERIFY(ok);
    // No remap for pages, whatever the version looks like.
    const WebUpdateInfo seen(QStringLiteral("newsweb"), QStringLiteral("1.0.0.2"), QString());
    const WebUpdateInfo server(QStringLiteral("newsweb"), QStringLiteral("1.0.0.10"), QString());
    // The last number decides, 2 against 10. Compared as text the order would be reversed.
    QCOMPARE(seen.compareVersion(server, &ok), -1);
    const WebUpdateInfo partial(QStringLiteral("newsweb"), QStringLiteral("1.2.x.4"), QString());
    // Parsing stops at x as it does for applications, leaving 1, 2, which equals 1.2.
    QCOMPARE(partial.compareVersion(a, &ok), 0);
    const WebUpdateInfo none(QStringLiteral("newsweb"), QString(), QString());
    // An empty version has no numbers and so sorts as older than 1.2.
    QCOMPARE(none.compareVersion(a, &ok), -1);
}

// Runs with a QCoreApplication and no GUI, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVersions)
#include "tst_versions.moc"
