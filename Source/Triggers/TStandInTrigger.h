// The common part of the trigger types that are not built yet: it keeps the trigger's dictionary
// as read (packed: a large file holds tens of thousands of triggers) so that a macro file
// round-trips key for key, registers with its type's manager, and never fires by itself. Each
// type's growth replaces its stand-in with its own class.
#pragma once

#include "Triggers/TBaseTrigger.h"
#include "XCAF/XPackedPlist.h"

class TStandInTrigger : public TBaseTrigger
{
public:
    explicit TStandInTrigger(TriggerType type);
    TStandInTrigger(const TStandInTrigger& other) = default;

    // The type comes from the factory, which saves each of many thousand triggers a field.
    TriggerType GetTriggerType() const override;
    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    // Stand-ins of one type have no order among themselves.
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;

    QString GetDescription() const override { return GetTriggerTypeDescription(); }
    QString GetShortDescription() const override { return GetTriggerTypeDescription(); }

protected:
    // One key of the kept dictionary; invalid when missing.
    QVariant DictionaryValue(QStringView key) const;

private:
    XPackedPlist mDictionary;
    // Only a dictionary made at run time can fail to pack; it is kept as it is.
    QVariantMap mUnpackedDictionary;
};
