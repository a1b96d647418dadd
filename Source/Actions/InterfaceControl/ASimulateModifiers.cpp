#include "Actions/InterfaceControl/ASimulateModifiers.h"

#include "Actions/Framework/HExecutorInterface.h"
#include "Actions/InterfaceControl/ASimulateKeystroke.h"
#include "MFramework/ApplicationTarget.h"
#include "Platform/QVFormat.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

QV_DEFINE_ACTION_MAKER(ASimulateModifiers)
{
    Q_UNUSED(kind);
    return std::make_unique<ASimulateModifiers>();
}

ASimulateModifiers::~ASimulateModifiers()
{
    mToken.AbandonToken();
}

const PlistFields<ASimulateModifiers>& ASimulateModifiers::Fields()
{
    static const PlistFields<ASimulateModifiers> fields{
        PlistKey<&ASimulateModifiers::mModifiers>(QStringLiteral("Modifiers"), 0x800u, PlistWrite::Always)
            .ReadWith(
                [](ASimulateModifiers& action, const QVariant& value)
                {
                    const std::optional<uint32_t> modifiers = PlistUnsigned32(value);
                    if (!modifiers)
                        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )"));
                    action.mModifiers = *modifiers;
                }),
        PlistKey<&ASimulateModifiers::mPress>(QStringLiteral("Press"), kRemoteControlPresses)
            .ReadWith(
                [](ASimulateModifiers& action, const QVariant& value)
                {
                    action.mPress = kRemoteControlPresses.Read(value);
                    if (action.mPress == PressAndRepeat)
                    {
                        QVAssertFailed("mPress != RemoteControlPress::kPressAndRepeat");
                        action.mPress = PressAndHold;
                    }
                }),
    };
    return fields;
}

void ASimulateModifiers::CopyOtherMembers(const ASimulateModifiers& from)
{
    QVAssertText(from.mToken.IsFinished(), "other.mToken == ThreadFinished::kNull");
}

QString ASimulateModifiers::InternalGetActionDescriptionString() const
{
    static constexpr struct
    {
        uint32_t bit;
        const char* key;
    } kNames[] = {{kCarbonControl, "qvModifierControl"},
                  {kCarbonOption, "qvModifierOption"},
                  {kCarbonShift, "qvModifierShift"},
                  {kCarbonCommand, "qvModifierCommand"}};
    QStringList names;
    for (const auto& name : kNames)
        if (mModifiers & name.bit)
            names << qvr::localized(QString::fromLatin1(name.key));
    const QString list = names.isEmpty() ? qvr::localized(QStringLiteral("qvSimulateModifiersNoModifiers"))
                                         : names.join(qvr::localized(QStringLiteral("qvModifierKeyLongSeparator")));
    const QString format = qvr::localized(QStringLiteral("qvSimulateModifiers%1TitleFormat")
                                              .arg(RemoteControlPressName(mPress)));
    return QVFormat(format, list, names.size() == 1 ? QString() : QStringLiteral("s"));
}

float ASimulateModifiers::DoAction()
{
    mToken.AbandonToken();
    mToken = ThreadFinishedActionToken();
    const unsigned long long token = mToken.Start();
    UCGRemoteControl::SimulateModifiers(ApplicationTarget(), HExecutorInterface::Get().SafeGetThisExecutionGroup(),
                                        mModifiers, mPress, token);
    return 0;
}
