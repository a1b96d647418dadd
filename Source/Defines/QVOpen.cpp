#include "Defines/QVOpen.h"

#include "Defines/QVPreferences.h"

namespace QVOpen {

QString WikiLinkURL(const QString& page)
{
    // Read once: a link made later in the run keeps the port the first one used.
    static const QString ports =
        QVPreferences::Get(QVPreferences::kUseWikiPort8443ID) ? QStringLiteral("8443-") : QString();
    QString site = QVPreferences::Get(QVPreferences::kHelpSiteAddressID);
    while (site.endsWith(u'/'))
        site.chop(1);
    return site + QStringLiteral("/action/wikilink?") + ports + page;
}

QString WikiLinkURL(const QString& kind, const QString& page)
{
    return WikiLinkURL(kind + u'-' + page);
}

QString LinkThroughURL(const QString& query)
{
    QString site = QVPreferences::Get(QVPreferences::kHelpSiteAddressID);
    while (site.endsWith(u'/'))
        site.chop(1);
    return site + QStringLiteral("/action/linkthru?") + query;
}

} // namespace QVOpen
