#include "MFramework/DesktopTokens.h"

#include <QStringList>

#include "MFramework/ScreenInfo.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

namespace DesktopTokens {

namespace
{

using TokenText::ProvidedToken;

QString FrameText(const QRectF& frame, const QString& name)
{
    const qint64 x = qint64(frame.x()), y = qint64(frame.y()), w = qint64(frame.width()), h = qint64(frame.height());
    if (name.endsWith(u"Position"))
        return QStringLiteral("%1,%2").arg(x).arg(y);
    if (name.endsWith(u"Size"))
        return QStringLiteral("%1,%2").arg(w).arg(h);
    return QStringLiteral("%1,%2,%3,%4").arg(x).arg(y).arg(w).arg(h);
}

// Whether the desktop can answer; when it cannot, the token keeps its text (a made-up frame or
// name would be worse), and the reason is logged once per kind.
bool Available(const QVResult<void>& probe, bool& logged)
{
    if (probe)
        return true;
    if (!logged)
        QVLog("always", "%@", probe.error());
    logged = true;
    return false;
}

template <typename T>
QVResult<void> Probe(const QVResult<T>& result)
{
    if (result)
        return {};
    return QVFailure(result.error());
}

bool ScreensAvailable()
{
    static bool logged = false;
    return Available(Probe(Platform::XDesktop::Current().Screens()), logged);
}

bool WindowsAvailable()
{
    static bool logged = false;
    return Available(Probe(Platform::XDesktop::Current().Windows()), logged);
}

bool ApplicationsAvailable()
{
    static bool logged = false;
    return Available(Probe(Platform::XDesktop::Current().RunningApplications()), logged);
}

// The suffix applies to each item on its own.
QString Item(const ProvidedToken& token, const QString& text)
{
    return token.suffixed ? TokenText::ReplaceForStringArrayIndex(text, token.index, token.separator) : text;
}

QString Lines(const ProvidedToken& token, const QStringList& items)
{
    QString text;
    for (const QString& item : items)
        text += Item(token, item) + u'\n';
    return text;
}

std::optional<QString> Screens(ProvidedToken& token)
{
    int64_t index = 0;
    if (!TokenText::GetResultOfCalculation(token.text, token.range, token.context, TokenText::IndexWords::Screens, index))
        return std::nullopt;
    if (!ScreensAvailable())
        return std::nullopt;
    const bool visible = token.name == u"ScreenVisible";
    auto frame = [&](const ScreenInfo::Display& display) {
        return FrameText(visible ? ScreenInfo::ScreenFrameVisible(display) : ScreenInfo::ScreenFrame(display), QString());
    };
    if (token.name == u"ScreenResolution")
        return ScreenInfo::ScreenResolution(index);
    if (token.name == u"ScreenResolutions")
        return ScreenInfo::ScreenResolutions(index);
    if (index == TokenText::kIndexAll)
    {
        QStringList items;
        for (const ScreenInfo::Display& display : ScreenInfo::SortedScreens())
            items.append(frame(display));
        return Lines(token, items);
    }
    const auto display = ScreenInfo::Screen(index);
    return Item(token, display ? frame(*display) : QStringLiteral("0,0,0,0"));
}

std::optional<QString> Windows(ProvidedToken& token)
{
    const bool title = token.name.endsWith(u"Name");
    int64_t index = 0;
    if (token.name != u"FrontWindowName" &&
        !TokenText::GetResultOfCalculation(token.text, token.range, token.context, TokenText::IndexWords::Windows, index))
        return std::nullopt;
    if (!ApplicationsAvailable() || !WindowsAvailable())
        return std::nullopt;
    if (index == TokenText::kIndexAll)
    {
        const auto front = ScreenInfo::FrontApplication();
        const auto list = front ? ScreenInfo::NewGoodWindowList(front->processIdentifier) : std::nullopt;
        if (!list)
        {
            QVLog("ScreenInfo", "Failed to find window list for token");
            return QString();
        }
        QStringList items;
        for (const Platform::DesktopWindow& window : *list)
            items.append(title ? window.title.value_or(QString()) : FrameText(ScreenInfo::WindowFrame(window), token.name));
        return Lines(token, items);
    }
    if (title)
        return Item(token, ScreenInfo::WindowTitle(index).value_or(QString()));
    return Item(token, FrameText(ScreenInfo::WindowFrame(index), token.name));
}

QString Part(const std::optional<QVRRunningApplication>& application, QStringView part)
{
    if (!application)
        return QStringLiteral("Unknown");
    QString value;
    if (part.isEmpty() || part == u"Name")
        value = application->name();
    else if (part == u"BundleID")
        value = application->bundleIdentifier();
    else if (part == u"Path")
        value = application->path();
    // Version and LongVersion: applications here carry no version.
    return value.isEmpty() ? QStringLiteral("Unknown") : value;
}

std::optional<QString> Applications(ProvidedToken& token)
{
    const QStringView part = QStringView(token.name).mid(qsizetype(std::char_traits<char16_t>::length(u"Application")));
    int64_t index = 0;
    if (!TokenText::GetResultOfCalculation(token.text, token.range, token.context, TokenText::IndexWords::Applications,
                                           index))
        return std::nullopt;
    if (!ApplicationsAvailable())
        return std::nullopt;
    if (index == TokenText::kIndexAll || index == TokenText::kIndexBackground || index == TokenText::kIndexForeground)
    {
        QStringList items;
        for (const QVRRunningApplication& application : XRunningApplicationsList::GetApplicationsSortedByUse())
            if (index == TokenText::kIndexAll || application.isBackgroundApp() == (index == TokenText::kIndexBackground))
                items.append(Part(application, part));
        return Lines(token, items);
    }
    if (index < INT32_MIN || index > INT32_MAX)
        return QStringLiteral("Unknown");
    return Part(XRunningApplicationsList::GetApplication(int(index)), part);
}

// Browsers a script could drive, by their desktop-file identifiers.
bool IsChromiumBrowser(const QString& identifier)
{
    static const QStringList kChromium = {
        QStringLiteral("google-chrome"),         QStringLiteral("com.google.Chrome"),  QStringLiteral("chromium"),
        QStringLiteral("chromium-browser"),      QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("brave-browser"),         QStringLiteral("com.brave.Browser"),  QStringLiteral("microsoft-edge"),
        QStringLiteral("com.microsoft.Edge"),    QStringLiteral("vivaldi-stable"),     QStringLiteral("opera"),
    };
    return kChromium.contains(identifier, Qt::CaseInsensitive);
}

std::optional<QString> Browsers(ProvidedToken& token)
{
    // No browser of the Safari family runs here; the front browser is the first Chromium one.
    const bool safari = token.name.startsWith(u"Safari");
    const QStringView part = QStringView(token.name).mid(safari ? 6 : token.name.startsWith(u"Chrome") ? 6 : 12);
    if (!ApplicationsAvailable())
        return std::nullopt;
    std::optional<QVRRunningApplication> browser;
    if (!safari)
        for (const QVRRunningApplication& application : XRunningApplicationsList::GetApplicationsSortedByUse())
            if (IsChromiumBrowser(application.bundleIdentifier()))
            {
                browser = application;
                break;
            }
    return Part(browser, part);
}

} // namespace

std::optional<QString> Value(ProvidedToken& token)
{
    const QString& name = token.name;
    if (name.startsWith(u"Screen"))
        return Screens(token);
    if (name.startsWith(u"Window") || name == u"FrontWindowName")
        return Windows(token);
    if (name.startsWith(u"Application"))
        return Applications(token);
    return Browsers(token);
}

void Install()
{
    TokenText::SetDesktopTokenHook(&Value);
}

} // namespace DesktopTokens
