#include "MFramework/FindButton.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include <QRegularExpression>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/QVTitleMatching.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXWindowElement.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

using Platform::AccessibleElement;

namespace
{

constexpr size_t kWaitingEntries = 256;
constexpr int kRegistrationTries = 512;
constexpr int kMaximumChildren = 100;
constexpr int kMaximumDepth = 100;
constexpr int kMaximumDescriptionLength = 200;
constexpr double kWindowCheckInterval = 1.0;

// Identifiers and in-use flags are read by searches on the accessibility thread; every change
// happens on the main thread, and keys are touched there only.
struct WaitingEntry
{
    std::atomic<int64_t> identifier{0};
    std::atomic<bool> inUse{false};
    QString key;
};
std::array<WaitingEntry, kWaitingEntries> gWaiting;
std::atomic<int64_t> gNextIdentifier{1};

WaitingEntry& EntryFor(int64_t identifier)
{
    return gWaiting[size_t(uint64_t(identifier) % kWaitingEntries)];
}

bool StillWaiting(int64_t identifier)
{
    if (identifier == 0)
        return false;
    const WaitingEntry& entry = EntryFor(identifier);
    return entry.inUse.load() && entry.identifier.load() == identifier;
}

void ClearEntry(WaitingEntry& entry)
{
    entry.identifier.store(0);
    entry.key.clear();
    entry.inUse.store(false);
}

// Main thread: a free waiting entry for `key`; 0 when every entry is busy.
int64_t StartWaiting(const QString& key)
{
    QVLog("FindButtonWaiting", "StartWaiting for %@", key);
    for (int attempt = 0; attempt < kRegistrationTries; ++attempt)
    {
        const int64_t candidate = gNextIdentifier.fetch_add(1);
        WaitingEntry& entry = EntryFor(candidate);
        bool expected = false;
        if (entry.inUse.compare_exchange_strong(expected, true))
        {
            entry.identifier.store(candidate);
            entry.key = key;
            return candidate;
        }
    }
    return 0;
}

// Main thread: releases the entry when it is still this search's.
void StopWaiting(int64_t identifier)
{
    QVAssertText(Platform::IsMainThread(), "[NSThread isMainThread]");
    QVLog("FindButtonWaiting", "StopWaiting for %lld", (long long)identifier);
    if (StillWaiting(identifier))
        ClearEntry(EntryFor(identifier));
}

const QStringList& ButtonLikeRoles()
{
    static const QStringList roles = {QStringLiteral("AXButton"),     QStringLiteral("AXRadioButton"),
                                      QStringLiteral("AXCheckBox"),   QStringLiteral("AXMenuButton"),
                                      QStringLiteral("AXPopUpButton"), QStringLiteral("AXSlider"),
                                      // A spin box: here its field and its stepper are one control.
                                      QStringLiteral("AXIncrementor")};
    return roles;
}

bool Present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

std::optional<QString> NonEmpty(std::optional<QString> text)
{
    return Present(text) ? text : std::nullopt;
}

QString Text(const std::optional<QString>& text)
{
    return text ? XAXCutForLog(*text) : QStringLiteral("(null)");
}

// What one walk shares between its levels.
struct SearchState
{
    int64_t identifier = 0; // 0: no waiting entry to watch (direct walks)
    bool watchEntry = false;
    FindButton::Selection selection = FindButton::kIs;
    QString name;
    std::optional<QString> baseName;
    int index = 0;
    bool requireEnabled = false;
    bool quickNaming = false;
    bool windowChanged = false;
    bool stop = false;
    bool sawDisabled = false;
    // Why a matching control's enabled state could not be read; it ends the search.
    std::optional<QString> readError;
    bool checkWindow = false;
    double lastWindowCheck = 0;
    XAXWindowElement window;
    std::vector<FindButtonEntry>* all = nullptr;
    // The window the search belongs in now, looked up again while it walks; the front window
    // unless the search is of one application.
    std::function<XAXWindowElement()> currentWindow;
    std::shared_ptr<Platform::Accessibility> accessibility = Platform::Accessibility::CurrentShared();
};

// Whether the entry is named `text`: vaguely by its name, or exactly by one of its (prefixed)
// naming attributes.
bool EntryMatches(const FindButtonEntry& entry, const QString& text)
{
    if (entry.name && qvr::vaguelyEqualToString(*entry.name, text))
        return true;
    return (entry.title && *entry.title == text) || (entry.desc && *entry.desc == text) ||
           (entry.identifier && *entry.identifier == text);
}

void SplitName(SearchState& state)
{
    static const QRegularExpression kIndexed(QStringLiteral("\\[(\\d+)\\]\\z"));
    const QRegularExpressionMatch indexed = kIndexed.match(state.name);
    if (indexed.hasMatch())
    {
        state.baseName = state.name.left(indexed.capturedStart());
        bool ok = false;
        const qint64 number = indexed.captured(1).toLongLong(&ok);
        state.index = !ok || number > 1000000 ? 1000000 : std::max<int>(1, int(number));
    }
    else
    {
        state.baseName.reset();
        state.index = 0;
    }
}

FindButtonEntry MakeEntry(const XAXUIElement& child, bool quickNaming)
{
    FindButtonEntry entry;
    std::optional<QString> title = NonEmpty(child.CopyAttributeValueAsString(QStringLiteral("AXTitle"), std::nullopt));
    if (!title)
        if (const auto label = child.CopyAttributeValueAsElement(QStringLiteral("AXTitleUIElement")))
        {
            const XAXUIElement labelElement(*label);
            title = NonEmpty(labelElement.CopyAttributeValueAsString(QStringLiteral("AXTitle"), std::nullopt));
            if (!title)
                title = NonEmpty(labelElement.CopyAttributeValueAsString(QStringLiteral("AXValue"), std::nullopt));
        }
    std::optional<QString> desc;
    if (!quickNaming || !title)
    {
        desc = NonEmpty(child.CopyAttributeValueAsString(QStringLiteral("AXDescription"), std::nullopt));
        if (desc && (desc->contains(QLatin1Char('\n')) || desc->size() > kMaximumDescriptionLength))
            desc.reset();
    }
    std::optional<QString> identifier;
    if (!quickNaming || (!title && !desc))
        identifier = NonEmpty(child.CopyAttributeValueAsString(QStringLiteral("AXIdentifier"), std::nullopt));
    entry.name = title ? title : desc ? desc : identifier;
    if (quickNaming)
        return entry;
    if (title)
        entry.title = QStringLiteral("Title:") + *title;
    if (desc)
        entry.desc = QStringLiteral("Description:") + *desc;
    if (identifier)
        entry.identifier = QStringLiteral("ID:") + *identifier;
    entry.search = entry.title ? entry.title : entry.desc ? entry.desc : entry.identifier;
    return entry;
}

// Whether the control counts for the search (the n-th match of "[n]" counts once).
bool Counts(SearchState& state, const FindButtonEntry& entry, const XAXUIElement& child, const QString& role)
{
    switch (state.selection)
    {
    case FindButton::kIs:
        return EntryMatches(entry, state.name);
    case FindButton::kContains:
        return qvr::containsStringIgnoringDotDotDot(*entry.name, state.name);
    case FindButton::kMatches:
        return qvr::isMatchedByRegex(*entry.name, state.name);
    case FindButton::kVaguelyEqual:
        if (EntryMatches(entry, state.name))
            return true;
        if (state.baseName && EntryMatches(entry, *state.baseName))
            return --state.index == 0;
        return false;
    case FindButton::kPrivateAll:
        if (state.all)
        {
            FindButtonEntry collected = entry;
            collected.role = role;
            if (const auto actions = child.CopyActionNames(); actions && !actions->isEmpty())
                collected.actions = *actions;
            state.all->push_back(std::move(collected));
        }
        return false;
    }
    return false;
}

XAXWindowElement FrontWindow()
{
    return XAXApplicationElement().GetFocusedOrMainWindow();
}

std::optional<AccessibleElement> SearchSubtree(const XAXUIElement& element, int depth, SearchState& state)
{
    if (depth > kMaximumDepth || (state.watchEntry && !StillWaiting(state.identifier)))
    {
        state.stop = true;
        return std::nullopt;
    }
    if (state.windowChanged || state.stop)
        return std::nullopt;
    const auto children = element.CopyAttributeValues(QStringLiteral("AXChildren"), 0, kMaximumChildren);
    if (!children)
        return std::nullopt;
    const qsizetype count = std::min<qsizetype>(children->size(), kMaximumChildren);
    for (qsizetype i = 0; i < count; ++i)
    {
        const QVariant& value = (*children)[i];
        if (value.typeId() != qMetaTypeId<AccessibleElement>())
            continue;
        const XAXUIElement child(value.value<AccessibleElement>());
        const std::optional<QString> role = child.CopyAttributeValueAsString(QStringLiteral("AXRole"), std::nullopt);
        if (!role)
            continue;
        if (ButtonLikeRoles().contains(*role))
        {
            const FindButtonEntry entry = MakeEntry(child, state.quickNaming);
            if (entry.name && Counts(state, entry, child, *role))
            {
                if (!state.requireEnabled)
                    return child.Element();
                const QVResult<bool> enabled = child.ReadIsEnabled(true);
                if (!enabled)
                {
                    state.readError = enabled.error();
                    state.stop = true;
                    return std::nullopt;
                }
                if (*enabled)
                    return child.Element();
                QVLog("FindButton", "FindButton noticed a disabled element %@ enabled %@",
                      child.Description() + QLatin1Char(' ') + Text(entry.name),
                      child.CopyAttributeValue(QStringLiteral("AXEnabled")));
                state.sawDisabled = true;
            }
        }
        const bool searchField =
            *role == QLatin1String("AXTextField") &&
            child.GetAttributeValueAsString(QStringLiteral("AXSubrole")) == QLatin1String("AXSearchField");
        if (!searchField)
            if (auto found = SearchSubtree(child, depth + 1, state))
                return found;
        if (state.windowChanged)
            return std::nullopt;
        state.accessibility->YieldToReads();
        if (state.checkWindow)
        {
            const double now = Platform::Clock::Get().EventTime();
            if (now - state.lastWindowCheck > kWindowCheckInterval)
            {
                const XAXWindowElement front = state.currentWindow ? state.currentWindow() : FrontWindow();
                if (front.IsEmpty() || !state.window.IsEqual(front.Element()))
                    state.windowChanged = true;
                state.lastWindowCheck = now;
            }
            if (state.windowChanged)
                return std::nullopt;
        }
    }
    return std::nullopt;
}

void Prepare(SearchState& state)
{
    SplitName(state);
    const bool prefixed = state.name.startsWith(QLatin1String("Title:")) ||
                          state.name.startsWith(QLatin1String("Description:")) ||
                          state.name.startsWith(QLatin1String("ID:"));
    state.quickNaming = state.selection == FindButton::kContains || state.selection == FindButton::kMatches ||
                        (state.selection == FindButton::kIs && !prefixed);
}

void RunSearch(int64_t identifier, unsigned long long token, FindButton::ResultReceiver* receiver,
               FindButton::Selection selection, const QString& name, bool requireEnabled)
{
    SearchState state;
    state.identifier = identifier;
    state.watchEntry = true;
    state.checkWindow = true;
    state.selection = selection;
    state.name = name;
    state.requireEnabled = requireEnabled;
    std::optional<AccessibleElement> found;
    for (;;)
    {
        state.window = FrontWindow();
        if (state.window.IsEmpty())
        {
            QVLog("always", "FindButton no windowElement found");
            break;
        }
        Prepare(state);
        state.windowChanged = state.stop = state.sawDisabled = false;
        state.lastWindowCheck = Platform::Clock::Get().EventTime();
        found = SearchSubtree(state.window, 0, state);
        if (found || !state.windowChanged)
            break;
        QVLog("FindButton", "FindButton front window changed: searching again");
    }
    const bool sawDisabled = state.sawDisabled;
    const std::optional<QString> readError = state.readError;
    Platform::RunOnMainThread(
        [identifier, token, receiver, found, sawDisabled, readError]
        {
            if (!ThreadFinished::IsFinished(token) && StillWaiting(identifier))
            {
                if (readError)
                    receiver->FindButtonReadFailed(*readError);
                else
                    receiver->FindButtonResult(found, sawDisabled);
            }
            StopWaiting(identifier);
        });
}

void RunFindAll(int64_t identifier, const std::optional<QVRRunningApplication>& application, const QString& uuid)
{
    std::optional<std::vector<FindButtonEntry>> found;
    if (application)
    {
        const XAXApplicationElement element(*application);
        SearchState state;
        state.identifier = identifier;
        // Without an entry (all were busy) the search runs unwatched, to its end.
        state.watchEntry = identifier != 0;
        state.checkWindow = true;
        state.selection = FindButton::kPrivateAll;
        state.currentWindow = [element] { return element.GetFocusedOrMainWindow(); };
        for (;;)
        {
            state.window = state.currentWindow();
            if (state.window.IsEmpty())
                break;
            found.emplace();
            state.all = &*found;
            Prepare(state);
            state.windowChanged = state.stop = state.sawDisabled = false;
            state.lastWindowCheck = Platform::Clock::Get().EventTime();
            SearchSubtree(state.window, 0, state);
            if (!state.windowChanged)
                break;
        }
    }
    Platform::RunOnMainThread([identifier, uuid, buttons = found.value_or(std::vector<FindButtonEntry>())] {
        StopWaiting(identifier);
        XNotificationCenter::PostApplicationInternalNotification(
            QVNotifications::kFindButtonResultsNotification, QVariant(),
            QVariantMap{{QVNotifications::kFindButtonResultsUUIDKey, uuid},
                        {QVNotifications::kFindButtonResultsButtonsKey, QVariant::fromValue(buttons)}});
    });
}

} // namespace

QString FindButtonEntry::description() const
{
    return QStringLiteral("<FindButtonEntry named %1 with role %2 and actions %3 (%4,%5,%6,%7)>")
        .arg(Text(name), role, actions.join(QStringLiteral(", ")), Text(title), Text(identifier), Text(desc),
             Text(search));
}

QString FindButtonEntry::simpleDescription() const
{
    return QStringLiteral("Named %1 with role %2 and actions %3 (%4,%5,%6,%7)>")
        .arg(Text(name), role, actions.join(QStringLiteral(", ")), Text(title), Text(identifier), Text(desc),
             Text(search));
}

void FindButton::Find(unsigned long long token, const QString& waitingKey, Selection selection, const QString& name,
                      bool requireEnabled, ResultReceiver* receiver)
{
    QVAssertText(Platform::IsMainThread(), "[NSThread isMainThread]");
    const int64_t identifier = StartWaiting(waitingKey);
    if (identifier == 0)
    {
        // Every entry is busy: the search reports nothing and its owner's time-out decides.
        QVLog("FindButtonWaiting", "StopWaiting for %lld", 0LL);
        return;
    }
    Platform::Accessibility::Current().Async(
        [identifier, token, receiver, selection, name, requireEnabled]
        { RunSearch(identifier, token, receiver, selection, name, requireEnabled); });
}

void FindButton::Abandon(const QString& waitingKey)
{
    if (waitingKey.isNull())
        return;
    QVAssertText(Platform::IsMainThread(), "[NSThread isMainThread]");
    QVLog("FindButtonWaiting", "StopWaiting for %@", waitingKey);
    for (WaitingEntry& entry : gWaiting)
        if (entry.inUse.load() && entry.key == waitingKey)
            ClearEntry(entry);
}

void FindButton::FindAll(const std::optional<QVRRunningApplication>& application, const QString& uuid)
{
    QVAssertText(Platform::IsMainThread(), "[NSThread isMainThread]");
    const int64_t identifier = StartWaiting(uuid);
    // libatspi is single-threaded: the walk is a job of the accessibility thread.
    Platform::Accessibility::Current().Async([identifier, application, uuid] { RunFindAll(identifier, application, uuid); });
}

size_t FindButton::PendingCount()
{
    size_t count = 0;
    for (const WaitingEntry& entry : gWaiting)
        count += entry.inUse.load() ? 1 : 0;
    return count;
}

std::optional<AccessibleElement> FindButton::SearchWindow(const XAXWindowElement& window, Selection selection,
                                                          const QString& name, bool requireEnabled, bool* sawDisabled,
                                                          std::vector<FindButtonEntry>* all)
{
    SearchState state;
    state.selection = selection;
    state.name = name;
    state.requireEnabled = requireEnabled;
    state.window = window;
    state.all = all;
    Prepare(state);
    auto found = SearchSubtree(window, 0, state);
    if (sawDisabled)
        *sawDisabled = state.sawDisabled;
    return found;
}
