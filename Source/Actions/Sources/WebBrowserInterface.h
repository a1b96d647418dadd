// The browser families the web actions address. Chromium-family browsers are driven over the
// DevTools port of the engine's BrowserDevToolsEndpoint preference (loopback only); each GetDo…
// operation gives the work that answers what the browser's scripting would have answered, so
// callers run it blocking (values) or on the browser queue (changes). The Safari family has no
// counterpart here and fails clearly.
#pragma once

#include <functional>
#include <optional>

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "MFramework/XIcon.h"
#include "Platform/QVResult.h"

// The browser one operation runs against, for at most `deadline` (event time).
class DevToolsBrowser
{
public:
    DevToolsBrowser(QString endpoint, double timeout);

    QVResult<QJsonObject> Call(const QString& method, const QJsonObject& params = {}, const QString& targetId = {});
    bool IsRunning();
    // The page targets of the front window, in the order DevTools lists them.
    QVResult<QStringList> Tabs();
    // The front tab, or a failure when there is none.
    QVResult<QString> FrontTab();
    QVResult<QJsonObject> TargetInfo(const QString& targetId);
    QVResult<void> Activate(const QString& targetId);
    // The page's value of `source` as text: the empty text for a missing value or a throw.
    QVResult<QString> Evaluate(const QString& source);

private:
    double Remaining() const;
    QString mEndpoint;
    double mDeadline;
};

// One operation: the reply text, or the error that stands for the script's error.
using BrowserOperation = std::function<QVResult<QString>(DevToolsBrowser&)>;

using DoJavascriptNotRunning = int32_t; // 0 the empty text, 1 "Not Running"

class WebBrowserInterface
{
public:
    virtual ~WebBrowserInterface() = default;
    virtual QString GetName() const = 0;
    virtual QString BundleID() const = 0;
    virtual XIcon GetXIcon() const = 0;
    // Addresses the operation: a run that answers within `timeout` seconds.
    virtual std::function<QVResult<QString>(double timeout)> TellWebBrowser(BrowserOperation operation) const;
    virtual BrowserOperation GetDoJavascriptAppleScript(const QString& source, DoJavascriptNotRunning notRunning) const;
    virtual BrowserOperation GetDoNewWindow() const;
    virtual BrowserOperation GetDoNewWindow(const QString& url) const;
    virtual BrowserOperation GetDoNewTab() const;
    virtual BrowserOperation GetDoNewTab(const QString& url) const;
    virtual BrowserOperation GetDoSetDocumentURL(const QString& url) const;
    virtual BrowserOperation GetDoDocumentURL() const;
    virtual BrowserOperation GetDoIsRunning() const;
    virtual BrowserOperation GetDoNextTab() const;
    virtual BrowserOperation GetDoPreviousTab() const;
    virtual BrowserOperation GetDoSelectTab(int32_t tab) const;
    virtual BrowserOperation GetDoSelectedTab() const;
    virtual BrowserOperation GetDoTabCount() const;
    virtual BrowserOperation GetDoWindowName() const;
    virtual bool StopMenuEnabled() const;

    static WebBrowserInterface* Safari();
    static WebBrowserInterface* GoogleChrome();
    static WebBrowserInterface* FrontBrowser();
    static WebBrowserInterface* FromName(const QString& name);
    void SaveToDictionary(QVariantMap& dictionary) const;
    static WebBrowserInterface* InitializeFromDictionary(const QVariantMap& dictionary);
};

class SafariInterface final : public WebBrowserInterface
{
public:
    QString GetName() const override;
    QString BundleID() const override;
    XIcon GetXIcon() const override;
    std::function<QVResult<QString>(double timeout)> TellWebBrowser(BrowserOperation operation) const override;
    bool StopMenuEnabled() const override { return false; }
};

class GoogleChromeInterface final : public WebBrowserInterface
{
public:
    QString GetName() const override;
    QString BundleID() const override;
    XIcon GetXIcon() const override;
};

class FrontBrowserInterface final : public WebBrowserInterface
{
public:
    QString GetName() const override;
    QString BundleID() const override;
    XIcon GetXIcon() const override;
    std::function<QVResult<QString>(double timeout)> TellWebBrowser(BrowserOperation operation) const override;
    bool StopMenuEnabled() const override;
    void UpdateActualFrontBrowser() const;

    static QStringList BundleIDs();
    static bool BundleIDisSafari(const QString& bundleID);
};
