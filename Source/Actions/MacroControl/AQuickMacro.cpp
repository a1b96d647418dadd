#include "Actions/MacroControl/AQuickMacro.h"

#include "Macros/MUIDObject.h"
#include "Recording/QMRecorderDomain.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kQuickMacroUIDKey = QStringLiteral("QuickMacroUID");
const QString kQuickMacroKeyCodeKey = QStringLiteral("KeyCode");
const QString kQuickMacroModifiersKey = QStringLiteral("Modifiers");
const QString kEnableRepeatKey = QStringLiteral("EnableRepeat");
const QString kAddToMacroPaletteKey = QStringLiteral("AddToMacroPalette");
const QString kAddToStatusMenuKey = QStringLiteral("AddToStatusMenu");
} // namespace

QV_DEFINE_ACTION_MAKER(AQuickMacro)
{
    Q_UNUSED(kind);
    return std::make_unique<AQuickMacro>();
}

AQuickMacro::AQuickMacro()
    : mIdentity(std::make_shared<MUIDObject>()), mKeyCode(uint16_t(SystemDefinedKeys::FnKeyCode(1)))
{
}

AQuickMacro::~AQuickMacro() = default;

void AQuickMacro::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kQuickMacroUIDKey, mIdentity->GetUID());
    dictionary.insert(kQuickMacroKeyCodeKey, qint64(mKeyCode));
    dictionary.insert(kQuickMacroModifiersKey, qint64(mModifiers));
    dictionary.insert(kEnableRepeatKey, mEnableRepeat);
    dictionary.insert(kAddToMacroPaletteKey, mAddToMacroPalette);
    dictionary.insert(kAddToStatusMenuKey, mAddToStatusMenu);
}

void AQuickMacro::InitializeFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<qint64> keyCode = PlistIntegerIn(dictionary.value(kQuickMacroKeyCodeKey), 0, UINT16_MAX);
    if (!keyCode)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )"));
    const std::optional<qint64> modifiers = PlistIntegerIn(dictionary.value(kQuickMacroModifiersKey), 0, UINT32_MAX);
    if (!modifiers)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )"));
    mKeyCode = uint16_t(*keyCode);
    mModifiers = uint32_t(*modifiers);
    // Older files without the key repeated.
    mEnableRepeat = PlistBool(dictionary.value(kEnableRepeatKey)).value_or(true);
    mAddToMacroPalette = PlistBool(dictionary.value(kAddToMacroPaletteKey)).value_or(false);
    mAddToStatusMenu = PlistBool(dictionary.value(kAddToStatusMenuKey)).value_or(false);

    // A loaded action is a quick macro of its own unless its stored UID is free to take.
    mIdentity = std::make_shared<MUIDObject>();
    const std::optional<QString> uid = PlistString(dictionary.value(kQuickMacroUIDKey));
    if (uid && !uid->isEmpty() && !MUIDObject::UIDInUse(*uid))
        mIdentity->SetUID(*uid);
}

std::unique_ptr<HBaseAction> AQuickMacro::Clone() const
{
    return std::make_unique<AQuickMacro>(*this);
}

QString AQuickMacro::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aQuickMacro_DescriptionFormat")).toUtf8().constData(),
                    SystemDefinedKeys::GetKeystrokeText(mModifiers, mKeyCode, KeyTextFormatShort));
}

QString AQuickMacro::GetQuickMacroUID() const
{
    return mIdentity->GetUID();
}

float AQuickMacro::DoAction()
{
    QMRecorderDomain::ToggleRecorder(mIdentity->GetUID());
    return 5;
}

void AQuickMacro::SetKeystroke(uint32_t modifiers, uint16_t keyCode, bool repeat)
{
    mModifiers = modifiers;
    mKeyCode = keyCode;
    mEnableRepeat = repeat;
}

void AQuickMacro::UpdateForPasteOrAdd()
{
    HBaseAction::UpdateForPasteOrAdd();
    RenewIdentity();
}

void AQuickMacro::RenewIdentity()
{
    mIdentity = std::make_shared<MUIDObject>();
}
