#include "Conditions/CKeyCondition.h"

#include <utility>

#include "Conditions/ConditionDesktop.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"

namespace
{
const QString kKeyCodeKey = QStringLiteral("KeyCode");
const QString kKindKey = QStringLiteral("KeyConditionType");
constexpr const char* kKindNames[] = {"Down", "Up"};
constexpr PlistEnum<CKeyCondition::Kind> kKinds{kKindNames, CKeyCondition::kDown};
} // namespace

void CKeyCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kKeyCodeKey, qint64(mKeyCode));
    dictionary.insert(kKindKey, kKinds.StoredName(mKind));
}

void CKeyCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<qint64> code = PlistInteger(dictionary.value(kKeyCodeKey));
    if (!code || !std::in_range<uint32_t>(*code))
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )"));
    mKeyCode = uint32_t(*code);
    mKind = kKinds.Read(dictionary.value(kKindKey));
}

int CKeyCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CKeyCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mKeyCode, other.mKeyCode))
        return order;
    return ConditionSupport::CompareValue(mKind, other.mKind);
}

bool CKeyCondition::ConditionTrue()
{
    // Key codes are 16 bits wide wherever keys are read.
    const auto down = Platform::XDesktop::Current().IsKeyDown(mKeyCode & 0xFFFF);
    if (!down)
    {
        ConditionDesktop::LogUnreadable("Key", down.error());
        return false;
    }
    // No key (32767) is never down.
    const bool held = *down && (mKeyCode & 0xFFFF) != kNoKeyCode;
    return mKind == kDown ? held : !held;
}

QString CKeyCondition::GetDescription() const
{
    const QString key = mKeyCode == kNoKeyCode
                            ? QStringLiteral("")
                            : SystemDefinedKeys::GetKeystrokeText(0, mKeyCode, KeyTextFormatLong);
    return ConditionSupport::LocalizedFormat(
        mKind == kUp ? "cKey_LongDescription_Up" : "cKey_LongDescription_Down", key);
}
