/*
 * Finds the page's list, button and combo box by object name on each call, then reads them or
 * sends them mouse and key events through QTest. No widget but the page itself is remembered, so
 * the answers follow the page as its rows change. registryGroups() stands apart: it reads a file
 * and needs no page.
 */
#include "PageProbe.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "tests/support/TestFiles.h"
#include "ui/InstalledEditorWidget.h"
#include "ui/VersionDescWidget.h"

// The page is borrowed: it must outlive the probe, which does not delete it.
PageProbe::PageProbe(InstalledEditorWidget* page)
    : page(page)
{
}

QStringList PageProbe::shownVersions() const
{
    auto* list = page->findChild<QListWidget*>(QStringLiteral("listWidget"));
    QStringList versions;
    // Each item must carry a row widget that contains the label, as neither lookup is checked for
    // null.
    for (int i = 0; i < list->count(); ++i) {
        QWidget* row = list->itemWidget(list->item(i));
        versions.append(row->findChild<QLabel*>(QStringLiteral("labelApplVersion"))->text());
    }
    return versions;
}

VersionDescWidget* PageProbe::row(const QString& versionLabel) const
{
    auto* list = page->findChild<QListWidget*>(QStringLiteral("listWidget"));
    for (int i = 0; i < list->count(); ++i) {
        auto* row = qobject_cast<VersionDescWidget*>(list->itemWidget(list->item(i)));
        // The comparison is exact, and of several rows with the same label the first one is
        // returned.
        if (row->findChild<QLabel*>(QStringLiteral("labelApplVersion"))->text() == versionLabel)
            return row;
    }
    return nullptr;
}

int PageProbe::rowWidgetCount() const
{
    return page->findChildren<VersionDescWidget*>().size();
}

QToolButton* PageProbe::installButton() const
{
    return page->findChild<QToolButton*>(QStringLiteral("editorInstallButton"));
}

QComboBox* PageProbe::installList() const
{
    return page->findChild<QComboBox*>(QStringLiteral("versionSelectCombo"));
}

QStringList PageProbe::installListTexts() const
{
    QComboBox* combo = installList();
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

bool PageProbe::openMenu(const QString& versionLabel) const
{
    VersionDescWidget* shown = row(versionLabel);
    if (!shown)
        return false;
    QTest::mouseClick(shown, Qt::RightButton, {}, QPoint(30, 20));
    return true;
}

bool PageProbe::chooseToInstall(const QString& version) const
{
    QTest::mouseClick(installButton(), Qt::LeftButton);
    QComboBox* combo = installList();
    // This compares the data stored with each entry, not the text that installListTexts() returns,
    // and gives -1 when there is no match.
    const int index = combo->findData(version);
    // The list is visible only if the click above popped it up, so a button that did not react
    // also ends in false.
    if (!combo->view()->isVisible() || index < 0)
        return false;
    // Setting the index only moves the highlight in the popup; the Return key after it makes the
    // choice.
    combo->view()->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    return true;
}

QStringList PageProbe::registryGroups(const QString& iniPath)
{
    QStringList groups;
    for (const QByteArray& line : TestFiles::read(iniPath).split('\n')) {
        // The brackets must be the first and last bytes of the line. "[General]" has 9 bytes, so
        // mid(1, 7) yields "General". Escapes in a group name stay as they are written in the
        // file.
        if (line.startsWith('[') && line.endsWith(']'))
            groups.append(QString::fromUtf8(line.mid(1, line.size() - 2)));
    }
    return groups;
}
