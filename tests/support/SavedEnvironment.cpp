/*
 * Keeps each variable's value from qgetenv, where null stands for unset and differs from empty, so
 * restoring can tell the two apart.
 */
#include "SavedEnvironment.h"

SavedEnvironment::SavedEnvironment(const QList<QByteArray>& names)
{
    for (const QByteArray& name : names)
        saved.append({ name, qgetenv(name.constData()) });
}

SavedEnvironment::~SavedEnvironment()
{
    for (const auto& variable : qAsConst(saved))
        set(variable.first.constData(), variable.second);
}

void SavedEnvironment::set(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}
