#include "Actions/Executor/HDelayPreference.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Executor/HExecuteActionListManagerExecutor.h"
#include "Defines/QVPreferences.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
struct DelayKind
{
    const char* name;
    const char* displayName;
    const QVPreferences::Preference<double>* preference; // null for the drag, whose default is computed
};

const DelayKind kKinds[] = {
    {"Clipboard", "Copy/Paste", &QVPreferences::kClipboardDelayID},
    {"SimulateKeystrokeNormalKey", "Simulate Normal Keystroke", &QVPreferences::kSimulateKeystrokeDelayID},
    {"SimulateKeystrokeCommandKey", "Simulate Command Keystroke",
     &QVPreferences::kSimulateKeystrokeCommandKeyDelayID},
    {"SimulateKeystrokeModifiersKey", "Simulate Modifiers",
     &QVPreferences::kSimulateKeystrokeModifiersKeyDelayID},
    {"SimulateKeystrokeDeadKey", "Simulate Dead Key", &QVPreferences::kSimulateKeystrokeDeadKeyDelayID},
    {"InterAction", "Between Actions", &QVPreferences::kInterActionDelayID},
    {"Drag", "Drag", nullptr},
    {"LargeTextDisplay", "Large Text Display", &QVPreferences::kDisplayLargeTextDisplayPeriodID},
};

const DelayKind& Kind(int32_t kind)
{
    return kKinds[kind >= 1 && kind <= 7 ? kind : 0];
}

const QVPreferences::PreferenceID& PreferenceOf(int32_t kind)
{
    if (const auto* preference = Kind(kind).preference)
        return *preference;
    return QVPreferences::kDragDelayTimeID;
}

constexpr uint32_t kCommandKeyBit = 0x100;
} // namespace

QString HDelayPreference::Name(int32_t kind)
{
    return QString::fromLatin1(Kind(kind).displayName);
}

QString HDelayPreference::KindName(int32_t kind)
{
    return QString::fromLatin1(Kind(kind).name);
}

QString HDelayPreference::PreferenceKey(int32_t kind)
{
    return PreferenceOf(kind).key;
}

double HDelayPreference::GetDefault(int32_t kind)
{
    const DelayKind& entry = Kind(kind);
    return entry.preference ? entry.preference->defaultValue : Platform::DoubleClickInterval() + 0.1;
}

double HDelayPreference::GetPreference(int32_t kind)
{
    QVAssert(PreferenceOf(kind).domain == QLatin1String(QVPreferences::kEngineDomain));
    const DelayKind& entry = Kind(kind);
    if (entry.preference)
        return QVPreferences::Get(*entry.preference);
    return QVPreferences::Get(QVPreferences::kDragDelayTimeID).value_or(GetDefault(kind));
}

double HDelayPreference::Get(int32_t kind, const QUuid& group)
{
    QVAssert(IsMainThread());
    double seconds = 0;
    if (HExecuteActionListManager::ExecutingGetDelayTimeForPreference(PreferenceKey(kind), group, seconds))
        return seconds;
    return GetPreference(kind);
}

double HDelayPreference::GetSimulateKeystrokeDelay(const QUuid& group, bool isDeadKey, uint32_t modifiers,
                                                   uint16_t keyCode)
{
    if (isDeadKey)
        return Get(SimulateKeystrokeDeadKey, group);
    const bool arrow = keyCode >= 123 && keyCode <= 126;
    if ((modifiers & kCommandKeyBit) && !arrow)
        return Get(SimulateKeystrokeCommandKey, group);
    return Get(SimulateKeystrokeNormalKey, group);
}

void HDelayPreference::Set(int32_t kind, const QUuid& group, bool global, double seconds)
{
    QVAssert(IsMainThread());
    if (global)
    {
        QVPreferences::Set(PreferenceOf(kind), seconds);
        if (kind == InterAction)
            HExecuteActionListManagerExecutor::InterActionPreferenceChanged();
        return;
    }
    QVAssertMessage(!group.isNull(), "group");
    if (!group.isNull())
        HExecuteActionListManager::ExecutingSetDelayTimeForPreference(PreferenceKey(kind), group, seconds);
}

void HDelayPreference::Reset(int32_t kind, const QUuid& group, bool global)
{
    QVAssert(IsMainThread());
    if (global)
    {
        QVPreferences::Remove(PreferenceOf(kind));
        if (kind == InterAction)
            HExecuteActionListManagerExecutor::InterActionPreferenceChanged();
        return;
    }
    QVAssertMessage(!group.isNull(), "group");
    if (!group.isNull())
        HExecuteActionListManager::ExecutingResetDelayTimeForPreference(PreferenceKey(kind), group);
}
