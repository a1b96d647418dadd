#include "Triggers/TStandInTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

bool IsOwnKey(const QString& key)
{
    // The type keys are written afresh on save (a legacy name becomes the current one).
    return key != QLatin1String("MacroTriggerType") && key != QLatin1String("ExecuteType");
}

} // namespace

TStandInTrigger::TStandInTrigger(TriggerType type) : TBaseTrigger(TTriggerFactory::GetTriggerFactory(type))
{
    QVAssertText(GetFactory()->GetTriggerType() == type, "type within range");
}

TriggerType TStandInTrigger::GetTriggerType() const
{
    return GetFactory()->GetTriggerType();
}

void TStandInTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    // The type keys are written afresh on save (a legacy name becomes the current one).
    static const XPackedPlist::KeySet typeKeys{QStringLiteral("MacroTriggerType"), QStringLiteral("ExecuteType")};
    if (std::optional<XPackedPlist> packed = XPackedPlist::Pack(dictionary, typeKeys))
    {
        mDictionary = std::move(*packed);
        mUnpackedDictionary.clear();
        return;
    }
    mDictionary = XPackedPlist();
    mUnpackedDictionary = dictionary;
    mUnpackedDictionary.removeIf([](const auto& entry) { return !IsOwnKey(entry.key()); });
}

void TStandInTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    if (mDictionary.IsNull())
    {
        for (auto it = mUnpackedDictionary.cbegin(); it != mUnpackedDictionary.cend(); ++it)
            dictionary.insert(it.key(), it.value());
        return;
    }
    mDictionary.ForEach([&](const QString& key, const QVariant& value) { dictionary.insert(key, value); });
}

std::unique_ptr<TBaseTrigger> TStandInTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TStandInTrigger(*this));
}

QVariant TStandInTrigger::DictionaryValue(QStringView key) const
{
    return mDictionary.IsNull() ? mUnpackedDictionary.value(key.toString()) : mDictionary.Value(key);
}
