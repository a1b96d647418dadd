#include "Macros/MMacroAppTarget.h"

#include "Utility/Text/StringSearchee.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

const char* const MMacroAppTarget::kTypeNames[kTypeCount] = {"All",     "Included",         "Excluded",
                                                             "Running", "RunningNotActive", "NotRunning"};

namespace
{
constexpr PlistEnum<MacroAppTargetType> kTargetTypes{MMacroAppTarget::kTypeNames, kMacroAppTargetAll};
} // namespace

void MMacroAppTarget::Reset()
{
    mType = kMacroAppTargetAll;
    mApplications.RemoveAll();
}

bool MMacroAppTarget::operator==(const MMacroAppTarget& other) const
{
    return mType == other.mType && (mType == kMacroAppTargetAll || mApplications == other.mApplications);
}

QString MMacroAppTarget::ConfigurationHash() const
{
    return kTargetTypes.StoredName(mType);
}

bool MMacroAppTarget::IsAllowedForApp(const QVRRunningApplication* application) const
{
    auto frontIsListed = [&]() {
        std::optional<QVRRunningApplication> front;
        if (!application)
        {
            front = XRunningApplicationsList::GetApplication(1);
            if (!front)
                return false;
            application = &*front;
        }
        return mApplications.ContainsExistingApplication(XApplicationIdentifier(*application));
    };
    switch (mType)
    {
    case kMacroAppTargetAll:
        return true;
    case kMacroAppTargetIncluded:
        return frontIsListed();
    case kMacroAppTargetExcluded:
        return !frontIsListed();
    case kMacroAppTargetRunning:
        return mApplications.AnyIsRunning();
    case kMacroAppTargetRunningNotActive:
        return !frontIsListed() && mApplications.AnyIsRunning();
    case kMacroAppTargetNotRunning:
        return !mApplications.AnyIsRunning();
    }
    return false;
}

void MMacroAppTarget::AddGroupMatchStrings(StringSearchee& searchee) const
{
    if (mType == kMacroAppTargetAll)
        return;
    mApplications.DoForEveryValue(
        [&](const XApplicationIdentifier& identifier) { searchee.AddApp(identifier.GetName()); });
}

QVariantMap MMacroAppTarget::CopyToPropertyList() const
{
    QVariantMap dictionary;
    dictionary.insert(QStringLiteral("Targeting"), ConfigurationHash());
    dictionary.insert(QStringLiteral("TargetingApps"), mApplications.CopyToPropertyList());
    return dictionary;
}

void MMacroAppTarget::LoadFromPropertyList(const QVariant& value)
{
    Reset();
    std::optional<QVariantMap> dictionary = PlistDictionary(value);
    QVAssertMessage(dictionary, "dictionary && dictionary->IsCorrectTypeID()");
    if (!dictionary)
        return;
    mType = kTargetTypes.Read(dictionary->value(QStringLiteral("Targeting")));
    auto apps = dictionary->constFind(QStringLiteral("TargetingApps"));
    if (apps != dictionary->constEnd())
        mApplications.LoadFromPropertyList(*apps);
}

bool MMacroAppTarget::TargetOneApplication(XApplicationIdentifier& identity) const
{
    if (mType != kMacroAppTargetIncluded || mApplications.Count() != 1)
        return false;
    identity = mApplications.At(0);
    return true;
}

bool MMacroAppTarget::CanTriggerFor(int kind, const XApplicationIdentifier& application) const
{
    enum
    {
        kLaunch = 0,
        kQuit = 3,
        kWhileActive = 4,
        kWhileRunning = 5,
    };
    const bool inList = mApplications.ContainsExistingApplication(application);
    // A list of one application the trigger's application is not.
    const bool onlyAnother = mApplications.Count() == 1 && !inList;
    switch (mType)
    {
    case kMacroAppTargetAll:
        return true;
    case kMacroAppTargetIncluded:
        return (kind == kWhileActive || kind == kWhileRunning) && !inList;
    case kMacroAppTargetExcluded:
        return !(onlyAnother && (kind == kLaunch || kind == kQuit));
    case kMacroAppTargetRunning:
        return !(onlyAnother && (kind == kLaunch || kind == kQuit || kind > kWhileRunning));
    case kMacroAppTargetRunningNotActive:
        return kind == kWhileRunning;
    case kMacroAppTargetNotRunning:
        return false;
    }
    return true;
}
