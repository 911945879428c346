// One catalogue query in a fresh process, as the first query of a start makes it: the scan of the
// uninstall key and the rebuild and mirror of the catalogue. Prints the nanoseconds it took and
// the number of editors found.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include "core/Registry.h"

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    Registry registry(QString::fromLocal8Bit(argv[1]));
    QElapsedTimer timer;
    timer.start();
    const QList<EditorInfo> editors = registry.getInstalledVersionList(QStringLiteral("editor"));
    const qint64 elapsed = timer.nsecsElapsed();
    std::printf("%lld %d\n", static_cast<long long>(elapsed), editors.size());
    return editors.isEmpty() ? 1 : 0;
}
