#include "Actions/HDelayPreference.h"

#include "Actions/HExecuteActionListManager.h"
#include "Actions/HExecuteActionListManagerExecutor.h"
#include "Defines/QVPreferences.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
struct DelayKind
{
    const char* name;
    const char* displayName;
    const QVPreferences::PreferenceID* preference;
    double defaultSeconds; // the drag's is computed
};

const DelayKind kKinds[] = {
    {"Clipboard", "Copy/Paste", &QVPreferences::kClipboardDelayID, 0.2},
    {"SimulateKeystrokeNormalKey", "Simulate Normal Keystroke", &QVPreferences::kSimulateKeystrokeDelayID, 0.001},
    {"SimulateKeystrokeCommandKey", "Simulate Command Keystroke", &QVPreferences::kSimulateKeystrokeCommandKeyDelayID,
     0.15},
    {"SimulateKeystrokeModifiersKey", "Simulate Modifiers", &QVPreferences::kSimulateKeystrokeModifiersKeyDelayID, 0.15},
    {"SimulateKeystrokeDeadKey", "Simulate Dead Key", &QVPreferences::kSimulateKeystrokeDeadKeyDelayID, 0.03},
    {"InterAction", "Between Actions", &QVPreferences::kInterActionDelayID, 0},
    {"Drag", "Drag", &QVPreferences::kDragDelayTimeID, 0},
    {"LargeTextDisplay", "Large Text Display", &QVPreferences::kDisplayLargeTextDisplayPeriodID, 5},
};

const DelayKind& Kind(int32_t kind)
{
    return kKinds[kind >= 1 && kind <= 7 ? kind : 0];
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
    return Kind(kind).preference->key;
}

double HDelayPreference::GetDefault(int32_t kind)
{
    if (kind == Drag)
        return Platform::DoubleClickInterval() + 0.1;
    return Kind(kind).defaultSeconds;
}

double HDelayPreference::GetPreference(int32_t kind)
{
    const QVPreferences::PreferenceID& id = *Kind(kind).preference;
    QVAssert(id.domain == QLatin1String(QVPreferences::kEngineDomain));
    double seconds = 0;
    QVPreferences::Get(id, &seconds, GetDefault(kind));
    return seconds;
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
        QVPreferences::Set(*Kind(kind).preference, seconds);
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
        QVPreferences::Remove(*Kind(kind).preference);
        if (kind == InterAction)
            HExecuteActionListManagerExecutor::InterActionPreferenceChanged();
        return;
    }
    QVAssertMessage(!group.isNull(), "group");
    if (!group.isNull())
        HExecuteActionListManager::ExecutingResetDelayTimeForPreference(PreferenceKey(kind), group);
}
