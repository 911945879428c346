// The floor of a catalogue query: QSettings reading every value of the uninstall key's INI file,
// as the registry stand-in reads it. Prints the nanoseconds it took, in a fresh process.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    QElapsedTimer timer;
    timer.start();
    QSettings settings(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    int characters = 0;
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys)
        characters += settings.value(key).toString().size();
    const qint64 elapsed = timer.nsecsElapsed();
    std::printf("%lld %d\n", static_cast<long long>(elapsed), characters);
    return keys.isEmpty() ? 1 : 0;
}
