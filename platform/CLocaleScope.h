#pragma once

#include <locale.h>

// While it lives, the calling thread runs in the C locale, so that the C library gives its
// messages (a loader's or a system call's reason) in English whatever the user's language: such
// texts go to the log, which is never translated. Other threads keep the user's locale.
class CLocaleScope
{
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t cLocale;
    locale_t previous;
};
