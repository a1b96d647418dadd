// A trigger with no settings of its own: nothing to save or load, and any two compare equal. Its
// descriptions are the localised "<kDescriptionStem>_LongDescription" and "…_ShortDescription"
// that the class names.
#pragma once

#include <memory>

#include <QString>

#include "Triggers/TBaseTrigger.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

template <typename Derived, TriggerType kType>
class TSettinglessTrigger : public TBaseTrigger
{
public:
    TriggerType GetTriggerType() const override { return kType; }
    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

    QString GetDescription() const override { return Localized("_LongDescription"); }
    QString GetShortDescription() const override { return Localized("_ShortDescription"); }

protected:
    TSettinglessTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kType)) {}

private:
    static QString Localized(const char* suffix)
    {
        return qvr::localized(QLatin1String(Derived::kDescriptionStem) + QLatin1String(suffix));
    }
};
