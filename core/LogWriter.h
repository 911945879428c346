#pragma once

#include "core/TextFileWriter.h"

// The launcher log: one time-stamped line per message, appended; a line that cannot be written
// is lost silently. Control characters and line separators in a message are written escaped
// ("\n", "\u001b"), so a message is always one line.
class LogWriter : public TextFileWriter
{
public:
    LogWriter();
    ~LogWriter() override;

    void setLogFile(const QString& folder, const QString& name);
    void writeLog(const QString& message);
};
