#include "Actions/Sources/WebBrowserInterface.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "Defines/QVPreferences.h"
#include "MFramework/QVIconRegistry.h"
#include "Platform/BrowserDevTools.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kWebBrowserKey = QStringLiteral("WebBrowser");
const QString kGood = QStringLiteral("GOOD");
const QString kNotRunning = QStringLiteral("Not Running");

// The tab the engine last opened or selected: DevTools has no notion of a front tab in a
// headless browser, so the engine keeps its own, as the user's last choice would.
std::mutex gFrontMutex;
QString gFrontTab;

void SetFrontTab(const QString& targetId)
{
    std::lock_guard lock(gFrontMutex);
    gFrontTab = targetId;
}

QString FrontTabChoice()
{
    std::lock_guard lock(gFrontMutex);
    return gFrontTab;
}

// The order tabs were first seen in, which is the order they were opened in: DevTools lists its
// targets in an order of its own that changes as tabs are activated, so counting tabs in it would
// make Next Tab then Previous Tab land somewhere else. Tabs that have gone are forgotten.
std::vector<QString> gTabOrder;

void OrderTabs(QStringList& tabs, const QStringList& present)
{
    std::lock_guard lock(gFrontMutex);
    std::erase_if(gTabOrder, [&present](const QString& id) { return !present.contains(id); });
    for (const QString& id : present)
        if (std::find(gTabOrder.begin(), gTabOrder.end(), id) == gTabOrder.end())
            gTabOrder.push_back(id);
    const auto place = [](const QString& id) { return std::find(gTabOrder.begin(), gTabOrder.end(), id) - gTabOrder.begin(); };
    std::stable_sort(tabs.begin(), tabs.end(), [&place](const QString& a, const QString& b) { return place(a) < place(b); });
}

QString Endpoint()
{
    return QVPreferences::Get(QVPreferences::kBrowserDevToolsEndpointID);
}

// A value as the browser's scripting would give it as text.
QString ValueText(const QJsonValue& value)
{
    switch (value.type())
    {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
    {
        const double number = value.toDouble();
        if (number == double(qint64(number)) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

// Runs `body` only while the browser answers; otherwise the guarded answer. The body is tried
// first, so a running browser costs no extra round trip; only a failure asks whether it runs.
BrowserOperation IfRunning(BrowserOperation body, QString otherwise)
{
    return [body = std::move(body), otherwise = std::move(otherwise)](DevToolsBrowser& browser) -> QVResult<QString>
    {
        QVResult<QString> result = body(browser);
        if (!result && !browser.IsRunning())
            return otherwise;
        return result;
    };
}

QVResult<QString> OpenTarget(DevToolsBrowser& browser, const QString& url, bool newWindow)
{
    QJsonObject params{{QStringLiteral("url"), url.isEmpty() ? QStringLiteral("about:blank") : url}};
    if (newWindow)
        params.insert(QStringLiteral("newWindow"), true);
    QVResult<QJsonObject> created = browser.Call(QStringLiteral("Target.createTarget"), params);
    if (!created)
        return QVFailure(created.error());
    SetFrontTab(created.value().value(QStringLiteral("targetId")).toString());
    return kGood;
}

BrowserOperation StepTab(int direction)
{
    return IfRunning(
        [direction](DevToolsBrowser& browser) -> QVResult<QString>
        {
            QVResult<QStringList> tabs = browser.Tabs();
            if (!tabs)
                return QVFailure(tabs.error());
            QVResult<QString> front = browser.FrontTab();
            if (!front)
                return QVFailure(front.error());
            const qsizetype count = tabs.value().size();
            if (count > 1)
            {
                const qsizetype index = tabs.value().indexOf(front.value());
                const qsizetype next = (index + direction + count) % count;
                QVResult<void> activated = browser.Activate(tabs.value().at(next));
                if (!activated)
                    return QVFailure(activated.error());
            }
            return kGood;
        },
        QString());
}
} // namespace

DevToolsBrowser::DevToolsBrowser(QString endpoint, double timeout)
    : mEndpoint(std::move(endpoint)), mDeadline(Platform::Clock::Get().EventTime() + timeout)
{
}

double DevToolsBrowser::Remaining() const
{
    return std::max(0.0, mDeadline - Platform::Clock::Get().EventTime());
}

QVResult<QJsonObject> DevToolsBrowser::Call(const QString& method, const QJsonObject& params, const QString& targetId)
{
    return Platform::BrowserDevTools::Get().Call(mEndpoint, method, params, targetId, Remaining());
}

bool DevToolsBrowser::IsRunning()
{
    return Call(QStringLiteral("Browser.getVersion")).ok();
}

QVResult<QString> DevToolsBrowser::FrontTab()
{
    QVResult<QJsonObject> targets = Call(QStringLiteral("Target.getTargets"));
    if (!targets)
        return QVFailure(targets.error());
    const QString chosen = FrontTabChoice();
    QString first;
    for (const QJsonValue& entry : targets.value().value(QStringLiteral("targetInfos")).toArray())
    {
        const QJsonObject info = entry.toObject();
        if (info.value(QStringLiteral("type")).toString() != QLatin1String("page"))
            continue;
        const QString id = info.value(QStringLiteral("targetId")).toString();
        if (id == chosen)
            return id;
        if (first.isEmpty())
            first = id;
    }
    if (first.isEmpty())
        return QVFailure(QStringLiteral("The browser has no window"));
    SetFrontTab(first);
    return first;
}

QVResult<QStringList> DevToolsBrowser::Tabs()
{
    QVResult<QString> front = FrontTab();
    if (!front)
        return QVFailure(front.error());
    auto windowOf = [this](const QString& targetId) -> qint64
    {
        QVResult<QJsonObject> window =
            Call(QStringLiteral("Browser.getWindowForTarget"), {{QStringLiteral("targetId"), targetId}});
        return window ? qint64(window.value().value(QStringLiteral("windowId")).toDouble(-1)) : -1;
    };
    const qint64 frontWindow = windowOf(front.value());
    QVResult<QJsonObject> targets = Call(QStringLiteral("Target.getTargets"));
    if (!targets)
        return QVFailure(targets.error());
    QStringList tabs, pages;
    for (const QJsonValue& entry : targets.value().value(QStringLiteral("targetInfos")).toArray())
    {
        const QJsonObject info = entry.toObject();
        if (info.value(QStringLiteral("type")).toString() != QLatin1String("page"))
            continue;
        const QString id = info.value(QStringLiteral("targetId")).toString();
        pages.append(id);
        if (id == front.value() || windowOf(id) == frontWindow)
            tabs.append(id);
    }
    OrderTabs(tabs, pages);
    return tabs;
}

QVResult<QJsonObject> DevToolsBrowser::TargetInfo(const QString& targetId)
{
    QVResult<QJsonObject> info = Call(QStringLiteral("Target.getTargetInfo"), {{QStringLiteral("targetId"), targetId}});
    if (!info)
        return QVFailure(info.error());
    return info.value().value(QStringLiteral("targetInfo")).toObject();
}

QVResult<void> DevToolsBrowser::Activate(const QString& targetId)
{
    QVResult<QJsonObject> activated = Call(QStringLiteral("Target.activateTarget"), {{QStringLiteral("targetId"), targetId}});
    if (!activated)
        return QVFailure(activated.error());
    SetFrontTab(targetId);
    return {};
}

QVResult<QString> DevToolsBrowser::Evaluate(const QString& source)
{
    const QJsonObject params{{QStringLiteral("expression"), source}, {QStringLiteral("returnByValue"), true}};
    // The remembered front tab answers in one round trip; only when it has gone is the list read.
    QString front = FrontTabChoice();
    QVResult<QJsonObject> evaluated = front.isEmpty() ? QVResult<QJsonObject>(QVFailure(QString()))
                                                      : Call(QStringLiteral("Runtime.evaluate"), params, front);
    if (!evaluated)
    {
        QVResult<QString> current = FrontTab();
        if (!current)
            return QVFailure(current.error());
        evaluated = Call(QStringLiteral("Runtime.evaluate"), params, current.value());
        if (!evaluated)
            return QVFailure(evaluated.error());
    }
    // A script that throws answers the empty text, as does one whose value is missing.
    if (evaluated.value().contains(QStringLiteral("exceptionDetails")))
        return QString();
    return ValueText(evaluated.value().value(QStringLiteral("result")).toObject().value(QStringLiteral("value")));
}

std::function<QVResult<QString>(double)> WebBrowserInterface::TellWebBrowser(BrowserOperation operation) const
{
    return [operation = std::move(operation)](double timeout) -> QVResult<QString>
    {
        DevToolsBrowser browser(Endpoint(), timeout);
        return operation(browser);
    };
}

BrowserOperation WebBrowserInterface::GetDoJavascriptAppleScript(const QString& source,
                                                                 DoJavascriptNotRunning notRunning) const
{
    const QString otherwise = notRunning == 1 ? kNotRunning : QString();
    return [source, otherwise](DevToolsBrowser& browser) -> QVResult<QString>
    {
        QVResult<QString> value = browser.Evaluate(source);
        if (value)
            return value;
        // A script error, or no page to run in, answers the empty text while the browser runs.
        return browser.IsRunning() ? QString() : otherwise;
    };
}

BrowserOperation WebBrowserInterface::GetDoNewWindow() const
{
    return GetDoNewWindow(QString());
}

BrowserOperation WebBrowserInterface::GetDoNewWindow(const QString& url) const
{
    return [url](DevToolsBrowser& browser) { return OpenTarget(browser, url, true); };
}

BrowserOperation WebBrowserInterface::GetDoNewTab() const
{
    return GetDoNewTab(QString());
}

BrowserOperation WebBrowserInterface::GetDoNewTab(const QString& url) const
{
    return [url](DevToolsBrowser& browser)
    {
        // A browser without a window opens one, as "make new tab" failing into "make new window".
        return OpenTarget(browser, url, !browser.FrontTab().ok());
    };
}

BrowserOperation WebBrowserInterface::GetDoSetDocumentURL(const QString& url) const
{
    return [url](DevToolsBrowser& browser) -> QVResult<QString>
    {
        QVResult<QString> front = browser.FrontTab();
        if (!front)
            return QVFailure(front.error());
        QVResult<QJsonObject> navigated =
            browser.Call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}}, front.value());
        if (!navigated)
            return QVFailure(navigated.error());
        const QString error = navigated.value().value(QStringLiteral("errorText")).toString();
        if (!error.isEmpty())
            return QVFailure(error);
        return kGood;
    };
}

BrowserOperation WebBrowserInterface::GetDoDocumentURL() const
{
    return IfRunning([](DevToolsBrowser& browser) -> QVResult<QString>
                     {
                         QVResult<QString> front = browser.FrontTab();
                         if (!front)
                             return QVFailure(front.error());
                         QVResult<QJsonObject> info = browser.TargetInfo(front.value());
                         if (!info)
                             return QVFailure(info.error());
                         return info.value().value(QStringLiteral("url")).toString();
                     },
                     kNotRunning);
}

BrowserOperation WebBrowserInterface::GetDoIsRunning() const
{
    return [](DevToolsBrowser& browser) -> QVResult<QString>
    { return browser.IsRunning() ? QStringLiteral("1") : QStringLiteral("0"); };
}

BrowserOperation WebBrowserInterface::GetDoNextTab() const
{
    return StepTab(1);
}

BrowserOperation WebBrowserInterface::GetDoPreviousTab() const
{
    return StepTab(-1);
}

BrowserOperation WebBrowserInterface::GetDoSelectTab(int32_t tab) const
{
    return IfRunning(
        [tab](DevToolsBrowser& browser) -> QVResult<QString>
        {
            QVResult<QStringList> tabs = browser.Tabs();
            if (!tabs)
                return QVFailure(tabs.error());
            if (tab < 1 || tab > tabs.value().size())
                return QVFailure(QVFormat(QStringLiteral("Can’t set active tab index to %d."), tab));
            QVResult<void> activated = browser.Activate(tabs.value().at(tab - 1));
            if (!activated)
                return QVFailure(activated.error());
            return kGood;
        },
        QString());
}

BrowserOperation WebBrowserInterface::GetDoSelectedTab() const
{
    return IfRunning(
        [](DevToolsBrowser& browser) -> QVResult<QString>
        {
            QVResult<QStringList> tabs = browser.Tabs();
            if (!tabs)
                return QVFailure(tabs.error());
            QVResult<QString> front = browser.FrontTab();
            if (!front)
                return QVFailure(front.error());
            return QString::number(tabs.value().indexOf(front.value()) + 1);
        },
        QString());
}

BrowserOperation WebBrowserInterface::GetDoTabCount() const
{
    return IfRunning(
        [](DevToolsBrowser& browser) -> QVResult<QString>
        {
            QVResult<QStringList> tabs = browser.Tabs();
            if (!tabs)
                return QVFailure(tabs.error());
            return QString::number(tabs.value().size());
        },
        QString());
}

BrowserOperation WebBrowserInterface::GetDoWindowName() const
{
    return IfRunning(
        [](DevToolsBrowser& browser) -> QVResult<QString>
        {
            QVResult<QString> front = browser.FrontTab();
            if (!front)
                return QVFailure(front.error());
            QVResult<QJsonObject> info = browser.TargetInfo(front.value());
            if (!info)
                return QVFailure(info.error());
            return info.value().value(QStringLiteral("title")).toString();
        },
        QString());
}

bool WebBrowserInterface::StopMenuEnabled() const
{
    // The page is still loading while its document is not complete.
    QVResult<QString> state = TellWebBrowser(GetDoJavascriptAppleScript(QStringLiteral("document.readyState"), 0))(
        QVPreferences::Get(QVPreferences::kTokenTimeoutID));
    return state && state.value() == QLatin1String("loading");
}

WebBrowserInterface* WebBrowserInterface::Safari()
{
    static SafariInterface* interface = new SafariInterface;
    return interface;
}

WebBrowserInterface* WebBrowserInterface::GoogleChrome()
{
    static GoogleChromeInterface* interface = new GoogleChromeInterface;
    return interface;
}

WebBrowserInterface* WebBrowserInterface::FrontBrowser()
{
    static FrontBrowserInterface* interface = new FrontBrowserInterface;
    return interface;
}

WebBrowserInterface* WebBrowserInterface::FromName(const QString& name)
{
    for (WebBrowserInterface* candidate : {Safari(), GoogleChrome(), FrontBrowser()})
        if (candidate->GetName() == name)
            return candidate;
    QVAssert(false);
    return Safari();
}

void WebBrowserInterface::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kWebBrowserKey, GetName());
}

WebBrowserInterface* WebBrowserInterface::InitializeFromDictionary(const QVariantMap& dictionary)
{
    if (const std::optional<QString> name = PlistString(dictionary.value(kWebBrowserKey)))
        return FromName(*name);
    return Safari();
}

QString SafariInterface::GetName() const
{
    return QVPreferences::Get(QVPreferences::kBrowserSafariNameID);
}

QString SafariInterface::BundleID() const
{
    return QVPreferences::Get(QVPreferences::kAppleScriptSafariBundleIDID);
}

std::function<QVResult<QString>(double)> SafariInterface::TellWebBrowser(BrowserOperation) const
{
    static std::once_flag logged;
    const QString message = Platform::DesktopNotAvailable(QStringLiteral("Safari"));
    std::call_once(logged, [&] { XErrorHandler::LogFormatted("always", message); });
    return [message](double) -> QVResult<QString> { return QVFailure(message); };
}

QString GoogleChromeInterface::GetName() const
{
    return QVPreferences::Get(QVPreferences::kBrowserGoogleChromeNameID);
}

QString GoogleChromeInterface::BundleID() const
{
    return QVPreferences::Get(QVPreferences::kAppleScriptGoogleChromeBundleIDID);
}

namespace
{
// The front browser choice, remembered until the running-applications list changes.
struct FrontChoice
{
    std::vector<Platform::DesktopApplication> seen;
    bool computed = false;
    QString bundleID = QStringLiteral("com.apple.Safari");
    WebBrowserInterface* family = nullptr;
};
FrontChoice gFront;
} // namespace

QStringList FrontBrowserInterface::BundleIDs()
{
    QStringList ids{QStringLiteral("org.chromium.Chromium"), QStringLiteral("chromium"),
                    QStringLiteral("chromium-browser"), QStringLiteral("google-chrome"),
                    QStringLiteral("com.google.Chrome"), QStringLiteral("brave-browser"),
                    QStringLiteral("com.brave.Browser"), QStringLiteral("vivaldi-stable"),
                    QStringLiteral("microsoft-edge")};
    ids.append(WebBrowserInterface::Safari()->BundleID());
    ids.append(WebBrowserInterface::GoogleChrome()->BundleID());
    const QString additional = QVPreferences::Get(QVPreferences::kAdditionalWebBrowserBundleIDsID).trimmed();
    if (!additional.isEmpty())
        ids.append(additional.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts));
    return ids;
}

bool FrontBrowserInterface::BundleIDisSafari(const QString& bundleID)
{
    return bundleID.contains(QLatin1String("afari")) || bundleID == WebBrowserInterface::Safari()->BundleID();
}

void FrontBrowserInterface::UpdateActualFrontBrowser() const
{
    QVResult<std::vector<Platform::DesktopApplication>> running =
        Platform::XDesktop::Current().RunningApplications();
    const std::vector<Platform::DesktopApplication> list = running ? running.value() : std::vector<Platform::DesktopApplication>{};
    if (gFront.computed && list == gFront.seen)
        return;
    gFront.computed = true;
    gFront.seen = list;
    const QStringList ids = BundleIDs();
    for (const Platform::DesktopApplication& application : list)
        if (!application.bundleIdentifier.isEmpty() && ids.contains(application.bundleIdentifier, Qt::CaseInsensitive))
        {
            gFront.bundleID = application.bundleIdentifier;
            gFront.family = BundleIDisSafari(gFront.bundleID) ? WebBrowserInterface::Safari()
                                                              : WebBrowserInterface::GoogleChrome();
            return;
        }
    // A browser started only with its DevTools port is not always a desktop application; one
    // that answers there is the front browser of the Chromium family.
    if (Platform::BrowserDevTools::Get()
            .Call(Endpoint(), QStringLiteral("Browser.getVersion"), {}, {},
                  QVPreferences::Get(QVPreferences::kTokenTimeoutID))
            .ok())
    {
        gFront.bundleID = WebBrowserInterface::GoogleChrome()->BundleID();
        gFront.family = WebBrowserInterface::GoogleChrome();
        return;
    }
    gFront.bundleID = QStringLiteral("com.apple.Safari");
    gFront.family = WebBrowserInterface::Safari();
}

QString FrontBrowserInterface::GetName() const
{
    // Fixed, so loading an action never has to ask the desktop or the browser.
    return QStringLiteral("Front Browser");
}

QString FrontBrowserInterface::BundleID() const
{
    UpdateActualFrontBrowser();
    return gFront.bundleID;
}

std::function<QVResult<QString>(double)> FrontBrowserInterface::TellWebBrowser(BrowserOperation operation) const
{
    UpdateActualFrontBrowser();
    QVAssert(gFront.family);
    return gFront.family->TellWebBrowser(std::move(operation));
}

bool FrontBrowserInterface::StopMenuEnabled() const
{
    UpdateActualFrontBrowser();
    return gFront.family->StopMenuEnabled();
}

XIcon SafariInterface::GetXIcon() const
{
    return XIcon(QVIconRegistry::kSafari);
}

XIcon GoogleChromeInterface::GetXIcon() const
{
    return XIcon(QVIconRegistry::kGoogleChrome);
}

XIcon FrontBrowserInterface::GetXIcon() const
{
    return XIcon(QVIconRegistry::kGenericNetwork);
}
