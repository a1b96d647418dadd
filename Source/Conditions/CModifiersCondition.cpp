#include "Conditions/CModifiersCondition.h"

#include <utility>

#include "Conditions/ConditionDesktop.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kDownKey = QStringLiteral("ModifiersDown");
const QString kUpKey = QStringLiteral("ModifiersUp");

std::optional<uint32_t> ReadMask(const QVariantMap& dictionary, const QString& key)
{
    const std::optional<qint64> mask = PlistInteger(dictionary.value(key));
    if (!mask || !std::in_range<uint32_t>(*mask))
        return std::nullopt;
    return uint32_t(*mask) & CModifiersCondition::kStoredModifiers;
}
} // namespace

void CModifiersCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kUpKey, qint64(mModifiersUp));
    dictionary.insert(kDownKey, qint64(mModifiersDown));
}

void CModifiersCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<uint32_t> down = ReadMask(dictionary, kDownKey);
    if (!down)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"ModifiersDown\"), mModifiersDown )"));
    mModifiersDown = *down;
    const std::optional<uint32_t> up = ReadMask(dictionary, kUpKey);
    if (!up)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"ModifiersUp\"), mModifiersUp )"));
    mModifiersUp = *up;
}

int CModifiersCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CModifiersCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mModifiersDown, other.mModifiersDown))
        return order;
    return ConditionSupport::CompareValue(mModifiersUp, other.mModifiersUp);
}

bool CModifiersCondition::Answer(uint32_t down, uint32_t up, uint32_t current)
{
    return (current & down) == down && (current & up) == 0;
}

bool CModifiersCondition::ConditionTrue()
{
    const auto flags = Platform::XDesktop::Current().ModifierFlags();
    if (!flags)
    {
        ConditionDesktop::LogUnreadable("Modifiers", flags.error());
        return false;
    }
    const uint32_t current = Modifiers::CocoaToCarbon(*flags, ModifiersWithAlpha, ModifiersWithoutExtras);
    return Answer(mModifiersDown, mModifiersUp, current);
}

QString CModifiersCondition::GetDescription() const
{
    if ((mModifiersDown & mModifiersUp) != 0 || (mModifiersDown == 0 && mModifiersUp == 0))
        return ConditionSupport::LocalizedText("cModifiers_LongDescription_Always");
    const QString down = SystemDefinedKeys::GetModifierText(mModifiersDown);
    const QString up = SystemDefinedKeys::GetModifierText(mModifiersUp);
    if (mModifiersDown != 0 && mModifiersUp != 0)
        return ConditionSupport::LocalizedFormat("cModifiers_LongDescription_Both", down, up);
    if (mModifiersUp != 0)
        return ConditionSupport::LocalizedFormat("cModifiers_LongDescription_JustUp", up);
    return ConditionSupport::LocalizedFormat("cModifiers_LongDescription_JustDown", down);
}
