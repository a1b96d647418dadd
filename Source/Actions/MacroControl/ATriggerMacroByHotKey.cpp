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

void ATriggerMacroByHotKey::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kKeyCodeKey, qint64(mKeyCode));
    dictionary.insert(kModifiersKey, qint64(mModifiers));
}

void ATriggerMacroByHotKey::InitializeFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<qint64> modifiers = PlistIntegerIn(dictionary.value(kModifiersKey), 0, UINT32_MAX);
    if (!modifiers)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )"));
    const std::optional<qint64> keyCode = PlistIntegerIn(dictionary.value(kKeyCodeKey), 0, UINT16_MAX);
    if (!keyCode)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )"));
    mModifiers = uint32_t(*modifiers);
    mKeyCode = uint16_t(*keyCode);
}

std::unique_ptr<HBaseAction> ATriggerMacroByHotKey::Clone() const
{
    return std::make_unique<ATriggerMacroByHotKey>(*this);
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
