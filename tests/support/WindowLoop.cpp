/*
 * Runs the action from a zero timer inside a local event loop and blocks until it has returned.
 */
#include "WindowLoop.h"

#include <QEventLoop>
#include <QTimer>

namespace WindowLoop {

bool call(const std::function<bool()>& action)
{
    bool result = false;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        result = action();
        loop.quit();
    });
    loop.exec();
    return result;
}

} // namespace WindowLoop
