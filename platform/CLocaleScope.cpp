#include "CLocaleScope.h"

CLocaleScope::CLocaleScope()
    : cLocale(newlocale(LC_ALL_MASK, "C", locale_t(0)))
    , previous(cLocale ? uselocale(cLocale) : locale_t(0))
{
}

CLocaleScope::~CLocaleScope()
{
    if (!cLocale)
        return;
    uselocale(previous);
    freelocale(cLocale);
}
