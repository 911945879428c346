#include "HighDpiScaling.h"

#include <QGuiApplication>

namespace HighDpiScaling {

void enable()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // 120 and 144 DPI scale by 1.25 and 1.5 rather than being rounded to 1 or 2, which would
    // leave the texts too large for their boxes or double every window.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

} // namespace HighDpiScaling
