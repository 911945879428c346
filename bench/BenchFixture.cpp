/*
 * Builds the uninstall key and the state file that a launcher start reads from the given home, and
 * the text of an update document. The two writers return whether their write succeeded. The
 * versions are tied together: the recent projects name editor 1.0.05, which is among the installed
 * ones only when count is at least 6.
 */
#include "BenchFixture.h"

#include <QJsonArray>
#include <QStringList>

#include "core/ApplInfo.h"
#include "core/HistoryInfo.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/TestHome.h"
#include "tests/support/UpdateDocumentMaker.h"

namespace BenchFixture {

bool installVersions(const TestHome& home, int count, const QString& editorPath)
{
    QByteArray text = RegistryFixture::iniText(RegistryFixture::launcher(QStringLiteral("0.3.7")));
    // Starts at 1 because the launcher already counts as one entry; a count of 0 or 1 leaves the
    // launcher alone.
    for (int i = 1; i < count; ++i) {
        // No two entries share a version: i = 5 gives 1.0.05 and i = 123 gives 1.1.23.
        const QString version
            = QStringLiteral("1.%1.%2").arg(i / 100).arg(i % 100, 2, 10, QLatin1Char('0'));
        RegistryProduct editor = RegistryFixture::editor(version);
        if (!editorPath.isEmpty())
            editor.editorPath = editorPath;
        text += RegistryFixture::iniText(editor);
    }
    return RegistryFixture(home).writeRaw(text);
}

bool writeStateFile(const TestHome& home, int recentProjects)
{
    ApplInfo info(home.stateFile(), false);
    info.buildDocument();
    QJsonArray histories;
    for (int serialNo = 1; serialNo <= recentProjects; ++serialNo) {
        HistoryInfo entry(QStringLiteral("editor"), QStringLiteral("release"),
            QStringLiteral("1.0.05"),
            QStringLiteral("/home/user/Projects/Plant %1/model.zrm").arg(serialNo));
        entry.setSerialNo(serialNo);
        entry.setTimestamp(QStringLiteral("2024/01/02 03:04:05"));
        histories.append(entry.toJson());
    }
    // The list is stored whole, not entry by entry; with no recent projects it is an empty array.
    info.setJsonArray(QStringLiteral("histories"), histories);
    return info.updateFile();
}

QByteArray updateDocument()
{
    QStringList updates { QStringLiteral("launcher 0.3.7") };
    // Ten rounds of two, from 1.0.10 and 1.0.00 to 1.9.10 and 1.9.00.
    for (int minor = 0; minor < 10; ++minor) {
        updates << QStringLiteral("editor 1.%1.10").arg(minor)
                << QStringLiteral("editor 1.%1.00").arg(minor);
    }
    return UpdateDocumentMaker::document(
        updates, { QStringLiteral("newsweb 1.2"), QStringLiteral("howtoweb 1.0") });
}

} // namespace BenchFixture
