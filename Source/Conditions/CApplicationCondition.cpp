#include "Conditions/CApplicationCondition.h"

#include "Conditions/ConditionDesktop.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"

const char* const CApplicationCondition::kAppConditionNames[kKindCount] = {
    "Running", "NotRunning",       "Active",    "NotActive", "RunningButNotActive",
    "Hidden",  "RunningButHidden", "NotHidden",
};

namespace
{
const QString kApplicationKey = QStringLiteral("Application");
const QString kKindKey = QStringLiteral("ApplicationConditionType");
constexpr PlistEnum<CApplicationCondition::Kind> kKinds{CApplicationCondition::kAppConditionNames,
                                                        CApplicationCondition::kActive};
} // namespace

CApplicationCondition::CApplicationCondition()
    : mApplication(XApplicationIdentifier::FinderDefaultApplication())
{
}

void CApplicationCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kApplicationKey, mApplication.CopyToPropertyList());
    dictionary.insert(kKindKey, kKinds.StoredName(mKind));
}

void CApplicationCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    const auto application = dictionary.constFind(kApplicationKey);
    if (application == dictionary.constEnd())
        QVThrow(QStringLiteral("app"));
    mApplication.LoadFromPropertyList(*application);
    mKind = kKinds.Read(dictionary.value(kKindKey));
}

int CApplicationCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CApplicationCondition&>(base);
    if (const int order = mApplication.StrictCompareWithSame(other.mApplication))
        return order < 0 ? -1 : 1;
    return ConditionSupport::CompareValue(mKind, other.mKind);
}

bool CApplicationCondition::Answer(Kind kind, bool running, bool active, bool hidden)
{
    active = running && active;
    hidden = running && hidden;
    switch (kind)
    {
    case kRunning:
        return running;
    case kNotRunning:
        return !running;
    case kActive:
        return active;
    case kNotActive:
        return !active;
    case kRunningButNotActive:
        return running && !active;
    case kHidden:
        return !running || hidden;
    case kRunningButHidden:
        return hidden;
    case kNotHidden:
        return running && !hidden;
    }
    return false;
}

bool CApplicationCondition::ConditionTrue()
{
    // The identity's look-up cannot tell a desktop that lists nothing from one that cannot list.
    if (const auto listed = Platform::XDesktop::Current().RunningApplications(); !listed)
    {
        ConditionDesktop::LogUnreadable("Application", listed.error());
        return false;
    }
    const std::optional<QVRRunningApplication> running = mApplication.GetRunningApplication();
    return Answer(mKind, running.has_value(), running && running->isActive(), running && running->isHidden());
}

QString CApplicationCondition::GetDescription() const
{
    if (!mApplication.HasValue())
        return GetConditionTypeDescription();
    const char* name = kKinds.Name(mKind);
    const QByteArray key = QByteArray("cApplication_") + (name ? name : "Active") + "Description";
    return ConditionSupport::LocalizedFormat("cApplication_LongDescription", mApplication.GetName(),
                                             ConditionSupport::LocalizedText(key.constData()));
}
