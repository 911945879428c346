// Preloaded (LD_PRELOAD) into a Qt Widgets program, as it is built, to tell when its first window
// is on screen: once the first frame of its widgets is painted it prints ShownMarker on standard
// output and quits the event loop, so the program then ends as it would on a close.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
class ShownProbe : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (done || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        done = true;
        // Once this paint and the rest of its frame are through.
        QTimer::singleShot(0, [] {
            std::fputs("zarmot-bench-shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        return false;
    }

private:
    bool done = false;
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(new ShownProbe);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
