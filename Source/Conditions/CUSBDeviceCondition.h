// Whether a USB device of a given name is attached. The name is compared as typed (no tokens);
// an empty name makes both kinds false, and so does a machine that cannot list its USB devices
// (logged).
#pragma once

#include "Conditions/CBaseCondition.h"
#include "XCAF/XPlistFields.h"

class CUSBDeviceCondition : public CBaseCondition
{
public:
    enum Selection : int32_t
    {
        kIs = 0,
        kContains,
        kMatches,
    };
    enum Kind : int32_t
    {
        kExists = 0,
        kDoesNotExist,
    };

    CUSBDeviceCondition() = default;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CUSBDeviceCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::USBDevice; }
    bool ConditionTrue() override;
    QString GetDescription() const override;

    Selection mSelection = kIs;
    Kind mKind = kExists;
    QString mDeviceName;

private:
    static const PlistFields<CUSBDeviceCondition>& Fields();
};
