#include "LogWriter.h"

#include <algorithm>

#include "core/Utility.h"

namespace {
bool breaksLine(QChar character)
{
    const ushort code = character.unicode();
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x2028 || code == 0x2029;
}

QString escaped(QChar character)
{
    switch (character.unicode()) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        return QStringLiteral("\\u%1").arg(character.unicode(), 4, 16, QLatin1Char('0'));
    }
}

// Messages carry texts from outside (a server's file names, addresses and error texts); a line
// end or another control character among them would end the line and forge the ones after it.
// No message of the launcher's own holds one, so every line is written as one line.
QString withControlsEscaped(const QString& message)
{
    if (std::none_of(message.cbegin(), message.cend(), breaksLine))
        return message;
    QString text;
    text.reserve(message.size() + 16);
    for (const QChar character : message)
        text += breaksLine(character) ? escaped(character) : QString(character);
    return text;
}
} // namespace

LogWriter::LogWriter() = default;

LogWriter::~LogWriter() = default;

void LogWriter::setLogFile(const QString& folder, const QString& name)
{
    filePath = QStringLiteral("%1/%2.log").arg(folder, name);
}

void LogWriter::writeLog(const QString& message)
{
    // Both parts in one go, so that a "%1" inside the message stays as it is.
    appendFile(
        QStringLiteral("%1 %2\n").arg(getCurrentDateTimeString(), withControlsEscaped(message)));
}

QString LogWriter::shortened(const QString& address)
{
    if (address.size() <= MaximumAddressLength)
        return address;
    return address.left(MaximumAddressLength)
        + QStringLiteral("... (cut, %1 characters in all)").arg(address.size());
}
