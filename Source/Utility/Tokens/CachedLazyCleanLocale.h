// The locale of the date tokens, taken on first use and kept for one expansion. The user's locale
// comes from LC_ALL, LC_TIME or LANG (the first set); ICU keywords in it ("en_GB@hours=h12") are
// the user's own choices of format. A clean holder drops them and keeps the language and region
// alone, so that an explicit pattern is the only thing that decides the result.
#pragma once

#include <optional>

#include <QString>

#include <unicode/locid.h>

class CachedLazyCleanLocale
{
public:
    explicit CachedLazyCleanLocale(bool clean) : mClean(clean) {}

    const icu::Locale& Locale();

    // The user's locale identifier in ICU form ("de_DE", "en_US_POSIX" for C and POSIX).
    static QString UserLocaleIdentifier();
    // Replaces the environment's answer (tests; the process environment is fixed after start).
    // nullopt restores it.
    static void SetUserLocaleOverride(std::optional<QString> identifier);

private:
    bool mClean;
    // Points into a per-thread cache that changes only when the identifier does, never within
    // one expansion.
    const icu::Locale* mLocale = nullptr;
};
