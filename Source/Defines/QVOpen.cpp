#include "Defines/QVOpen.h"

#include <QCoreApplication>
#include <QDir>

#include "Defines/QVPreferences.h"
#include "Platform/FileOpener.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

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

namespace
{
void OpenFolder(const QString& path)
{
    if (const QVResult<void> opened = Platform::OpenWithDefaultApplication(path); !opened)
        QVLog("display", "Failed to open folder '%@': %@", path, opened.error());
}
} // namespace

void LogsFolder()
{
    OpenFolder(LogsFolderPath());
}

void PreferencesFolder()
{
    OpenFolder(QVPreferences::FolderPath());
}

QString ApplicationWebSiteURL()
{
    return qvr::localized(QStringLiteral("ApplicationWebSiteURL"));
}

void ApplicationWebSite()
{
    qvr::qvOpenKeyedURL(QStringLiteral("ApplicationWebSiteURL"));
}

QString SupportEmailURL()
{
    return qvr::localized(QStringLiteral("SupportEmailURL"));
}

void SupportEmail()
{
    qvr::qvOpenKeyedURL(QStringLiteral("SupportEmailURL"));
}

void OnlineDocumentation()
{
    qvr::qvOpenKeyedURL(QStringLiteral("OnlineHelpURL"));
}

void TollmereWebSite()
{
    qvr::qvOpenKeyedURL(QStringLiteral("TollmereURL"));
}

QString LicensesFolderPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quavrel/Licenses");
}

void LicensesFolder()
{
    OpenFolder(QDir::cleanPath(LicensesFolderPath()));
}

void OpenWikiLinkURL(const QString& page, const QString& item)
{
    qvr::qvOpenURL(WikiLinkURL(page, qvr::encodeURLField(item)));
}

} // namespace QVOpen

namespace qvr
{

void qvOpen(const QUrl& url)
{
    if (const QVResult<void> opened = Platform::OpenWithDefaultApplication(url.toString(QUrl::FullyEncoded)); !opened)
        QVLog("display", "Failed to open URL of '%@': %@", url.toString(), opened.error());
}

void qvOpenURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
    {
        QVLog("display", "Failed attempt to open invalid URL of '%@'", text);
        return;
    }
    qvOpen(url);
}

void qvOpenKeyedURL(const QString& key)
{
    const QString text = localized(key);
    if (text == key)
        QVAssertFailed("urls");
    qvOpenURL(text);
}

void qvOpenSettingsURL(const QString& key, const QString& what)
{
    const QString text = localized(key);
    if (text.trimmed().isEmpty() || text == key)
    {
        XErrorHandler::Alert(QVFormat("Settings for %@ are not available on this system", what));
        return;
    }
    qvOpenURL(text);
}

} // namespace qvr
