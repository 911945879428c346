#include "PlatformFonts.h"

#include <QFont>
#include <QStringList>

void PlatformFonts::substituteWindowsFamilies()
{
    // IPAGothic also draws the Japanese texts; DejaVu Sans is there when it is missing.
    const QStringList installed { QStringLiteral("IPAGothic"), QStringLiteral("DejaVu Sans") };
    for (const char* windowsFamily : { "MS UI Gothic", "Meiryo UI" })
        QFont::insertSubstitutions(QString::fromLatin1(windowsFamily), installed);
}
