#include "Utility/Tokens/CachedLazyCleanLocale.h"

#include <cstdlib>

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

} // namespace

QString CachedLazyCleanLocale::UserLocaleIdentifier()
{
    if (Override())
        return *Override();
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return FromPosix(QString::fromLocal8Bit(value));
    return QStringLiteral("en_US_POSIX");
}

void CachedLazyCleanLocale::SetUserLocaleOverride(std::optional<QString> identifier)
{
    Override() = std::move(identifier);
}

const icu::Locale& CachedLazyCleanLocale::Locale()
{
    if (mLocale)
        return *mLocale;
    const icu::Locale user = icu::Locale::createFromName(UserLocaleIdentifier().toUtf8().constData());
    if (user.isBogus())
    {
        QVAssertFailed("mLocale");
        mLocale = icu::Locale::getRoot();
        return *mLocale;
    }
    if (!mClean)
    {
        mLocale = user;
        return *mLocale;
    }
    const char* base = user.getBaseName();
    if (!base || !*base)
    {
        QVAssertFailed("ident");
        mLocale = user;
        return *mLocale;
    }
    mLocale = icu::Locale::createFromName(base);
    return *mLocale;
}
