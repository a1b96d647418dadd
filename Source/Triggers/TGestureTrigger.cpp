#include "Triggers/TGestureTrigger.h"

#include <iterator>
#include <optional>

#include "MFramework/GestureMonitor.h"
#include "Platform/QVFormat.h"
#include "Triggers/TTriggerFactory.h"
#include "Triggers/TTriggerOrder.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const char* const kGestureRequirementNames[] = {"Nothing", "UseModifiers", "UseMouse", "UseModifiersOrMouse",
                                                "UseModifiersAndMouse"};

constexpr uint32_t kModifierMask = 0x1B00;
} // namespace

TGestureTrigger::TGestureTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeGesture)) {}

std::unique_ptr<TBaseTrigger> TGestureTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TGestureTrigger(*this));
}

const char* TGestureTrigger::RequirementName(GestureRequirement requirement)
{
    return kGestureRequirementNames[int(requirement)];
}

bool TGestureTrigger::UsesModifiers(GestureRequirement requirement)
{
    return requirement == GestureRequirement::kUseModifiers || requirement == GestureRequirement::kUseModifiersOrMouse ||
           requirement == GestureRequirement::kUseModifiersAndMouse;
}

bool TGestureTrigger::UsesButton(GestureRequirement requirement)
{
    return requirement == GestureRequirement::kUseMouse || requirement == GestureRequirement::kUseModifiersOrMouse ||
           requirement == GestureRequirement::kUseModifiersAndMouse;
}

bool TGestureTrigger::ModifiersMatch(int gestureLength, uint32_t modifiers, int32_t button) const
{
    const bool modifiersHold = (modifiers & kModifierMask) == mModifiers;
    const bool buttonHolds = button == mButton;
    switch (mGestureRequirement)
    {
    case GestureRequirement::kNothing:
        return true;
    case GestureRequirement::kUseModifiers:
        return modifiersHold;
    case GestureRequirement::kUseMouse:
        return buttonHolds;
    case GestureRequirement::kUseModifiersAndMouse:
        return modifiersHold && buttonHolds;
    case GestureRequirement::kUseModifiersOrMouse:
        if (!modifiersHold && !buttonHolds)
            return false;
        // A single stroke with no modifiers is any pointer movement: only the button counts then.
        if (modifiersHold && (gestureLength > 1 || mModifiers != 0))
            return true;
        return buttonHolds;
    }
    return false;
}

bool TGestureTrigger::TriggerIsUseless() const
{
    const int length = GestureMonitor::GestureLength(mGesture);
    if (length == 0)
        return true;
    switch (mGestureRequirement)
    {
    case GestureRequirement::kNothing:
        return length < 2;
    case GestureRequirement::kUseModifiers:
    case GestureRequirement::kUseModifiersOrMouse:
        return length == 1 && mModifiers == 0;
    case GestureRequirement::kUseMouse:
        return mButton == 0;
    case GestureRequirement::kUseModifiersAndMouse:
        return false;
    }
    return false;
}

void TGestureTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(QStringLiteral("Gesture"), mGesture);
    dictionary.insert(QStringLiteral("Requirement"), QString::fromLatin1(RequirementName(mGestureRequirement)));
    if (UsesModifiers(mGestureRequirement))
        dictionary.insert(QStringLiteral("Modifiers"), qint64(mModifiers));
    if (UsesButton(mGestureRequirement))
        dictionary.insert(QStringLiteral("Button"), qint64(mButton));
    if (mAllowReverse)
        dictionary.insert(QStringLiteral("AllowReverse"), true);
}

void TGestureTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<QString> gesture = PlistString(dictionary.value(QStringLiteral("Gesture")));
    if (!gesture)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Gesture\"), gestureString )"));
    mGesture = *gesture;
    const std::optional<QString> name = PlistString(dictionary.value(QStringLiteral("Requirement")));
    bool good = false;
    if (name)
        for (int i = 0; i < int(std::size(kGestureRequirementNames)); ++i)
            if (*name == QLatin1String(kGestureRequirementNames[i]))
            {
                mGestureRequirement = GestureRequirement(i);
                good = true;
            }
    if (!good)
        QVThrow(QStringLiteral("good"));
    mModifiers = 0;
    if (UsesModifiers(mGestureRequirement))
        mModifiers = PlistUnsigned32(dictionary.value(QStringLiteral("Modifiers"))).value_or(0);
    mModifiers &= kModifierMask;
    uint32_t button = 0;
    if (UsesButton(mGestureRequirement))
        button = PlistUnsigned32(dictionary.value(QStringLiteral("Button"))).value_or(0);
    // Left and right are never gesture buttons.
    mButton = button > 6 ? 6 : (button < 4 ? 3 : int32_t(button));
    mAllowReverse = PlistBool(dictionary.value(QStringLiteral("AllowReverse"))).value_or(false);
}

long TGestureTrigger::CompareWithSame(const TBaseTrigger& other) const
{
    const auto* that = dynamic_cast<const TGestureTrigger*>(&other);
    if (!that)
    {
        QVAssertFailed("pTrigger");
        return 0;
    }
    if (const int result = QVLocalizedStandardCompare(mGesture, that->mGesture))
        return result < 0 ? -1 : 1;
    if (const long result = TriggerOrder(int(mGestureRequirement), int(that->mGestureRequirement)))
        return result;
    if (UsesModifiers(mGestureRequirement))
        if (const long result = TriggerOrder(mModifiers, that->mModifiers))
            return result;
    if (UsesButton(mGestureRequirement))
        return TriggerOrder(mButton, that->mButton);
    return 0;
}

QString TGestureTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tGestureTriggerTitle"));
}

QString TGestureTrigger::GetGestureDescription() const
{
    QString description;
    const bool modifiers = UsesModifiers(mGestureRequirement);
    const bool button = UsesButton(mGestureRequirement);
    if (modifiers)
        description += SystemDefinedKeys::GetModifierText(mModifiers);
    if (modifiers && button)
        description += QLatin1Char('+');
    if (button)
        description += QVFormat("🖱%d", mButton);
    return description + mGesture;
}

QString TGestureTrigger::GetDescription() const
{
    if (TriggerIsUseless())
        return qvr::localized(QStringLiteral("tGestureTriggerUselessDesc"));
    return QVFormat(qvr::localized(mAllowReverse ? QStringLiteral("tGestureTriggerOrReverseDescFormat")
                                                 : QStringLiteral("tGestureTriggerDescFormat")),
                    GetGestureDescription());
}

QString TGestureTrigger::GetShortDescription() const
{
    return QVFormat(qvr::localized(QStringLiteral("tGestureTriggerShortDescFormat")), GetGestureDescription());
}
