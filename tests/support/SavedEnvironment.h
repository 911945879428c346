#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Environment variables as they were when the object was made, put back when it goes: a
// variable that was unset is unset again.
//
//     const SavedEnvironment saved({ "ZARMOT_SITE_HOST" });
//     qputenv("ZARMOT_SITE_HOST", "127.0.0.1");
class SavedEnvironment
{
public:
    explicit SavedEnvironment(const QList<QByteArray>& names);
    ~SavedEnvironment();

    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;

    // Sets the variable, or unsets it for a null value.
    static void set(const char* name, const QByteArray& value);

private:
    QList<QPair<QByteArray, QByteArray>> saved;
};
