#pragma once

#include <QString>

// The program's settings: each has a value compiled in by the build and may be overridden by an
// environment variable of the same name (an empty variable means the compiled value).
class PlatformSettings
{
public:
    static QString updateHost();
    static QString siteHost();
    static QString trustedKeysPath();
    static QString registryDir();
    // A build setting only; it is not read from the environment.
    static QString targetSystemName();
    // The name of the system locale, "en_US" for the POSIX locale.
    static QString systemLocaleName();
    // Proxy bypass markers: the maker's domain with a leading dot (".pelmar.example") and the
    // update server's domain ("pelmar.example"), derived from the two host settings.
    static QString makerDomainMarker();
    static QString updateServerDomainMarker();

private:
    static QString value(const char* name, const QString& compiled);
    static QString withoutLeftmostLabel(const QString& host);
};
