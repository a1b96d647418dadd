// Opening URLs with the user's applications (through the platform's file opener), URLs kept in
// the localization tables, and help links of the editor's pickers and actions. The help site's address is a setting
// (HelpSiteAddress), so a packager can point it at their own documentation.
#pragma once

#include <QString>
#include <QUrl>

namespace QVOpen {

// The help site's wiki-link address for a page: "<site>/action/wikilink?<ports><page>", where
// <ports> is "8443-" when UseWikiPort8443 was set the first time a link was made in this
// process. The page goes in unchanged: callers encode it.
QString WikiLinkURL(const QString& page);
// The page "<kind>-<page>", e.g. ("action", "Paste_by_Name"); kinds are "action", "token",
// "function" and "trigger".
QString WikiLinkURL(const QString& kind, const QString& page);
// The help site's link-through address for a topic: "<site>/action/linkthru?<query>".
QString LinkThroughURL(const QString& query);

// Folders and pages the editor's commands open with the user's applications.
void LogsFolder();
void PreferencesFolder();
QString ApplicationWebSiteURL();
void ApplicationWebSite();
QString SupportEmailURL();
void SupportEmail();
void OnlineDocumentation();
void TollmereWebSite();
// The installed licences of the program and what it uses: share/quavrel/Licenses beside bin/.
QString LicensesFolderPath();
void LicensesFolder();
// The help page of `item` on the page kind `page` ("token", "function"), the item URL-encoded.
void OpenWikiLinkURL(const QString& page, const QString& item);

} // namespace QVOpen

namespace qvr
{
// Hands `url` to the application the user chose for its scheme; a failure to start that is
// logged ("display").
void qvOpen(const QUrl& url);
// Opens the URL that `text` spells; text that is no valid URL is only logged ("display").
void qvOpenURL(const QString& text);
// Opens the URL kept in the localization tables under the key `key`.
void qvOpenKeyedURL(const QString& key);
// Opens the page of the desktop's settings kept under the key `key`; where the desktop has none
// (the key's text empty), the banner "Settings for `what` are not available on this system".
void qvOpenSettingsURL(const QString& key, const QString& what);
} // namespace qvr
