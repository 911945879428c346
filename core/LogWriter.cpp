#include "LogWriter.h"

#include "core/Utility.h"

LogWriter::LogWriter() = default;

LogWriter::~LogWriter() = default;

void LogWriter::setLogFile(const QString& folder, const QString& name)
{
    filePath = QStringLiteral("%1/%2.log").arg(folder, name);
}

void LogWriter::writeLog(const QString& message)
{
    // Both parts in one go, so that a "%1" inside the message stays as it is.
    appendFile(QStringLiteral("%1 %2\n").arg(getCurrentDateTimeString(), message));
}
