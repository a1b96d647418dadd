#include "Actions/InterfaceControl/ASimulateKeystroke.h"

#include "Actions/Framework/HExecutorInterface.h"
#include "Actions/InterfaceControl/ASelectMenuItem.h"
#include "Actions/Text/AInsertText.h"
#include "Platform/QVFormat.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/LocalizedNames.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

const PlistEnum<RemoteControlPress> kRemoteControlPresses{kRemoteControlPressNames, PressAndRelease};

namespace
{
const QString kModifiersKey = QStringLiteral("Modifiers");
const QString kKeyCodeKey = QStringLiteral("KeyCode");
const QString kTargetingTypeKey = QStringLiteral("TargetingType");
const QString kTargetApplicationKey = QStringLiteral("TargetApplication");

// A printable character (space to tilde) that the key types with no modifiers or with Shift;
// 0 for anything else.
char16_t PrintableCharacter(uint32_t modifiers, uint16_t keyCode)
{
    if ((modifiers & ~kCarbonShift) != 0)
        return 0;
    const char16_t character = SystemDefinedKeys::GetNormalUniCharFromKeyCode(
        keyCode, 0, modifiers == kCarbonShift ? ShiftStyleShift : ShiftStyleNormal);
    return character >= 32 && character <= 126 ? character : 0;
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASimulateKeystroke)
{
    Q_UNUSED(kind);
    return std::make_unique<ASimulateKeystroke>();
}

ASimulateKeystroke::~ASimulateKeystroke()
{
    mToken.AbandonToken();
}

const PlistFields<ASimulateKeystroke>& ASimulateKeystroke::Fields()
{
    static const PlistFields<ASimulateKeystroke> fields{
        PlistKey<&ASimulateKeystroke::mModifiers>(kModifiersKey, 0u, PlistWrite::Always)
            .ReadWith(
                [](ASimulateKeystroke& action, const QVariant& value)
                {
                    const std::optional<uint32_t> modifiers = PlistUnsigned32(value);
                    if (!modifiers)
                        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )"));
                    action.mModifiers = *modifiers;
                }),
        PlistKey<&ASimulateKeystroke::mKeyCode>(kKeyCodeKey, uint16_t(36), PlistWrite::Always)
            .ReadWith(
                [](ASimulateKeystroke& action, const QVariant& value)
                {
                    const std::optional<qint64> keyCode = PlistIntegerIn(value, 0, 0xFFFF);
                    if (!keyCode)
                        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )"));
                    action.mKeyCode = uint16_t(*keyCode);
                }),
        PlistKey<&ASimulateKeystroke::mPress>(QStringLiteral("Press"), kRemoteControlPresses),
        PlistKey<&ASimulateKeystroke::mReleaseAll>(QStringLiteral("ReleaseAll"), false, PlistWrite::Always),
    };
    return fields;
}

void ASimulateKeystroke::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kTargetingTypeKey, kTargetApplicationKey);
}

void ASimulateKeystroke::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kTargetingTypeKey, kTargetApplicationKey);
}

void ASimulateKeystroke::CopyOtherMembers(const ASimulateKeystroke& from)
{
    QVAssertText(from.mToken.IsFinished(), "other.mToken == ThreadFinished::kNull");
    mTarget = from.mTarget;
}

QString ASimulateKeystroke::InternalGetActionDescriptionString() const
{
    const QString keystroke = SystemDefinedKeys::GetKeystrokeText(mModifiers, mKeyCode, KeyTextFormatLong);
    if (keystroke.isEmpty())
        return GetActionTitle();
    const QString target =
        mTarget.GetKind() == kApplicationTargetFront
            ? QString()
            : QVFormat(qvr::localized(QStringLiteral("qvToTargetApplication")), mTarget.GetDisplayName());
    static const LocalizedNames<RemoteControlPress> formats("qvSimulateKeystroke", kRemoteControlPresses,
                                                            "TitleFormat");
    const QString* known = formats.Find(mPress);
    const QString format =
        known ? *known
              : qvr::localized(
                    QStringLiteral("qvSimulateKeystroke%1TitleFormat").arg(RemoteControlPressName(mPress)));
    return QVFormat(format, keystroke, target);
}

QStringList ASimulateKeystroke::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("press"), QStringLiteral("simulate")};
}

std::unique_ptr<HBaseAction> ASimulateKeystroke::Merge(const HBaseAction& next) const
{
    if (mPress != PressAndRelease || mTarget.GetKind() != kApplicationTargetFront)
        return nullptr;
    if (const auto* menu = dynamic_cast<const ASelectMenuItem*>(&next))
    {
        uint32_t modifiers = 0;
        char16_t character = 0;
        if (menu->GetMenuKeyCommand(modifiers, character) && modifiers == mModifiers &&
            SystemDefinedKeys::GetKeyCodeFromDisplayUniChar(character) == mKeyCode)
            return Clone();
        return nullptr;
    }
    const auto* keystroke = dynamic_cast<const ASimulateKeystroke*>(&next);
    if (!keystroke || keystroke->mPress != PressAndRelease || keystroke->mTarget.GetKind() != kApplicationTargetFront)
        return nullptr;
    const char16_t first = PrintableCharacter(mModifiers, mKeyCode);
    const char16_t second = PrintableCharacter(keystroke->mModifiers, keystroke->mKeyCode);
    if (!first || !second)
        return nullptr;
    auto typing = std::make_unique<AInsertText>();
    typing->SetAction(kInsertTextByTyping);
    typing->SetProcessingMode(kNothing);
    typing->SetPlainText(QString(QChar(first)) + QChar(second));
    return typing;
}

float ASimulateKeystroke::DoAction()
{
    mToken.AbandonToken();
    mToken = ThreadFinishedActionToken();
    const unsigned long long token = mToken.Start();
    UCGRemoteControl::SimulateKeystroke(mTarget, HExecutorInterface::Get().SafeGetThisExecutionGroup(), false,
                                        mModifiers, mKeyCode, mPress, mReleaseAll, token);
    return mModifiers == 0 ? 0.25f : 1.0f;
}
