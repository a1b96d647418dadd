#include "Triggers/THotKeyTrigger.h"

#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

void THotKeyTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    const auto keyCode = PlistInteger(dictionary.value(QStringLiteral("KeyCode")));
    if (!keyCode || *keyCode < 0 || *keyCode > 4294967295LL)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )"));
    TStandInTrigger::LoadSubclassFromDictionary(dictionary);
    mKeyCode = uint32_t(*keyCode);
    const auto modifiers = PlistInteger(dictionary.value(QStringLiteral("Modifiers")));
    if (modifiers && *modifiers >= 0 && *modifiers <= 4294967295LL)
        mModifiers = uint32_t(*modifiers);
}

std::unique_ptr<TBaseTrigger> THotKeyTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new THotKeyTrigger(*this));
}

QString THotKeyTrigger::GetKeystrokeText() const
{
    // The keyboard layout that names keys arrives with the hot-key trigger itself.
    return GetShortDescription();
}
