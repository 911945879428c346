#pragma once

#include "core/TextFileWriter.h"

// The launcher log: one time-stamped line per message, appended; a line that cannot be written
// is lost silently. Control characters and line separators in a message are written escaped
// ("\n", "\u001b"), so a message is always one line.
class LogWriter : public TextFileWriter
{
public:
    // An address in a line is cut after this many characters.
    static constexpr int MaximumAddressLength = 2000;

    LogWriter();
    ~LogWriter() override;

    void setLogFile(const QString& folder, const QString& name);
    void writeLog(const QString& message);

    // The address as a line holds it: a page can make its links' addresses as long as it likes,
    // and the lines that name one would take that much room each. A cut one ends in a mark that
    // says how long it was.
    static QString shortened(const QString& address);
};
