#include "Utility/Tokens/CachedLazyCleanLocale.h"

#include <cstdlib>
#include <string>

#include "XCAF/XErrorHandler.h"

namespace
{

std::optional<QString>& Override()
{
    static std::optional<QString> identifier;
    return identifier;
}

// "de_DE.UTF-8@euro" → "de_DE"; ICU keywords ("@hours=h12") are kept.
QString FromPosix(QString name)
{
    if (name == u"C" || name == u"POSIX" || name.startsWith(QLatin1String("C.")))
        return QStringLiteral("en_US_POSIX");
    QString keywords;
    if (const qsizetype at = name.indexOf(u'@'); at >= 0)
    {
        if (name.indexOf(u'=', at) > at)
            keywords = name.mid(at);
        name.truncate(at);
    }
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    return name + keywords;
}

const char* RawEnvironmentLocale()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return nullptr;
}

// Making an ICU locale from its name costs more than formatting a date, so the two locales of the
// current identifier are kept per thread until the identifier changes.
struct ResolvedLocales
{
    bool filled = false;
    bool fromOverride = false;
    std::string raw;
    QString overrideIdentifier;
    icu::Locale user;
    icu::Locale clean;
};

const ResolvedLocales& Resolved()
{
    thread_local ResolvedLocales cache;
    const std::optional<QString>& given = Override();
    const char* raw = given ? nullptr : RawEnvironmentLocale();
    if (cache.filled && cache.fromOverride == given.has_value() &&
        (given ? cache.overrideIdentifier == *given : cache.raw == (raw ? raw : "")))
        return cache;
    cache.filled = true;
    cache.fromOverride = given.has_value();
    cache.overrideIdentifier = given.value_or(QString());
    cache.raw = raw ? raw : "";
    const QString identifier = CachedLazyCleanLocale::UserLocaleIdentifier();
    cache.user = icu::Locale::createFromName(identifier.toUtf8().constData());
    if (cache.user.isBogus())
    {
        QVAssertFailed("mLocale");
        cache.user = icu::Locale::getRoot();
        cache.clean = cache.user;
        return cache;
    }
    const char* base = cache.user.getBaseName();
    if (!base || !*base)
    {
        QVAssertFailed("ident");
        cache.clean = cache.user;
        return cache;
    }
    cache.clean = icu::Locale::createFromName(base);
    return cache;
}

} // namespace

QString CachedLazyCleanLocale::UserLocaleIdentifier()
{
    if (Override())
        return *Override();
    if (const char* value = RawEnvironmentLocale())
        return FromPosix(QString::fromLocal8Bit(value));
    return QStringLiteral("en_US_POSIX");
}

void CachedLazyCleanLocale::SetUserLocaleOverride(std::optional<QString> identifier)
{
    Override() = std::move(identifier);
}

const icu::Locale& CachedLazyCleanLocale::Locale()
{
    if (!mLocale)
    {
        const ResolvedLocales& resolved = Resolved();
        mLocale = mClean ? &resolved.clean : &resolved.user;
    }
    return *mLocale;
}
