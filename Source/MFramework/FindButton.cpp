#include "MFramework/FindButton.h"

#include <map>
#include <vector>

#include <QRegularExpression>

#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/QVTitleMatching.h"
#include "XCAF/XErrorHandler.h"

using Platform::DesktopControl;
using Platform::DesktopWindow;
using Platform::XDesktop;

namespace
{

using Result = QVResult<std::optional<DesktopControl>>;

// One serial queue: results come back in the order the searches started, so a caller that
// starts a search after abandoning one never hears of the older one after the newer one.
Platform::XDispatchQueue& SearchQueue()
{
    static auto* queue = new Platform::XDispatchQueue(QStringLiteral("findbutton"));
    return *queue;
}

// Search key → receiver; main thread only.
std::map<QString, FindButton::ResultReceiver*>& Registered()
{
    static std::map<QString, FindButton::ResultReceiver*> registered;
    return registered;
}

// The controls of the front application's front window; none without a front application or
// window; a failure when the desktop cannot be read.
QVResult<std::vector<DesktopControl>> FrontWindowControls()
{
    XDesktop& desktop = XDesktop::Current();
    const auto applications = desktop.RunningApplications();
    if (!applications)
        return QVFailure(applications.error());
    const auto windows = desktop.Windows();
    if (!windows)
        return QVFailure(windows.error());
    if (!desktop.HasAccessibilityPermission())
        return QVFailure(
            QStringLiteral("Reading other applications' buttons needs the accessibility permission"));
    qint64 front = 0;
    for (const auto& application : *applications)
        if (!application.background)
        {
            front = application.processIdentifier;
            break;
        }
    if (front == 0)
        return std::vector<DesktopControl>();
    for (const bool wantFocused : {true, false})
        for (const DesktopWindow& window : *windows)
            if (window.processIdentifier == front && (wantFocused ? window.focused : window.main))
                return desktop.Controls(window.windowNumber);
    return std::vector<DesktopControl>();
}

QString Vague(const QString& text)
{
    QString simplified = qvr::stringBySimplifyingDotDotDot(text).toCaseFolded();
    simplified.remove(QRegularExpression(QStringLiteral("\\s")));
    return simplified;
}

std::optional<DesktopControl> Search(const std::vector<DesktopControl>& controls,
                                     FindButton::Selection selection, QString name)
{
    int wanted = 1;
    static const QRegularExpression kIndexed(QStringLiteral("^(.*)\\[(\\d{1,6})\\]$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch indexed = kIndexed.match(name); indexed.hasMatch())
    {
        name = indexed.captured(1);
        wanted = std::max(1, indexed.captured(2).toInt());
    }
    for (const DesktopControl& control : controls)
        if (FindButton::NameMatches(selection, control.name, name) && --wanted == 0)
            return control;
    return std::nullopt;
}

} // namespace

bool FindButton::NameMatches(Selection selection, const QString& controlName, const QString& name)
{
    switch (selection)
    {
    case kIs:
        return qvr::equalToStringAllowingOrAndIgnoringDotDotDot(controlName, name);
    case kContains:
        return qvr::containsStringIgnoringDotDotDot(controlName, name);
    case kMatches:
        return !name.isEmpty() && qvr::isMatchedByRegex(controlName, name);
    case kVaguelyEqual:
        return Vague(controlName) == Vague(name);
    case kPrivateAll:
        return true;
    }
    return false;
}

void FindButton::Find(unsigned long long token, const QString& searchKey, Selection selection,
                      const QString& name, ResultReceiver* receiver)
{
    QVAssertMainThread();
    Registered()[searchKey] = receiver;
    auto controls = FrontWindowControls();
    SearchQueue().Async(
        [token, searchKey, selection, name, controls = std::move(controls)]
        {
            Result result =
                controls ? Result(Search(*controls, selection, name)) : Result(QVFailure(controls.error()));
            Platform::RunOnMainThread(
                [token, searchKey, result = std::move(result)]
                {
                    if (ThreadFinished::IsFinished(token))
                        return;
                    auto& registered = Registered();
                    const auto found = registered.find(searchKey);
                    if (found == registered.end())
                        return;
                    ResultReceiver* receiver = found->second;
                    registered.erase(found);
                    receiver->FindButtonResult(result);
                });
        });
}

void FindButton::Abandon(const QString& searchKey)
{
    QVAssertMainThread();
    Registered().erase(searchKey);
}

size_t FindButton::PendingCount()
{
    return Registered().size();
}
