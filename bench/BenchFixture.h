#pragma once

#include <QByteArray>
#include <QString>

class TestHome;

// The files of a user's machine that the benchmarks start the launcher on.
namespace BenchFixture {
// The uninstall key with `count` installed versions: the launcher and count - 1 editor releases
// (1.0.01, 1.0.02, ...), whose executable is `editorPath` when one is given.
bool installVersions(const TestHome& home, int count, const QString& editorPath = QString());
// A complete state file, so that a start reads it without repair, with `recentProjects`
// recent-use entries of editor 1.0.05 ("/home/user/Projects/Plant N/model.zrm").
bool writeStateFile(const TestHome& home, int recentProjects);
// An update document offering the installed launcher 0.3.7, twenty editor versions and the two
// web pages.
QByteArray updateDocument();
} // namespace BenchFixture
