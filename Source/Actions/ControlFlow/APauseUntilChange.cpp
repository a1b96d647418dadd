#include "Actions/ControlFlow/APauseUntilChange.h"

#include <cmath>

#include "MFramework/ScreenInfo.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{
const QString kChangeActionTypeKey = QStringLiteral("ChangeActionType");
constexpr double kCheckInterval = 0.1;

double Now()
{
    return Platform::Clock::Get().EventTime();
}

std::optional<QString> ModifiersState()
{
    const QVResult<uint64_t> flags = Platform::XDesktop::Current().ModifierFlags();
    if (!flags)
        return std::nullopt;
    return QString::number(Modifiers::CocoaToCarbon(*flags, ModifiersWithAlpha, ModifiersWithoutExtras));
}

std::optional<QString> MouseState()
{
    const std::optional<QPoint> mouse = ScreenInfo::MousePosition();
    if (!mouse)
        return std::nullopt;
    return QStringLiteral("%1,%2").arg(mouse->x()).arg(mouse->y());
}

std::optional<QString> KeysState()
{
    const QVResult<std::bitset<128>> keys = Platform::XDesktop::Current().PressedKeys();
    if (!keys)
        return std::nullopt;
    QString state(qsizetype(keys->size()), QLatin1Char('0'));
    for (size_t code = 0; code < keys->size(); ++code)
        if (keys->test(code))
            state[qsizetype(code)] = QLatin1Char('1');
    return state;
}

std::optional<QString> ApplicationState()
{
    const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1);
    if (!front)
        return std::nullopt;
    return front->bundleIdentifier();
}
} // namespace

QV_DEFINE_ACTION_MAKER(APauseUntilChange)
{
    Q_UNUSED(kind);
    return std::make_unique<APauseUntilChange>();
}

APauseUntilChange::APauseUntilChange()
{
    TakeFieldDefaults();
}

const PlistFields<APauseUntilChange>& APauseUntilChange::Fields()
{
    static const PlistFields<APauseUntilChange> fields{
        PlistKey<&APauseUntilChange::mChangeActionType>(kChangeActionTypeKey, kPauseUntilChangeActionTypes,
                                                        PlistWrite::Always),
    };
    return fields;
}

QString APauseUntilChange::InternalGetActionDescriptionString() const
{
    return qvr::localized(
        QVFormat("hkPauseUtilChange%@Title", kPauseUntilChangeActionTypes.StoredName(mChangeActionType)));
}

std::optional<QString> APauseUntilChange::CurrentState(PauseUntilChangeActionType kind)
{
    switch (kind)
    {
    case kPauseUntilChangeClipboard:
        return QString::number(XClipboardHistory::ClipboardSeed());
    case kPauseUntilChangeModifiers:
        return ModifiersState();
    case kPauseUntilChangeMouse:
        return MouseState();
    case kPauseUntilChangeKeys:
        return KeysState();
    case kPauseUntilChangeApplication:
        return ApplicationState();
    }
    return std::nullopt;
}

float APauseUntilChange::DoAction()
{
    mInitialState = CurrentState(mChangeActionType);
    mLastCheckTime = Now();
    mLoggedUnreadable = false;
    return 3;
}

bool APauseUntilChange::IsActionCompleted()
{
    const double now = Now();
    if (now < mLastCheckTime + kCheckInterval)
        return false;
    mLastCheckTime = now;
    const std::optional<QString> state = CurrentState(mChangeActionType);
    // A state that cannot be read (no desktop, no front application) is no change: ending here
    // would let the macro go on as if the user had acted. The wait stays bounded by the
    // time-out; a state read later becomes the one changes are measured from.
    if (!state)
    {
        if (!mLoggedUnreadable)
            QVLog("always", "Pause Until Change cannot read the %@ state; waiting on",
                  kPauseUntilChangeActionTypes.StoredName(mChangeActionType));
        mLoggedUnreadable = true;
        return false;
    }
    if (!mInitialState)
    {
        mInitialState = state;
        return false;
    }
    return *state != *mInitialState;
}
