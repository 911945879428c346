#pragma once

#include <QString>

// The last status text and the last error text of an object. Neither is ever cleared: an
// operation leaves its success text in message and its failure text in errorMessage, and the
// caller logs the one that matches the result it got.
class BaseObject
{
public:
    QString getMessage() const { return message; }
    QString getErrorMessage() const { return errorMessage; }

protected:
    QString message;
    QString errorMessage;
};
