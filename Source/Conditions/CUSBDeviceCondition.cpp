#include "Conditions/CUSBDeviceCondition.h"

#include "Conditions/ConditionDesktop.h"
#include "Platform/USBDevices.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"

namespace
{
constexpr const char* kSelectionNames[] = {"Is", "Contains", "Matches"};
constexpr PlistEnum<CUSBDeviceCondition::Selection> kSelections{kSelectionNames, CUSBDeviceCondition::kIs};
constexpr const char* kCUSBDeviceConditionKindNames[] = {"Exists", "DoesNotExist"};
constexpr PlistEnum<CUSBDeviceCondition::Kind> kCUSBDeviceConditionKinds{kCUSBDeviceConditionKindNames, CUSBDeviceCondition::kExists};
} // namespace

const PlistFields<CUSBDeviceCondition>& CUSBDeviceCondition::Fields()
{
    static const PlistFields<CUSBDeviceCondition> fields{
        PlistKey<&CUSBDeviceCondition::mSelection>(QStringLiteral("USBDeviceConditionSelectionType"),
                                                   kSelections, PlistWrite::Always),
        PlistKey<&CUSBDeviceCondition::mKind>(QStringLiteral("USBDeviceConditionType"), kCUSBDeviceConditionKinds,
                                              PlistWrite::Always),
        PlistKey<&CUSBDeviceCondition::mDeviceName>(QStringLiteral("USBDeviceConditionName"), QString(),
                                                    PlistWrite::Always),
    };
    return fields;
}

void CUSBDeviceCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CUSBDeviceCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CUSBDeviceCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CUSBDeviceCondition&>(base);
    if (const int order = ConditionSupport::CompareText(mDeviceName, other.mDeviceName))
        return order;
    if (const int order = ConditionSupport::CompareValue(mSelection, other.mSelection))
        return order;
    return ConditionSupport::CompareValue(mKind, other.mKind);
}

bool CUSBDeviceCondition::ConditionTrue()
{
    if (mDeviceName.isEmpty())
        return false;
    const auto names = Platform::USBDevices::Current().DeviceNames();
    if (!names)
    {
        ConditionDesktop::LogUnreadable("USB device", names.error());
        return false;
    }
    bool found = false;
    for (const QString& name : *names)
    {
        switch (mSelection)
        {
        case kIs:
            found = qvr::qvr_caseInsensitiveIsEqualToString(name, mDeviceName);
            break;
        case kContains:
            found = qvr::qvr_caseInsensitiveContainsString(name, mDeviceName);
            break;
        case kMatches:
            found = qvr::isMatchedByRegex(name, mDeviceName);
            break;
        }
        if (found)
            break;
    }
    return mKind == kExists ? found : !found;
}

QString CUSBDeviceCondition::GetDescription() const
{
    const QByteArray selection = QByteArray("cUSBDeviceSelection_") +
                                 (kSelections.Name(mSelection) ? kSelections.Name(mSelection) : "Is");
    return ConditionSupport::LocalizedFormat(
        mKind == kDoesNotExist ? "cUSBDevice_LongDescription_DoesNotExist"
                               : "cUSBDevice_LongDescription_Exists",
        ConditionSupport::LocalizedText(selection.constData()), mDeviceName);
}
