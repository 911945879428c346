/*
 * Registers the four resource collections on the first call of initResources; a static flag turns
 * later calls into no-ops.
 */
#include "Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerCollections()
{
    Q_INIT_RESOURCE(icons);
    Q_INIT_RESOURCE(i18n);
    Q_INIT_RESOURCE(stylesheet);
    Q_INIT_RESOURCE(thumbnails);
}

void initResources()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerCollections();
}
