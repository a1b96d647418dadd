#include "Actions/MacroControl/ATriggerMacroByHotKey.h"

#include "Triggers/THotKeyTriggerManager.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kKeyCodeKey = QStringLiteral("KeyCode");
const QString kModifiersKey = QStringLiteral("Modifiers");
} // namespace

QV_DEFINE_ACTION_MAKER(ATriggerMacroByHotKey)
{
    Q_UNUSED(kind);
    return std::make_unique<ATriggerMacroByHotKey>();
}

const PlistFields<ATriggerMacroByHotKey>& ATriggerMacroByHotKey::Fields()
{
    static const PlistFields<ATriggerMacroByHotKey> fields{
        PlistKey<&ATriggerMacroByHotKey::mKeyCode>(kKeyCodeKey, 36, PlistWrite::Always),
        PlistKey<&ATriggerMacroByHotKey::mModifiers>(kModifiersKey, 0, PlistWrite::Always),
    };
    return fields;
}

void ATriggerMacroByHotKey::LoadOtherKeys(const QVariantMap& dictionary)
{
    // Read here, not by the fields: a value out of range drops the action.
    const std::optional<qint64> modifiers = PlistIntegerIn(dictionary.value(kModifiersKey), 0, UINT32_MAX);
    if (!modifiers)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )"));
    const std::optional<qint64> keyCode = PlistIntegerIn(dictionary.value(kKeyCodeKey), 0, UINT16_MAX);
    if (!keyCode)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )"));
    mModifiers = uint32_t(*modifiers);
    mKeyCode = uint16_t(*keyCode);
}

QString ATriggerMacroByHotKey::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvTriggerMacroByHotKeyTitleFormat")).toUtf8().constData(),
                    SystemDefinedKeys::GetKeystrokeText(mModifiers, mKeyCode, KeyTextFormatShort));
}

float ATriggerMacroByHotKey::DoAction()
{
    THotKeyTriggerManager* manager = THotKeyTriggerManager::GetManager();
    if (!manager || manager->TriggerByHotKey(mModifiers, mKeyCode) == 0)
        ThisActionFailed(QStringLiteral("Trigger Macros by Hot Key failed to find any active macros"));
    return 1;
}
